#include "io/array_batch.hpp"
#include "document/split_inflate.hpp"
#include "io/scene_reader.hpp"
#include "util/page_prefault.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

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
// callbacks, so the first arrays' callbacks need not wait for the big ones. A stream inflated in
// chunks goes first, and the threads its inflate asks for join it before taking another array:
// the chunks are the longest work, and the other arrays fill the gaps between its rounds.
class ArrayBatch::Progress {
public:
    // A decode, or faulting in the pages a decode will fill.
    struct Task {
        Job *job;
        bool prefault;
    };
    using SplitWork = std::function<void(unsigned slot)>;
    // What a thread does next: join the split stream's round, run a task, or (both null) stop.
    struct Turn {
        const SplitWork *split = nullptr;
        const Task *task = nullptr;
    };

    Progress(std::vector<Task> tasks, std::vector<Job> &jobs, const Job *split, unsigned threads)
        : mTasks(std::move(tasks)), mBack(mTasks.size()), mJobs(jobs.data()), mDecoded(jobs.size(), 0), mSplit(split),
          mThreads(threads), mSplitPending(split != nullptr)
    {
    }

    // For a worker: waits while there may be more to do.
    Turn TakeFront()
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            if (const SplitWork *work = joinSplit())
                return {work, nullptr};
            // Until the split stream's first round is out, only the split stream itself is taken.
            if (mFront < mBack && (!mSplitPending || mTasks[mFront].job == mSplit))
                return {nullptr, &mTasks[mFront++]};
            if (mFront >= mBack && !splitLive())
                return {};
            mChanged.wait(lock);
        }
    }
    // For the caller: an array first, as its callbacks wait for them; never waits.
    Turn TakeBack()
    {
        std::lock_guard lock(mMutex);
        if (mFront < mBack)
            return {nullptr, &mTasks[--mBack]};
        return {joinSplit(), nullptr};
    }
    void MarkDecoded(const Job &job)
    {
        {
            std::lock_guard lock(mMutex);
            mDecoded[static_cast<std::size_t>(&job - mJobs)] = 1;
            if (&job == mSplit)
                mSplitPending = false;
        }
        mChanged.notify_all();
    }
    bool Decoded(std::size_t job)
    {
        std::lock_guard lock(mMutex);
        return mDecoded[job] != 0;
    }
    // Until `job` is decoded or there is a round of the split stream to join.
    void WaitFor(std::size_t job)
    {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [&] { return mDecoded[job] != 0 || mSplitSeats > 0; });
    }
    void Run(const Turn &turn, unsigned slot, doc::Inflater &inflater)
    {
        if (turn.split) {
            helpSplit(*turn.split, slot);
            return;
        }
        const Task &task = *turn.task;
        if (task.prefault) {
            // Pages an inflate already filled need no faulting in.
            if (!Decoded(static_cast<std::size_t>(task.job - mJobs)))
                util::PrefaultPages(task.job->data, task.job->room);
            return;
        }
        if (task.job == mSplit) {
            const doc::InflateThreads threads{[this](const SplitWork &work) { runSplitRound(work); }, mThreads, kSplitBytes,
                                              task.job->test.passes ? &task.job->test : nullptr};
            inflater.spreadOver(&threads);
            decode(*task.job, inflater); // throws nothing: a failure stays with the job
            inflater.spreadOver(nullptr);
        } else {
            decode(*task.job, inflater);
        }
        MarkDecoded(*task.job);
    }

