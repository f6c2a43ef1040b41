/*
 * Decides whether an item type falls under a list of type codes and keeps the answers. The list
 * comes from a semicolon-separated text or from the selection service. Both ways end in
 * ResetCache, which sizes the answer table by the largest code the scene service reports, so Test
 * can range-check a type and look it up before asking the host.
 */
#include <zrsdk/global_cache.hpp>
#include <zrsdk/item_type_filter.hpp>
#include <zrsdk/string_parser.hpp>

#include <orvo_abi/scene.h>
#include <orvo_abi/selection.h>

#include <algorithm>

// Names the scene cannot look up are dropped without an error, so of "a;b" with b unknown only the
// code of a is kept. Null or blank text leaves an empty list, which matches no type.
void CZrItemTypeFilter::SetTypes(const char *text)
{
    auto *scene = GetGlobalService<vt_IZrSceneService>();
    CZrParseString parser(text ? text : "");
    m_codes.clear();
    for (;;) {
        parser.SkipWhite();
        if (parser.AtEnd())
            break;
        std::string name;
        parser.ReadUntil(name, ";");
        uint32_t code = 0;
        if (scene && ZR_SUCCEEDED((*scene)->ItemTypeLookup(scene, name.c_str(), &code)))
            m_codes.push_back(code);
        parser.Expect(';');
    }
    ResetCache();
}

void CZrItemTypeFilter::FromSelection()
{
    auto *service = GetGlobalService<vt_IZrSelectionService>();
    if (!service)
        throw ZrResult(ZR_E_INVALID);
    const uint32_t itemType = (*service)->LookupType(service, "item");
    m_codes.clear();
    std::vector<uint32_t> buffer(128);
    uint32_t count = 0;
    ZrResult code;
    // The host says how much room it needs only by refusing: double until it fits.
    while ((code = (*service)->ItemTypes(service, itemType, buffer.data(), uint32_t(buffer.size()), &count)) ==
           ZR_E_SHORTBUFFER) {
        // The size runs 128, 256, 512 and so on. At 0x10000000 entries the loop gives up and
        // leaves the short-buffer code to ThrowIfFailed.
        if (buffer.size() >= 0x10000000)
            break;
        buffer.assign(buffer.size() * 2, 0);
    }
    ThrowIfFailed(code);
    m_codes.assign(buffer.begin(), buffer.begin() + std::min<size_t>(count, buffer.size()));
    ResetCache();
}

void CZrItemTypeFilter::ResetCache()
{
    auto *scene = GetGlobalService<vt_IZrSceneService>();
    if (!scene)
        throw ZrResult(ZR_E_INVALID);
    uint32_t largest = 0;
    const int32_t count = (*scene)->ItemTypeCount(scene);
    for (int32_t i = 0; i < count; ++i) {
        uint32_t code = 0;
        ThrowIfFailed((*scene)->ItemTypeByIndex(scene, i, &code));
        largest = std::max(largest, code);
    }
    // The sum is made in 64 bits, since a largest code of 0xFFFFFFFF would wrap to 0 in 32.
    m_size = uint64_t(largest) + 1;
    // A host code beyond any sensible table would make the cache huge: such types are asked
    // each time instead.
    m_cache.assign(std::min<uint64_t>(m_size, kCacheLimit), -1);
}

bool CZrItemTypeFilter::Test(int32_t type)
{
    if (type < 0 || static_cast<uint64_t>(type) >= m_size)
        throw ZrResult(ZR_E_OUTOFRANGE);
    // Stands in for a table slot when the type lies beyond the cache. The answer written to it is
    // lost on return, so the next call asks the host again.
    int8_t unused = -1;
    const size_t index = static_cast<size_t>(type);
    int8_t &cached = index < m_cache.size() ? m_cache[index] : unused;
    // A slot holds -1 while unasked, then 0 for no match or 1 for a match.
    if (cached != -1)
        return cached != 0;
    auto *scene = GetGlobalService<vt_IZrSceneService>();
    bool match = false;
    if (scene)
        for (uint32_t listed : m_codes)
            if ((*scene)->ItemTypeTest(scene, static_cast<uint32_t>(type), listed) == ZR_YES) {
                match = true;
                break;
            }
    cached = match ? 1 : 0;
    return match;
}
