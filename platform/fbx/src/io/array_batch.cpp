#include "io/array_batch.hpp"
#include "io/scene_reader.hpp"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace fbx::io {

namespace {

// A thread costs tens of microseconds to start; below this much work beside the largest array
// it would save less than that.
constexpr std::size_t kSpareBytesForThreads = std::size_t{1} << 20;
constexpr unsigned kMaxThreads = 8;

std::size_t plainBytes(const doc::Record &record) { return record.valueAt(0)->decodedSize<std::byte>(); }

} // namespace

void ArrayBatch::decodeFrom(std::span<Job *const> order, std::atomic<std::size_t> &next, doc::Inflater &inflater)
{
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < order.size();) {
        Job &job = *order[i];
        try {
            job.status = job.decode(*job.record->valueAt(0), job.data, job.count, inflater);
        } catch (...) {
            job.failure = std::current_exception();
        }
    }
}

void ArrayBatch::Run()
{
    std::vector<Job *> order;
    order.reserve(mJobs.size());
    std::size_t total = 0;
    for (Job &job : mJobs) {
        order.push_back(&job);
        total += plainBytes(*job.record);
    }
    // Largest first, so no thread starts a big array last.
    std::sort(order.begin(), order.end(),
              [](const Job *a, const Job *b) { return plainBytes(*a->record) > plainBytes(*b->record); });
    const std::size_t spare = order.empty() ? 0 : total - plainBytes(*order.front()->record);
    const unsigned helpers = spare < kSpareBytesForThreads
                                 ? 0
                                 : std::min({static_cast<unsigned>(order.size() - 1),
                                             std::max(std::thread::hardware_concurrency(), 1u) - 1, kMaxThreads - 1});

    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back([this, &order, &next] {
                doc::Inflater inflater;
                decodeFrom(order, next, inflater);
            });
        } catch (const std::system_error &) {
            break; // no more threads: the ones started and this one share the rest
        }
    }
    decodeFrom(order, next, mReader.ArrayInflater());
    threads.clear(); // joins

    std::vector<Job> jobs = std::move(mJobs);
    mJobs.clear();
    for (Job &job : jobs)
        if (job.failure)
            std::rethrow_exception(job.failure);
    for (Job &job : jobs) {
        if (!job.status)
            mReader.Warn(*job.record, job.status.error().text());
        if (job.done)
            job.done(job.status.ok());
    }
}

} // namespace fbx::io
