// A record of the tree: a name, typed values and child records. The document's root is a
// nameless record whose children are the top-level sections.
//
//   if (const Record *geo = objects.child("Geometry")) ...
//   for (const Record &p : props.childrenNamed("P")) ...
//   Warnings w;
//   auto count = record.intAt(0, w);   // empty plus a positioned warning when absent or not an int
//
//   Record objects("Objects");                          // building for a writer
//   Record &model = objects.add("Model", {Value::int64(id), Value::string(joinObjectName("Cube", "Model")),
//                                         Value::string("Mesh")});
//   model.add("Version", {Value::int32(232)});
//
// Records read from a file view the source for their names, and keep their lists in the arena of
// the document that read them (see RecordAllocator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fbx/document/diagnostic.hpp"
#include "fbx/document/record_allocator.hpp"
#include "fbx/document/record_list.hpp"
#include "fbx/document/record_name.hpp"
#include "fbx/document/value.hpp"

namespace fbx::doc {

class Record {
public:
    using Allocator = RecordAllocator<std::byte>;
    using Values = RecordList<Value>;
    using Children = RecordList<Record>;

    Record() = default;
    explicit Record(const Allocator &alloc) : values_(alloc), children_(alloc) {}
    explicit Record(std::string_view name) : name_(RecordName::copy(name)) {}
    Record(std::string_view name, Values values) : name_(RecordName::copy(name)), values_(std::move(values)) {}
    // A record named by a view into a source the caller keeps alive, its lists in `alloc`.
    struct SourceName {
        std::string_view text;
        std::uint64_t offset;
    };
    Record(SourceName name, const Allocator &alloc)
        : name_(RecordName::view(name.text, name.offset)), values_(alloc), children_(alloc)
    {
    }
    // A copy whose own lists take `alloc` (the records below it take the heap).
    Record(const Record &other, const Allocator &alloc)
        : name_(other.name_), values_(other.values_, alloc), children_(other.children_, alloc)
    {
    }
    Record(const Record &) = default;
    Record(Record &&) noexcept = default;
    Record &operator=(const Record &) = default;
    Record &operator=(Record &&) = default;

    std::string_view name() const { return name_.text(); }
    bool nameOwnsHeap() const { return name_.ownsHeap(); }
    // kNoOffset for records built in memory
    std::uint64_t offset() const { return name_.offset(); }

    Values &values() { return values_; }
    const Values &values() const { return values_; }
    Children &children() { return children_; }
    const Children &children() const { return children_; }

    // A block is written with a nested list ("{ }" in ASCII, a null record in binary) even when it
    // has no children; records with children are always blocks.
    bool isBlock() const { return name_.block() || !children_.empty(); }
    void setBlock(bool block) { name_.setBlock(block); }

    // First child with this name, or null.
    const Record *child(std::string_view name) const;
    Record *child(std::string_view name);
    // The children with this name, in order, for range-for.
    class NamedChildren;
    NamedChildren childrenNamed(std::string_view name) const;

    // Appends a child and returns it. A child whose lists live in another allocator (another
    // document's arena) is copied into this record's, so the tree never points into a document it
    // does not belong to; moving one in through children() keeps it tied to its document.
    Record &add(Record child);
    Record &add(std::string_view name, std::initializer_list<Value> values = {});

    // Value by index; null when absent.
    const Value *valueAt(std::size_t index) const
    {
        return index < values_.size() ? &values_[index] : nullptr;
    }

    // Typed access by index. When the value is absent or of another kind, answers empty and adds
    // a warning naming the record, the index and the offset.
    std::optional<std::int64_t> intAt(std::size_t index, Warnings &warnings) const;
    std::optional<double> numberAt(std::size_t index, Warnings &warnings) const;
    std::optional<std::string_view> stringAt(std::size_t index, Warnings &warnings) const;
    std::optional<char> charAt(std::size_t index, Warnings &warnings) const;

    // A diagnostic positioned at this record (or at its value `index`).
    Diagnostic diagnostic(ErrorCode code, std::string message) const;
    Diagnostic diagnostic(ErrorCode code, std::string message, std::size_t valueIndex) const;

    // Same name, values, block flag and children (offsets are ignored).
    friend bool operator==(const Record &a, const Record &b);

private:
    RecordName name_; // with the offset and the block flag
    Values values_;
    Children children_;
};

class Record::NamedChildren {
public:
    class iterator {
    public:
        using value_type = Record;
        using difference_type = std::ptrdiff_t;

        iterator() = default;
        iterator(const Record *at, const Record *end, std::string_view name) : at_(at), end_(end), name_(name)
        {
            skip();
        }
        const Record &operator*() const { return *at_; }
        const Record *operator->() const { return at_; }
        iterator &operator++()
        {
            ++at_;
            skip();
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator &other) const { return at_ == other.at_; }

    private:
        void skip()
        {
            while (at_ != end_ && at_->name() != name_)
                ++at_;
        }
        const Record *at_ = nullptr;
        const Record *end_ = nullptr;
        std::string_view name_;
    };

    NamedChildren(const Children &children, std::string_view name)
        : begin_(children.data(), children.data() + children.size(), name),
          end_(children.data() + children.size(), children.data() + children.size(), name)
    {
    }
    iterator begin() const { return begin_; }
    iterator end() const { return end_; }

private:
    iterator begin_, end_;
};

inline Record::NamedChildren Record::childrenNamed(std::string_view name) const { return {children_, name}; }

static_assert(sizeof(Record) == 64, "a read document holds many: keep them small");

} // namespace fbx::doc
