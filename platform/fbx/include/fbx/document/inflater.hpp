// Inflates the zlib streams of compressed arrays. One inflater kept for a whole read serves every
// array, so none pays for setting up its own (which costs more than inflating a small array).
//
//   fbx::doc::Inflater inflater;
//   if (!inflater.inflateExact(value.payload(), out)) ...   // exactly out.size() bytes, or false
//   value.decodeInto(std::span<double>(buffer), inflater);
//
// Not for use by two threads at once.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace fbx::doc {

class Inflater {
public:
    Inflater();
    ~Inflater();
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // False when the stream is damaged, does not fill `out` exactly, or no inflater can be made.
    bool inflateExact(std::string_view zlib, std::span<std::byte> out);

private:
    struct State;
    std::unique_ptr<State> state_; // made on first use
};

} // namespace fbx::doc
