// The arrays of one object, decoded together: when they are big, on the reader's worker threads
// at once, each thread with its own inflater, so a mesh waits for its largest array rather than
// for all of them in turn. An array's `settle` and check run on the thread that decoded it, right
// after (a check on each thread of a stream inflated in chunks); its `done` runs on the caller's
// thread, in the order the arrays were added, after the warning of an array that failed, as soon
// as that array and every one before it are decoded. The caller's thread runs those while the
// workers still inflate the later arrays; the outcome is the same for any thread count.
//
//   ArrayBatch batch(reader);
//   batch.Add(*record, std::span<int>(indices), [&](bool ok) { ... }, [&] { count(indices); });
//   batch.Run();   // every array decoded, every callback called
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/document/inflater.hpp>

#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <vector>

namespace fbx::util {
class WorkerPool;
}

namespace fbx::io {

class SceneReader;

// A test of an array's values, run while they are in cache: `passes(first, count)` on runs of the
// values, each value in one run, on any thread (on each of a stream inflated in chunks), then
// `note` with whether all passed, on the thread that decoded the array. Both are bound as
// `settle` is.
struct ArrayCheck {
    std::function<bool(std::size_t first, std::size_t count)> passes;
    std::function<void(bool)> note;
};

class ArrayBatch {
public:
    explicit ArrayBatch(SceneReader &reader) : mReader(reader) {}
    ArrayBatch(const ArrayBatch &) = delete;
    ArrayBatch &operator=(const ArrayBatch &) = delete;

    // `out` must stay where it is until Run; `done` learns whether it was filled. `settle` and
    // `check` run only on a filled `out`, maybe on a worker: they may touch nothing but `out` and
    // state of their own or kept beside `out` for them (read only from `done` on), and must
    // neither allocate nor throw.
    template <class T>
    void Add(const doc::Record &arrayRecord, std::span<T> out, std::function<void(bool)> done,
             std::function<void()> settle = {}, ArrayCheck check = {})
    {
        const doc::Value &v = *arrayRecord.valueAt(0);
        mJobs.push_back({&arrayRecord, &decodeAs<T>, out.data(), out.size(), out.size_bytes(), v.decodedSize<std::byte>(),
                         v.decodesInPlace<T>(), std::move(done), std::move(settle),
                         {sizeof(T), std::move(check.passes), {}}, std::move(check.note), {}, {}});
    }

    void Run();

private:
    using Decode = doc::Status (*)(const doc::Value &, void *, std::size_t, doc::Inflater &);
    template <class T> static doc::Status decodeAs(const doc::Value &v, void *data, std::size_t count, doc::Inflater &inflater)
    {
        return v.decodeInto(std::span<T>(static_cast<T *>(data), count), inflater);
    }

    struct Job {
        const doc::Record *record;
        Decode decode;
        void *data;
        std::size_t count;
        std::size_t room;   // bytes at data
        std::size_t bytes;  // decoded
        bool inPlace;       // allocates nothing, so it may go to a worker
        std::function<void(bool)> done;
        std::function<void()> settle;
        doc::OutputTest test; // the check's `passes`, for the chunks of a split stream to run too
        std::function<void(bool)> note;
        doc::Status status;
        std::exception_ptr failure; // thrown while decoding on a worker, rethrown in order
    };
    class Progress;

    static void decode(Job &job, doc::Inflater &inflater) noexcept;
    // Whether `job` is one big stream to inflate in chunks on the pool's threads.
    static bool splits(const Job &job, const util::WorkerPool &pool);
    void finish(Job &job);
    // `split`, when set, is the job inflated in chunks.
    void runParallel(std::vector<Job> &jobs, std::vector<Job *> &parallel, const Job *split);

    SceneReader &mReader;
    std::vector<Job> mJobs;
};

} // namespace fbx::io
