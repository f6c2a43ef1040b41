// Import and export options as boolean paths ("Import|AdvOptGrp|FileFormat|Fbx|Character").
//
//   auto *ios = fbx::FbxIOSettings::Create(manager, "IOSRoot");
//   ios->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);
//   ios->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Character", true);
//   ios->SetIntProp(fbx::IMP_FBX_MEMORY_BUDGET, 256 << 20);
#pragma once

#include <fbx/scene/fbx_object.hpp>

#include <cstdint>
#include <map>

namespace fbx {

class FbxIOSettings : public FbxObject
{
    FBX_OBJECT_CLASS(FbxIOSettings, FbxObject)
public:
    void SetBoolProp(const char *path, bool value);
    // `fallback` when the path was never set.
    bool GetBoolProp(const char *path, bool fallback) const;
    void SetIntProp(const char *path, std::int64_t value);
    std::int64_t GetIntProp(const char *path, std::int64_t fallback) const;

private:
    FbxIOSettings() = default;
    std::map<std::string, bool, std::less<>> mBools;
    std::map<std::string, std::int64_t, std::less<>> mInts;
};

} // namespace fbx
