// Reads an FBX file (binary or ASCII, 7.0 to 7.7) into a scene.
//
//   auto *importer = fbx::FbxImporter::Create(manager, "");
//   if (!importer->Initialize(path, -1, manager->GetIOSettings()))
//       fail(importer->GetStatus().GetErrorString());         // says what and where
//   int major, minor, revision;  importer->GetFileVersion(major, minor, revision);
//   if (!importer->Import(scene)) fail(importer->GetStatus().GetErrorString());
//   importer->GetActiveAnimStackName();  importer->GetTakeInfo(0)->mName;
//   importer->Destroy();
//
// Initialize reads and checks the whole file; Import builds the scene from it. Problems that
// leave the scene usable (a dangling link, a mistyped value) are listed by GetWarnings.
#pragma once

#include <fbx/io/fbx_status.hpp>
#include <fbx/math/fbx_time.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <memory>
#include <optional>

namespace fbx {

namespace doc {
class Document;
class Source;
}
class FbxIOSettings;
class FbxScene;

struct FbxIODefaultRenderResolution
{
    bool mIsOK = false;
    FbxString mCameraName;
    FbxString mResolutionMode;
    double mResolutionW = 0.0;
    double mResolutionH = 0.0;
};

struct FbxIOFileHeaderInfo
{
    FbxString mCreator;
    int mFileVersion = 0;
    bool mIOPlugin = false;
    FbxIODefaultRenderResolution mDefaultRenderResolution;
};

struct FbxTakeInfo
{
    FbxString mName;
    FbxString mDescription;
    FbxString mImportName;
    bool mSelect = true;
    FbxTimeSpan mLocalTimeSpan;
    FbxTimeSpan mReferenceTimeSpan;
};

class FbxImporter : public FbxObject
{
    FBX_OBJECT_CLASS(FbxImporter, FbxObject)
public:
    ~FbxImporter() override;

    bool Initialize(const char *fileName, int fileFormat = -1, FbxIOSettings *settings = nullptr);
    // Reads from bytes the caller keeps alive until Import returns.
    bool InitializeFromMemory(const void *data, std::size_t size, FbxIOSettings *settings = nullptr);
    bool Import(FbxScene *scene, bool nonBlocking = false);

    bool IsFBX() const { return mInitialized; }
    void GetFileVersion(int &major, int &minor, int &revision) const;
    FbxIOFileHeaderInfo *GetFileHeaderInfo() { return mInitialized ? &mHeader : nullptr; }
    const char *GetFileName() const { return mFileName.c_str(); }

    int GetAnimStackCount() const { return static_cast<int>(mTakes.size()); }
    FbxTakeInfo *GetTakeInfo(int index);
    FbxString GetActiveAnimStackName() const { return mActiveStack; }

    FbxStatus &GetStatus() { return mStatus; }
    const char *GetLastErrorString() const { return mStatus.GetErrorString(); }
    const std::vector<std::string> &GetWarnings() const { return mWarnings; }
    // Threads Import may decode arrays on: the settings' kImportThreads, else the default.
    unsigned ImportThreads() const;

private:
    FbxImporter();
    bool Open(std::shared_ptr<const doc::Source> source, const std::string &label);
    void ReadHeader();

    FbxStatus mStatus;
    std::string mFileName;
    std::unique_ptr<const doc::Document> mDocument;
    bool mInitialized = false;
    int mVersion = 0;
    FbxIOFileHeaderInfo mHeader;
    std::vector<FbxTakeInfo> mTakes;
    FbxString mActiveStack;
    std::vector<std::string> mWarnings;
    FbxIOSettings *mSettings = nullptr;
};

} // namespace fbx
