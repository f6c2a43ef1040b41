// Decoding many arrays at once on several threads. Inflating is most of the cost of reading a
// large binary file, and separate arrays inflate independently.
//
//   ArrayBatch batch;
//   batch.add(vertices, points);          // std::vector<double> points
//   batch.add(indices, corners);          // std::vector<std::int32_t> corners
//   if (auto s = batch.run(); !s) fail(s.error().text());   // waits for every array
//
// Each output must stay alive and untouched until run() returns; the values' source too.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "fbx/document/value.hpp"

namespace fbx::doc {

class ArrayBatch {
public:
    template <class T>
    void add(const Value &value, std::vector<T> &out)
    {
        jobs_.push_back({value.payload().size(), [&value, &out] { return value.decodeInto(out); }});
    }
    // Into storage sized to value.decodedSize<T>().
    template <class T>
    void add(const Value &value, std::span<T> out)
    {
        jobs_.push_back({value.payload().size(), [&value, out] { return value.decodeInto(out); }});
    }

    // Decodes every added array, largest first, on up to `threads` threads (0: one per core).
    // Answers the error of the first array, in adding order, that failed. The batch is empty after.
    Status run(unsigned threads = 0);

private:
    struct Job {
        std::size_t weight;
        std::function<Status()> decode;
    };
    std::vector<Job> jobs_;
};

} // namespace fbx::doc
