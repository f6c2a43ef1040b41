#include "io/array_batch.hpp"
#include "io/scene_reader.hpp"
#include "util/page_prefault.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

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
// Inflating in parts costs about twice the work of inflating whole (each part is inflated
// once to count it and once into place), so it pays only from this many threads.
constexpr unsigned kSplitThreads = 4;

} // namespace

// The work of a parallel Run and which arrays are decoded. Workers take from the front, largest
// first, so no thread starts a big array last; the caller takes from the back between its
// callbacks, so the first arrays' callbacks need not wait for the big ones.
class ArrayBatch::Progress {
public:
    // A decode, or faulting in the pages a decode will fill.
    struct Task {
        Job *job;
        bool prefault;
    };

    Progress(std::vector<Task> tasks, std::vector<Job> &jobs, const Job *decoded)
        : mTasks(std::move(tasks)), mBack(mTasks.size()), mJobs(jobs.data()), mDecoded(jobs.size(), 0)
    {
        if (decoded)
            mDecoded[static_cast<std::size_t>(decoded - mJobs)] = 1;
    }

    const Task *TakeFront()
    {
        std::lock_guard lock(mMutex);
        return mFront < mBack ? &mTasks[mFront++] : nullptr;
    }
    const Task *TakeBack()
    {
        std::lock_guard lock(mMutex);
        return mFront < mBack ? &mTasks[--mBack] : nullptr;
    }
    void MarkDecoded(const Job &job)
    {
        {
            std::lock_guard lock(mMutex);
            mDecoded[static_cast<std::size_t>(&job - mJobs)] = 1;
        }
        mChanged.notify_all();
    }
    bool Decoded(std::size_t job)
    {
        std::lock_guard lock(mMutex);
        return mDecoded[job] != 0;
    }
    void WaitFor(std::size_t job)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mDecoded[job] != 0; });
    }
    void Run(const Task &task, doc::Inflater &inflater)
    {
        if (task.prefault) {
            // Pages an inflate already filled need no faulting in.
            if (!Decoded(static_cast<std::size_t>(task.job - mJobs)))
                util::PrefaultPages(task.job->data, task.job->room);
            return;
        }
        decode(*task.job, inflater);
        MarkDecoded(*task.job);
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Task> mTasks;
    std::size_t mFront = 0;
    std::size_t mBack;
    const Job *mJobs;
    std::vector<unsigned char> mDecoded;
};

void ArrayBatch::decode(Job &job, doc::Inflater &inflater) noexcept
{
    try {
        job.status = job.decode(*job.record->valueAt(0), job.data, job.count, inflater);
        if (job.status && job.settle)
            job.settle();
    } catch (...) {
        job.failure = std::current_exception();
    }
}

void ArrayBatch::finish(Job &job)
{
    if (job.failure)
        std::rethrow_exception(job.failure);
    if (!job.status)
        mReader.Warn(*job.record, job.status.error().text());
    if (job.done)
        job.done(job.status.ok());
}

void ArrayBatch::runParallel(std::vector<Job> &jobs, std::vector<Job *> &parallel, const Job *decoded)
{
    std::stable_sort(parallel.begin(), parallel.end(), [](const Job *a, const Job *b) { return a->bytes > b->bytes; });
    std::vector<Progress::Task> tasks;
    tasks.reserve(parallel.size() * 2);
    for (Job *job : parallel) {
        tasks.push_back({job, false});
        // A second thread faults the pages in while the first inflates into them.
        if (job->bytes >= kPrefaultBytes)
            tasks.push_back({job, true});
    }
    Progress progress(std::move(tasks), jobs, decoded);
    mReader.Workers().Run([&](unsigned slot) {
        doc::Inflater &inflater = mReader.ArrayInflater(slot);
        if (slot != 0) {
            while (const Progress::Task *task = progress.TakeFront())
                progress.Run(*task, inflater);
            return;
        }
        // Arrays that convert on the way need scratch storage: the caller's thread decodes
        // them, where every allocation of the read happens.
        std::size_t own = 0;
        for (std::size_t next = 0; next < jobs.size();) {
            if (progress.Decoded(next)) {
                finish(jobs[next++]);
                continue;
            }
            while (own < jobs.size() && jobs[own].inPlace)
                ++own;
            if (own < jobs.size()) {
                decode(jobs[own], inflater);
                progress.MarkDecoded(jobs[own++]);
            } else if (const Progress::Task *task = progress.TakeBack()) {
                progress.Run(*task, inflater);
            } else {
                progress.WaitFor(next);
            }
        }
    });
}

bool ArrayBatch::decodeSplit(Job &job, util::WorkerPool &pool)
{
    const doc::Value &v = *job.record->valueAt(0);
    if (pool.Size() < kSplitThreads || v.storage() != doc::ArrayStorage::Deflated || v.payload().size() < kSplitBytes)
        return false;
    const doc::InflateThreads threads{[&](const std::function<void(unsigned)> &work) { pool.Run(work); }, pool.Size(), kSplitBytes};
    doc::Inflater &inflater = mReader.ArrayInflater(0);
    inflater.spreadOver(&threads);
    decode(job, inflater); // throws nothing: a failure stays with the job
    inflater.spreadOver(nullptr);
    return true;
}

void ArrayBatch::Run()
{
    std::vector<Job> jobs = std::move(mJobs);
    mJobs.clear();
    std::vector<Job *> parallel;
    for (Job &job : jobs)
        if (job.inPlace)
            parallel.push_back(&job);
    util::WorkerPool &pool = mReader.Workers();
    const Job *split = nullptr;
    if (auto big = std::max_element(parallel.begin(), parallel.end(), [](const Job *a, const Job *b) { return a->bytes < b->bytes; });
        big != parallel.end() && decodeSplit(**big, pool)) {
        split = *big;
        parallel.erase(big);
    }
    std::size_t total = 0, largest = 0;
    for (const Job *job : parallel) {
        total += job->bytes;
        largest = std::max(largest, job->bytes);
    }
    if (pool.Size() > 1 && parallel.size() > 1 && total - largest >= kSpareBytesForWorkers) {
        runParallel(jobs, parallel, split);
        return;
    }
    for (Job &job : jobs) {
        if (&job != split)
            decode(job, mReader.ArrayInflater(0));
        finish(job);
    }
}

} // namespace fbx::io
