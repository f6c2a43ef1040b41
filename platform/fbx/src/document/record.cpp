/*
 * Looks up, adds and compares the nodes of a record tree, and reads their values by type. The
 * typed getters share one helper that reports instead of throwing: a missing or unsuitable value
 * gives an empty result plus a warning with the record's name and the best offset known. Adding a
 * child first compares its arena with the parent's.
 */
#include "fbx/document/record.hpp"

namespace fbx::doc {

const Record *Record::child(std::string_view name) const
{
    // The first of several children with the same name wins.
    for (const Record &r : children_)
        if (r.name() == name)
            return &r;
    return nullptr;
}

Record *Record::child(std::string_view name)
{
    // as_const picks the const overload; without it this would call itself forever. Casting const
    // away is allowed because this record is not const here.
    return const_cast<Record *>(std::as_const(*this).child(name));
}

Record &Record::add(Record child)
{
    const auto *arena = children_.get_allocator().arena();
    // A moved child would keep its lists in its own arena, whose blocks are freed with it, so a
    // child from another arena is copied instead.
    if (child.children_.get_allocator().arena() != arena || child.values_.get_allocator().arena() != arena)
        return children_.emplace_back(child, children_.get_allocator());
    return children_.emplace_back(std::move(child));
}

Record &Record::add(std::string_view name, std::initializer_list<Value> values)
{
    return children_.emplace_back(name, Values(values, children_.get_allocator()));
}

Diagnostic Record::diagnostic(ErrorCode code, std::string message) const
{
    return Diagnostic{code, std::move(message), offset(), std::string(name())};
}

Diagnostic Record::diagnostic(ErrorCode code, std::string message, std::size_t valueIndex) const
{
    const Value *v = valueAt(valueIndex);
    // Points at the value itself where its offset is known, otherwise at the record.
    return Diagnostic{code, "value " + std::to_string(valueIndex) + ": " + std::move(message),
                      v && v->offset() != kNoOffset ? v->offset() : offset(), std::string(name())};
}

namespace {

template <class T, class Get>
std::optional<T> typedAt(const Record &record, std::size_t index, Warnings &warnings, const char *expected, Get get)
{
    const Value *v = record.valueAt(index);
    if (!v) {
        // intAt(0) on a record without values warns "value 0: missing, an integer expected".
        warnings.push_back(record.diagnostic(ErrorCode::Missing, std::string("missing, ") + expected + " expected",
                                             index));
        return std::nullopt;
    }
    std::optional<T> out = get(*v);
    if (!out)
        warnings.push_back(record.diagnostic(
            ErrorCode::WrongType, std::string(valueTypeName(v->type())) + " where " + expected + " is expected",
            index));
    return out;
}

} // namespace

std::optional<std::int64_t> Record::intAt(std::size_t index, Warnings &warnings) const
{
    return typedAt<std::int64_t>(*this, index, warnings, "an integer", [](const Value &v) { return v.asInt(); });
}

std::optional<double> Record::numberAt(std::size_t index, Warnings &warnings) const
{
    return typedAt<double>(*this, index, warnings, "a number", [](const Value &v) { return v.asNumber(); });
}

std::optional<std::string_view> Record::stringAt(std::size_t index, Warnings &warnings) const
{
    return typedAt<std::string_view>(*this, index, warnings, "a string", [](const Value &v) { return v.asString(); });
}

std::optional<char> Record::charAt(std::size_t index, Warnings &warnings) const
{
    return typedAt<char>(*this, index, warnings, "a character", [](const Value &v) { return v.asChar(); });
}

bool operator==(const Record &a, const Record &b)
{
    // The records' own offsets do not count, and an empty block differs from no block.
    return a.name() == b.name() && a.isBlock() == b.isBlock() && a.values_ == b.values_ &&
           a.children_ == b.children_;
}

} // namespace fbx::doc
