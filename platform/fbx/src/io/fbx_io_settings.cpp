#include <fbx/io/fbx_io_settings.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxIOSettings, FbxObject)

void FbxIOSettings::SetBoolProp(const char *path, bool value)
{
    if (path)
        mBools[path] = value;
}

namespace {

template <class M> typename M::mapped_type lookup(const M &map, const char *path, typename M::mapped_type fallback)
{
    if (!path)
        return fallback;
    auto it = map.find(std::string_view(path));
    return it == map.end() ? fallback : it->second;
}

} // namespace

bool FbxIOSettings::GetBoolProp(const char *path, bool fallback) const { return lookup(mBools, path, fallback); }

void FbxIOSettings::SetIntProp(const char *path, int value)
{
    if (path)
        mInts[path] = value;
}

int FbxIOSettings::GetIntProp(const char *path, int fallback) const { return lookup(mInts, path, fallback); }

} // namespace fbx
