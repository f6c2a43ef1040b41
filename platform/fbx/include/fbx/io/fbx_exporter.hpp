// Writing a scene to an FBX file, binary or ASCII, at one of the writable versions.
//
//   auto *exporter = fbx::FbxExporter::Create(manager, "");
//   int writer = ...;                                  // an FBX writer of the manager's registry
//   if (!exporter->Initialize("out.fbx", writer, manager->GetIOSettings()))
//       fail(exporter->GetStatus().GetErrorString());
//   if (!exporter->SetFileExportVersion("FBX201200"))  // false for names the writer does not list
//       fail(...);
//   if (!exporter->Export(scene)) fail(exporter->GetLastErrorString());
//   exporter->Destroy();
//
// Output depends only on the scene and the chosen writer and version: the creation time is a
// fixed one unless SetTimeStampMode(eClockTime) asks for the current time.
// fbx::BuildExportDocument gives the record tree without writing a file.
#pragma once

#include <fbx/document/document.hpp>
#include <fbx/io/fbx_status.hpp>
#include <fbx/scene/fbx_object.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace fbx {

class FbxIOSettings;
class FbxScene;

// Where the file's creation time comes from.
enum class ExportTimeStamp : std::uint8_t {
    eFixedTime, // the format's fixed time: same scene, same bytes
    eClockTime, // the current UTC time
};

struct ExportOptions
{
    std::uint32_t version = 7300;
    doc::Encoding encoding = doc::Encoding::Binary;
    ExportTimeStamp timeStamp = ExportTimeStamp::eFixedTime;
    bool globalSettings = true; // "Export|AdvOptGrp|Fbx|Global_Settings"
};

// The whole file as a record tree, ready for the document writers. `warnings` gets one line per
// object or value the file leaves out or holds differently (node attributes of kinds the writer
// does not write, blend-shape in-betweens at versions without them).
doc::Document BuildExportDocument(const FbxScene &scene, const ExportOptions &options,
                                  std::vector<std::string> *warnings = nullptr);

// How objects are renamed on the way out: never, they keep their own names.
struct FbxSceneRenamer
{
    enum ERenamingMode { eNone };
};

class FbxExporter : public FbxObject
{
    FBX_OBJECT_CLASS(FbxExporter, FbxObject)
public:
    using ERenamingMode = FbxSceneRenamer::ERenamingMode;

    // Chooses the output file and the writer (an index of the IO plug-in registry; -1 picks
    // the binary FBX writer). Fails for an empty name or a writer that is no FBX writer.
    bool Initialize(const char *fileName, int fileFormat = -1, FbxIOSettings *settings = nullptr);
    // Picks one of the writer's version names ("FBX201300"...); false for any other name.
    bool SetFileExportVersion(const char *versionName, ERenamingMode renamingMode = FbxSceneRenamer::eNone);
    // The file version chosen (7300 for "FBX201300").
    int GetFileExportVersion() const { return static_cast<int>(mOptions.version); }
    void SetTimeStampMode(ExportTimeStamp mode) { mOptions.timeStamp = mode; }

    // Builds and writes the whole file; false with a status text on failure. Each node's
    // transform properties are first refreshed from its source pivot set, so pivot parts set
    // through the node's pivot setters are written.
    bool Export(FbxScene *scene, bool nonBlocking = false);

    FbxStatus &GetStatus() { return mStatus; }
    const FbxStatus &GetStatus() const { return mStatus; }
    const char *GetLastErrorString() const { return mStatus.GetErrorString(); }
    const char *GetFileName() const { return mFileName.c_str(); }
    // What the last Export left out of the file or wrote differently, one line each.
    const std::vector<std::string> &GetWarnings() const { return mWarnings; }

private:
    FbxExporter() = default;

    std::string mFileName;
    int mWriter = -1;
    bool mInitialized = false;
    FbxIOSettings *mSettings = nullptr;
    ExportOptions mOptions;
    FbxStatus mStatus;
    std::vector<std::string> mWarnings;
};

} // namespace fbx
