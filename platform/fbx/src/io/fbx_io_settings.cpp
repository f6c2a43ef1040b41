/*
 * Keeps boolean and integer options in two separate maps keyed by path, so one path can hold one
 * of each. Reading a null path or one never set gives the caller's fallback, and setting a null
 * path does nothing.
 */
#include <fbx/io/fbx_io_settings.hpp>

namespace fbx {

namespace {

template <class M> typename M::mapped_type lookup(const M &map, const char *path, typename M::mapped_type fallback)
{
    if (!path)
        return fallback;
    // Searching by view needs a map with transparent comparison and saves building a key string.
    auto it = map.find(std::string_view(path));
    return it == map.end() ? fallback : it->second;
}

} // namespace

FBX_OBJECT_CLASS_IMPL(FbxIOSettings, FbxObject)

void FbxIOSettings::SetBoolProp(const char *path, bool value)
{
    if (path)
        mBools[path] = value;
}

bool FbxIOSettings::GetBoolProp(const char *path, bool fallback) const { return lookup(mBools, path, fallback); }

void FbxIOSettings::SetIntProp(const char *path, std::int64_t value)
{
    if (path)
        mInts[path] = value;
}

std::int64_t FbxIOSettings::GetIntProp(const char *path, std::int64_t fallback) const
{
    return lookup(mInts, path, fallback);
}

} // namespace fbx
