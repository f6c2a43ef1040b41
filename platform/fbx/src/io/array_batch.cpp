#include "io/array_batch.hpp"
#include "io/scene_reader.hpp"
#include "util/page_prefault.hpp"

#include <algorithm>

namespace fbx::io {

namespace {

// Waking the workers costs some microseconds; below this much work beside the largest array
// they would save less than that.
constexpr std::size_t kSpareBytesForWorkers = std::size_t{1} << 20;
// Arrays from this size have their pages faulted in ahead of their inflate.
constexpr std::size_t kPrefaultBytes = std::size_t{2} << 20;
// A stream with this many compressed bytes inflates in parts on every thread: on one it would
// outlast all the other arrays.
constexpr std::size_t kSplitBytes = std::size_t{4} << 20;
// Inflating in parts costs about 2.3 times the work of inflating whole (each part is inflated
// once to count it and once into place), so it pays only from this many threads.
constexpr unsigned kSplitThreads = 4;

} // namespace

void ArrayBatch::decode(Job &job, doc::Inflater &inflater)
{
    job.status = job.decode(*job.record->valueAt(0), job.data, job.count, inflater);
}

void ArrayBatch::decodeFrom(std::span<const Task> order, std::atomic<std::size_t> &next, doc::Inflater &inflater)
{
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < order.size();) {
        Job &job = *order[i].job;
        if (order[i].prefault)
            util::PrefaultPages(job.data, job.room);
        else
            decode(job, inflater);
    }
}

bool ArrayBatch::decodeSplit(Job &job, util::WorkerPool &pool)
{
    const doc::Value &v = *job.record->valueAt(0);
    if (pool.Size() < kSplitThreads || v.storage() != doc::ArrayStorage::Deflated || v.payload().size() < kSplitBytes)
        return false;
    const doc::InflateThreads threads{[&](const std::function<void(unsigned)> &work) { pool.Run(work); }, pool.Size(), kSplitBytes};
    doc::Inflater &inflater = mReader.ArrayInflater(0);
    struct Spread {
        doc::Inflater &inflater;
        ~Spread() { inflater.spreadOver(nullptr); }
    } spread{inflater};
    inflater.spreadOver(&threads);
    decode(job, inflater);
    return true;
}

void ArrayBatch::Run()
{
    std::vector<Job> jobs = std::move(mJobs);
    mJobs.clear();
    // Arrays that convert on the way need scratch storage: they stay on the caller's thread,
    // where every allocation of the read happens.
    std::vector<Job *> parallel;
    std::size_t total = 0, largest = 0;
    for (Job &job : jobs) {
        if (!job.inPlace)
            continue;
        parallel.push_back(&job);
        total += job.bytes;
        largest = std::max(largest, job.bytes);
    }
    util::WorkerPool &pool = mReader.Workers();
    if (auto big = std::max_element(parallel.begin(), parallel.end(), [](const Job *a, const Job *b) { return a->bytes < b->bytes; });
        big != parallel.end() && decodeSplit(**big, pool)) {
        total -= (*big)->bytes;
        parallel.erase(big);
        largest = 0;
        for (const Job *job : parallel)
            largest = std::max(largest, job->bytes);
    }
    if (pool.Size() > 1 && parallel.size() > 1 && total - largest >= kSpareBytesForWorkers) {
        // Largest first, so no thread starts a big array last; the pages of the biggest are
        // faulted in by a second thread while the first inflates into them.
        std::stable_sort(parallel.begin(), parallel.end(), [](const Job *a, const Job *b) { return a->bytes > b->bytes; });
        std::vector<Task> order;
        order.reserve(parallel.size() * 2);
        for (Job *job : parallel) {
            order.push_back({job, false});
            if (job->bytes >= kPrefaultBytes)
                order.push_back({job, true});
        }
        std::atomic<std::size_t> next{0};
        pool.Run([&](unsigned slot) { decodeFrom(order, next, mReader.ArrayInflater(slot)); });
    } else {
        for (Job *job : parallel)
            decode(*job, mReader.ArrayInflater(0));
    }
    for (Job &job : jobs)
        if (!job.inPlace)
            decode(job, mReader.ArrayInflater(0));

    for (Job &job : jobs) {
        if (!job.status)
            mReader.Warn(*job.record, job.status.error().text());
        if (job.done)
            job.done(job.status.ok());
    }
}

} // namespace fbx::io
