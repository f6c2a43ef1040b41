// Inflates the zlib streams of compressed arrays. One inflater kept for a whole read serves every
// array, so none pays for setting up its own (which costs more than inflating a small array).
//
//   fbx::doc::Inflater inflater;
//   if (!inflater.inflateExact(value.payload(), out)) ...   // exactly out.size() bytes, or false
//   value.decodeInto(std::span<double>(buffer), inflater);
//   inflater.spreadOver(&threads);   // big streams from now on inflate in parts on those threads
//
// Not for use by two threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace fbx::doc {

// A test of the values a stream decodes to, for a stream inflated in parts to run on the threads
// that write them, while they are in cache: `passes(first, count)` on runs of whole `unit`-byte
// values, numbered from the output's start, from any thread; every value is in one run (in two
// where a part had to be inflated again), so it must answer without effects of its own.
// `passed` is set, to whether every value passed, only where the stream did inflate in parts.
struct OutputTest {
    std::size_t unit = 1;
    std::function<bool(std::size_t first, std::size_t count)> passes;
    std::optional<bool> passed;
};

// Threads one large stream may inflate on at once, in parts. The bytes and the outcome are those
// of inflating it whole: a stream that does not split cleanly is inflated whole after all.
struct InflateThreads {
    // Calls work(slot) on one or more threads and returns when all are done: the work is shared
    // out between whichever threads join it, down to the calling one alone. A thread may join
    // more than once and slots need not differ, so work must not rely on its slot.
    std::function<void(const std::function<void(unsigned slot)> &work)> run;
    unsigned parts = 1;        // pieces the compressed bytes are cut into; below 2 nothing is split
    std::size_t minBytes = 0;  // smaller streams are inflated whole
    OutputTest *test = nullptr; // run on the output of a stream inflated in parts
};

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // False when the stream is damaged, does not fill `out` exactly, or no inflater can be made.
    bool inflateExact(std::string_view zlib, std::span<std::byte> out);
    // Big streams inflate on `threads` until it is set back to nullptr; it must outlive that use.
    void spreadOver(const InflateThreads *threads) { threads_ = threads; }
    // Streams that were inflated in parts rather than whole.
    std::size_t inflatedInParts() const { return inParts_; }

private:
    bool inflateWhole(std::string_view zlib, std::span<std::byte> out);

    struct State;
    std::unique_ptr<State> state_; // made on first use
    const InflateThreads *threads_ = nullptr;
    std::size_t inParts_ = 0;
};

} // namespace fbx::doc