private:
    bool splitLive() const { return mSplit && !mDecoded[static_cast<std::size_t>(mSplit - mJobs)]; }
    const SplitWork *joinSplit()
    {
        if (mSplitSeats == 0)
            return nullptr;
        --mSplitSeats;
        ++mSplitBusy;
        return mSplitWork;
    }
    // One round of the split stream's inflate: on this thread, and on every other that is free
    // or becomes free before the round's work is all taken.
    void runSplitRound(const SplitWork &work)
    {
        {
            std::lock_guard lock(mMutex);
            mSplitWork = &work;
            mSplitSeats = mThreads - 1;
            mSplitPending = false;
        }
        mChanged.notify_all();
        std::exception_ptr failure;
        try {
            work(0);
        } catch (...) {
            failure = std::current_exception();
        }
        std::unique_lock lock(mMutex);
        // All of the round is taken by now: a thread joining later would find nothing to do.
        mSplitSeats = 0;
        mChanged.wait(lock, [&] { return mSplitBusy == 0; });
        mSplitWork = nullptr;
        if (!failure)
            failure = std::exchange(mSplitFailure, nullptr);
        if (failure)
            std::rethrow_exception(failure);
    }
    void helpSplit(const SplitWork &work, unsigned slot)
    {
        std::exception_ptr failure;
        try {
            work(slot);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(mMutex);
            if (failure && !mSplitFailure)
                mSplitFailure = failure;
            --mSplitBusy;
        }
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<Task> mTasks;
    std::size_t mFront = 0;
    std::size_t mBack;
    const Job *mJobs;
    std::vector<unsigned char> mDecoded;
    const Job *mSplit; // the stream inflated in chunks, or null
    unsigned mThreads;
    bool mSplitPending; // its first round is not out yet
    const SplitWork *mSplitWork = nullptr;
    unsigned mSplitSeats = 0; // threads that may still join the round
    unsigned mSplitBusy = 0;  // threads in it besides its own
    std::exception_ptr mSplitFailure;
};

void ArrayBatch::decode(Job &job, doc::Inflater &inflater) noexcept
{
    try {
        job.status = job.decode(*job.record->valueAt(0), job.data, job.count, inflater);
        if (job.status && job.settle)
            job.settle();
        // A stream inflated in chunks tested its values on their threads already.
        if (job.status && job.note && job.test.passes)
            job.note(job.test.passed ? *job.test.passed : job.test.passes(0, job.count));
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

void ArrayBatch::runParallel(std::vector<Job> &jobs, std::vector<Job *> &parallel, const Job *split)
{
    std::stable_sort(parallel.begin(), parallel.end(), [&](const Job *a, const Job *b) {
        return (a == split) != (b == split) ? a == split : a->bytes > b->bytes;
    });
    std::vector<Progress::Task> tasks;
    tasks.reserve(parallel.size() * 2);
    for (Job *job : parallel) {
        tasks.push_back({job, false});
        // A second thread faults the pages in while the first inflates into them; a split
        // stream's chunks do that themselves.
        if (job->bytes >= kPrefaultBytes && job != split)
            tasks.push_back({job, true});
    }
    util::WorkerPool &pool = mReader.Workers();
    Progress progress(std::move(tasks), jobs, split, pool.Size());
    pool.Run([&](unsigned slot) {
        doc::Inflater &inflater = mReader.ArrayInflater(slot);
        if (slot != 0) {
            for (Progress::Turn turn; (turn = progress.TakeFront()).split || turn.task;)
                progress.Run(turn, slot, inflater);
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
            } else if (const Progress::Turn turn = progress.TakeBack(); turn.split || turn.task) {
                progress.Run(turn, slot, inflater);
            } else {
                progress.WaitFor(next);
            }
        }
    });
}

// One big stream, inflated in chunks on every thread of the pool, beside the other arrays.
bool ArrayBatch::splits(const Job &job, const util::WorkerPool &pool)
{
    const doc::Value &v = *job.record->valueAt(0);
    // A stream left whole from the start would hold the other threads back for nothing.
    return pool.Size() >= kSplitThreads && v.storage() == doc::ArrayStorage::Deflated && v.payload().size() >= kSplitBytes &&
           doc::chunksFor(v.payload(), pool.Size()) != 0;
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
        big != parallel.end() && splits(**big, pool))
        split = *big;
    std::size_t total = 0, largest = 0;
    for (const Job *job : parallel) {
        total += job->bytes;
        largest = std::max(largest, job->bytes);
    }
    if (split || (pool.Size() > 1 && parallel.size() > 1 && total - largest >= kSpareBytesForWorkers)) {
        runParallel(jobs, parallel, split);
        return;
    }
    for (Job &job : jobs) {
        decode(job, mReader.ArrayInflater(0));
        finish(job);
    }
}

} // namespace fbx::io
