#include "io/array_batch.hpp"
#include "io/scene_reader.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

namespace fbx::io {

namespace {

// A thread costs tens of microseconds to start; below this much work beside the largest array
// it would save less than that.
constexpr std::size_t kSpareBytesForThreads = std::size_t{1} << 20;
constexpr unsigned kMaxThreads = 8;

// While the largest array inflates, other threads fault in its storage ahead of the inflater,
// a piece each: page faults took about a third of its time.
constexpr std::size_t kTouchBytes = std::size_t{4} << 20;
constexpr std::size_t kTouchFromBytes = std::size_t{4} << 20;

std::size_t plainBytes(const doc::Record &record) { return record.valueAt(0)->decodedSize<std::byte>(); }

// Faults in the whole pages of [data, data + bytes) without writing them.
doc::Status touchPages(const doc::Value &, void *data, std::size_t bytes, doc::Inflater &)
{
#ifdef MADV_POPULATE_WRITE
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + 4095) & ~std::uintptr_t{4095};
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~std::uintptr_t{4095};
    if (end > begin)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); // a refusal costs only speed
#else
    (void)data;
    (void)bytes;
#endif
    return {};
}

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
    const std::size_t largest = order.empty() ? 0 : plainBytes(*order.front()->record);
    std::vector<Job> touches;
    if (total - largest >= kSpareBytesForThreads && largest >= kTouchFromBytes) {
        // The inflater's own first pieces are left to it.
        auto *bytes = static_cast<std::byte *>(order.front()->data);
        for (std::size_t at = largest / 8; at < largest; at += kTouchBytes)
            touches.push_back({order.front()->record, &touchPages, bytes + at, std::min(kTouchBytes, largest - at), {}, {}, {}});
        std::vector<Job *> withTouches{order.front()};
        for (Job &touch : touches)
            withTouches.push_back(&touch);
        withTouches.insert(withTouches.end(), order.begin() + 1, order.end());
        order = std::move(withTouches);
    }
    const unsigned helpers = total - largest < kSpareBytesForThreads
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
