// Whether item types match a list of types, asking the host at most once per type.
//
//   CZrItemTypeFilter filter;
//   filter.SetTypes("mesh; light");      // names the host does not know are skipped
//   if (filter.Test(type)) ...           // 0x80000015 for a code the host did not know
//
// The answers are cached per type code until the list changes or ResetCache runs, even if
// the host's type hierarchy changes in between.
#pragma once

#include <cstdint>
#include <vector>

class CZrItemTypeFilter {
public:
    // Names separated by ';'; blanks before a name are skipped, blanks after it are kept.
    void SetTypes(const char *text);
    // The item types of the current item selection; throws the host's failure.
    void FromSelection();
    // Sizes the cache by the item types the host knows now; throws the host's failure.
    void ResetCache();
    bool Test(int32_t type);

    const std::vector<uint32_t> &Codes() const { return m_codes; }

private:
    std::vector<uint32_t> m_codes;
    static constexpr uint64_t kCacheLimit = 0x100000;
    std::vector<int8_t> m_cache;   // -1 not asked, 0 no, 1 yes
    uint64_t m_size = 0;           // the largest code the host knew, plus 1
};
