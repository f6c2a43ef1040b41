// A host item type code looked up by name on first use and kept.
//
//   CachedItemType light{"light"};
//   if (item.IsA(light.Code())) ...
//
// A failed lookup gives code 0 (and is asked again next time).
#pragma once

#include <cstdint>

class CachedItemType {
public:
    explicit CachedItemType(const char *name) : name_(name) {}

    uint32_t Code();

private:
    const char *name_;
    uint32_t code_ = 0;
};
