// How description code reaches the members of a user structure and gives a record's limits.
#pragma once

#include <zrsdk/attribute_desc.hpp>

#include <cstdint>

template <class T>
T &Member(void *structure, int32_t offset)
{
    return *reinterpret_cast<T *>(static_cast<char *>(structure) + offset);
}

template <class T>
const T &Member(const void *structure, int32_t offset)
{
    return *reinterpret_cast<const T *>(static_cast<const char *>(structure) + offset);
}

// The record's minimum, then its maximum, as UI hints, each in the kind it was given.
void GiveLimitHints(const pv_AttributeDesc::Attr &record, CZrUser_UIHints &hints);
