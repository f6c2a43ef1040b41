// The arrays of one object, decoded together: when they are big, on the reader's worker threads
// at once, each thread with its own inflater, so a mesh waits for its largest array rather than
// for all of them in turn. What each array needs done once decoded runs afterwards on the
// caller's thread, in the order the arrays were added, after the warning of an array that
// failed: the outcome is the same for any thread count.
//
//   ArrayBatch batch(reader);
//   batch.Add(*record, std::span<int>(indices), [&](bool ok) { ... });
//   batch.Run();   // every array decoded, every callback called
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/document/inflater.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace fbx::util {
class WorkerPool;
}

namespace fbx::io {

class SceneReader;

class ArrayBatch {
public:
    explicit ArrayBatch(SceneReader &reader) : mReader(reader) {}
    ArrayBatch(const ArrayBatch &) = delete;
    ArrayBatch &operator=(const ArrayBatch &) = delete;

    // `out` must stay where it is until Run; `done` learns whether it was filled.
    template <class T> void Add(const doc::Record &arrayRecord, std::span<T> out, std::function<void(bool)> done)
    {
        const doc::Value &v = *arrayRecord.valueAt(0);
        mJobs.push_back({&arrayRecord, &decodeAs<T>, out.data(), out.size(), out.size_bytes(), v.decodedSize<std::byte>(),
                         v.decodesInPlace<T>(), std::move(done), {}});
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
        doc::Status status;
    };
    // A worker's next piece of work: decoding a job, or faulting in the pages it will fill.
    struct Task {
        Job *job;
        bool prefault;
    };
    static void decode(Job &job, doc::Inflater &inflater);
    // One big stream on every thread of the pool; false (nothing done) when it is not one.
    bool decodeSplit(Job &job, util::WorkerPool &pool);
    static void decodeFrom(std::span<const Task> order, std::atomic<std::size_t> &next, doc::Inflater &inflater);

    SceneReader &mReader;
    std::vector<Job> mJobs;
};

} // namespace fbx::io
