// Import and export options as boolean paths ("Import|AdvOptGrp|FileFormat|Fbx|Character").
//
//   auto *ios = fbx::FbxIOSettings::Create(manager, "IOSRoot");
//   ios->SetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);
//   ios->GetBoolProp("Import|AdvOptGrp|FileFormat|Fbx|Character", true);
//   ios->SetIntProp(fbx::kImportThreads, 1);      // an import decodes on the caller's thread only
//   ios->SetIntProp(fbx::kImportMemoryBudget, 256 << 20);
#pragma once

#include <fbx/scene/fbx_object.hpp>

#include <cstdint>
#include <map>

namespace fbx {

// Threads an import may decode arrays on, the caller's included. Unset or below 1: the CPUs
// the process may run on, at most 8. The scene comes out the same for any count.
inline constexpr const char *kImportThreads = "Import|AdvOptGrp|Fbx|Threads";
// Bytes one import may take for decoded arrays and objects (FbxMemoryBudget); unset: 1 GiB.
inline constexpr const char *kImportMemoryBudget = "Import|AdvOptGrp|Fbx|MemoryBudget";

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
