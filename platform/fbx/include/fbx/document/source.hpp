// The bytes a document is read from. A document keeps its source alive, so strings and raw
// arrays read from it can stay views into the bytes instead of copies.
//
//   auto source = fbx::doc::Source::map("scene.fbx");       // read-only memory map
//   if (!source) fail(source.error().text());
//   auto doc = fbx::doc::readDocument(*source);
//
// `copy` keeps a private copy of caller bytes; `borrow` views bytes the caller keeps alive for
// as long as the document (and any value taken from it) lives.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fbx/document/diagnostic.hpp"

namespace fbx::doc {

class Source {
public:
    static Result<std::shared_ptr<const Source>> map(const std::filesystem::path &path);
    static std::shared_ptr<const Source> copy(std::span<const std::byte> bytes);
    static std::shared_ptr<const Source> borrow(std::span<const std::byte> bytes);

    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    std::span<const std::byte> bytes() const { return {data_, size_}; }
    std::string_view text() const { return {reinterpret_cast<const char *>(data_), size_}; }
    std::size_t size() const { return size_; }

private:
    enum class Kind { Mapped, Owned, Borrowed };
    Source(Kind kind, const std::byte *data, std::size_t size) : kind_(kind), data_(data), size_(size) {}

    Kind kind_;
    const std::byte *data_;
    std::size_t size_;
    std::vector<std::byte> owned_;
};

} // namespace fbx::doc
