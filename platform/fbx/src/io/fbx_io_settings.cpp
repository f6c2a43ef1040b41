#include <fbx/io/fbx_io_settings.hpp>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxIOSettings, FbxObject)

void FbxIOSettings::SetBoolProp(const char *path, bool value)
{
    if (path)
        mBools[path] = value;
}

bool FbxIOSettings::GetBoolProp(const char *path, bool fallback) const
{
    if (!path)
        return fallback;
    auto it = mBools.find(std::string_view(path));
    return it == mBools.end() ? fallback : it->second;
}

} // namespace fbx
