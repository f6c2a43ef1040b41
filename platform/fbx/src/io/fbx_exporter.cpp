#include <fbx/io/fbx_exporter.hpp>

#include "io/scene_writer.hpp"

#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_plugin_registry.hpp>
#include <fbx/io/fbx_manager.hpp>

#include <filesystem>
#include <new>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxExporter, FbxObject)

bool FbxExporter::Initialize(const char *fileName, int fileFormat, FbxIOSettings *settings)
{
    mSettings = settings;
    mFileName = fileName ? fileName : "";
    const FbxIOPluginRegistry *registry = GetFbxManager()->GetIOPluginRegistry();
    mFormat = fileFormat < 0 ? FbxIOPluginRegistry::kBinaryWriter : fileFormat;
    if (!registry->WriterIsFBX(mFormat)) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, ("no FBX writer " + std::to_string(fileFormat)).c_str());
        return false;
    }
    const std::filesystem::path path(mFileName);
    std::error_code ec;
    if (mFileName.empty() || (path.has_parent_path() && !std::filesystem::is_directory(path.parent_path(), ec))) {
        mStatus.SetCode(FbxStatus::eFailure, ("cannot write \"" + mFileName + "\": no such folder").c_str());
        return false;
    }
    mStatus.Clear();
    return true;
}

bool FbxExporter::SetFileExportVersion(const char *versionName, ERenamingMode)
{
    const std::uint32_t version = FbxIOPluginRegistry::FileVersionOfName(versionName);
    if (!version) {
        mStatus.SetCode(FbxStatus::eInvalidParameter,
                        ("file version \"" + std::string(versionName ? versionName : "") + "\" is not written").c_str());
        return false;
    }
    mVersion = version;
    return true;
}

bool FbxExporter::Export(FbxScene *scene, bool)
{
    if (!scene || mFormat < 0) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, scene ? "the exporter was not initialized" : "no scene to export");
        return false;
    }
    try {
        io::WriteSettings settings;
        settings.version = mVersion;
        settings.ascii = GetFbxManager()->GetIOPluginRegistry()->WriterIsAscii(mFormat);
        const doc::Document document = io::SceneWriter(*scene, settings).Build();
        doc::WriteOptions options;
        options.encoding = settings.ascii ? doc::Encoding::Ascii : doc::Encoding::Binary;
        options.version = mVersion;
        if (auto written = doc::writeDocumentFile(document, mFileName, options); !written) {
            mStatus.SetCode(FbxStatus::eFailure, (mFileName + ": " + written.error().text()).c_str());
            return false;
        }
    } catch (const std::bad_alloc &) {
        mStatus.SetCode(FbxStatus::eInsufficientMemory, (mFileName + ": out of memory while writing").c_str());
        return false;
    }
    mStatus.Clear();
    return true;
}

} // namespace fbx
