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
// Records read from a file view the source for their names.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "fbx/document/diagnostic.hpp"
#include "fbx/document/value.hpp"

namespace fbx::doc {

class Record {
public:
    Record() = default;
    explicit Record(std::string name) : ownedName_(std::move(name)), owned_(true) {}
    Record(std::string name, std::vector<Value> values)
        : ownedName_(std::move(name)), owned_(true), values_(std::move(values)) {}
    // A record named by a view into a source the caller keeps alive.
    static Record view(std::string_view name, std::uint64_t offset);

    std::string_view name() const { return owned_ ? std::string_view(ownedName_) : nameView_; }
    std::uint64_t offset() const { return offset_; } // kNoOffset for records built in memory

    std::vector<Value> &values() { return values_; }
    const std::vector<Value> &values() const { return values_; }
    std::vector<Record> &children() { return children_; }
    const std::vector<Record> &children() const { return children_; }

    // A block is written with a nested list ("{ }" in ASCII, a null record in binary) even when it
    // has no children; records with children are always blocks.
    bool isBlock() const { return block_ || !children_.empty(); }
    void setBlock(bool block) { block_ = block; }

    // First child with this name, or null.
    const Record *child(std::string_view name) const;
    Record *child(std::string_view name);
    auto childrenNamed(std::string_view name) const
    {
        return children_ | std::views::filter([name](const Record &r) { return r.name() == name; });
    }

    // Appends a child and returns it.
    Record &add(Record child);
    Record &add(std::string name, std::initializer_list<Value> values = {});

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
    std::string_view nameView_;
    std::string ownedName_;
    bool owned_ = false;
    bool block_ = false;
    std::uint64_t offset_ = kNoOffset;
    std::vector<Value> values_;
    std::vector<Record> children_;
};

} // namespace fbx::doc
