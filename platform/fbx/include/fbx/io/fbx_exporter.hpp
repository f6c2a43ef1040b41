// Writes a scene as a binary or ASCII FBX file of version 7.0 to 7.3.
//
//   auto *exporter = fbx::FbxExporter::Create(manager, "");
//   int writer = 0;   // from FbxIOPluginRegistry: binary or ASCII
//   if (!exporter->Initialize(path, writer, manager->GetIOSettings()) ||
//       !exporter->SetFileExportVersion("FBX201300"))
//       fail(exporter->GetStatus().GetErrorString());
//   if (!exporter->Export(scene)) fail(exporter->GetStatus().GetErrorString());
//   exporter->Destroy();
//
// Output is deterministic: the same scene gives the same bytes.
#pragma once

#include <fbx/io/fbx_status.hpp>
#include <fbx/scene/fbx_object.hpp>

namespace fbx {

class FbxIOSettings;
class FbxScene;

class FbxExporter : public FbxObject
{
    FBX_OBJECT_CLASS(FbxExporter, FbxObject)
public:
    enum ERenamingMode { eNone, eMAYA_TO_FBX, eFBX_TO_MAYA };

    bool Initialize(const char *fileName, int fileFormat = -1, FbxIOSettings *settings = nullptr);
    // One of the writer's version names ("FBX201300"...); false for any other.
    bool SetFileExportVersion(const char *versionName, ERenamingMode mode = eNone);
    int GetFileExportVersion() const { return static_cast<int>(mVersion); }
    bool Export(FbxScene *scene, bool nonBlocking = false);

    FbxStatus &GetStatus() { return mStatus; }
    const char *GetLastErrorString() const { return mStatus.GetErrorString(); }

private:
    FbxExporter() = default;

    FbxStatus mStatus;
    std::string mFileName;
    int mFormat = -1;
    std::uint32_t mVersion = 7300;
    FbxIOSettings *mSettings = nullptr;
};

} // namespace fbx
