/*
 * Builds an FBX document in memory from a scene and writes it to disk as binary or text.
 * Initialize has to succeed first, since Export reads the file name, writer id and settings it
 * stores; SetFileExportVersion changes the version kept in the options that Export passes on.
 * Export brings node properties up to date with the pivots, then BuildExportDocument lets a row of
 * section writers fill one ExportContext and puts the root record together from its parts.
 * Failures come back as false with a message in mStatus, and exceptions thrown while building or
 * writing are caught in Export.
 */
#include <fbx/io/fbx_exporter.hpp>

#include "export_context.hpp"

#include <fbx/document/writer.hpp>
#include <fbx/io/fbx_io_plugin_registry.hpp>
#include <fbx/io/fbx_io_settings.hpp>
#include <fbx/scene/fbx_manager.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <cstring>
#include <exception>
#include <fstream>

namespace fbx {

FBX_OBJECT_CLASS_IMPL(FbxExporter, FbxObject)

doc::Document BuildExportDocument(const FbxScene &scene, const ExportOptions &options,
                                  std::vector<std::string> *warnings)
{
    using namespace exporting;
    ExportContext ctx(scene, options);
    writeHeader(ctx);
    writeGlobalSettings(ctx);
    writeDocuments(ctx);

    using ObjectWriter = bool (*)(ExportContext &, const FbxObject &);
    // A writer returns whether it took the object, and the loop stops at the first that did, so
    // the array order decides when two could take the same one. An object that none takes is
    // passed over without a warning here.
    constexpr ObjectWriter kWriters[] = {writeNodeObject,     writeGeometryObject,  writeDeformerObject,
                                         writeMaterialObject, writeAnimationObject, writeSelectionObject};
    for (const FbxObject *object : ctx.objects())
        if (ctx.isExported(object))
            for (ObjectWriter write : kWriters)
                if (write(ctx, *object))
                    break;

    doc::Record &root = ctx.document().root();
    doc::Record definitions("Definitions");
    // Runs after the object loop, when the context is filled, although its record goes into the
    // root ahead of the objects.
    writeDefinitions(ctx, definitions);
    // Sections stay blocks when empty: readers refuse a file whose scene has no objects otherwise.
    definitions.setBlock(true);
    ctx.objectsSection().setBlock(true);
    root.add(std::move(definitions));
    // The section is moved out of the context here, so its block flag has to be set before this
    // line and nothing may be added to it afterwards.
    root.add(std::move(ctx.objectsSection()));
    writeConnections(ctx);
    ctx.connectionsSection().setBlock(true);
    root.add(std::move(ctx.connectionsSection()));
    writeTakes(ctx);
    // Taken last, when all the writers have had their chance to warn. The caller's old list is
    // replaced, not extended.
    if (warnings)
        *warnings = std::move(ctx.warnings());
    // The document belongs to the context, so the compiler cannot elide a copy; without the move
    // the whole tree would be copied.
    return std::move(ctx.document());
}

bool FbxExporter::Initialize(const char *fileName, int fileFormat, FbxIOSettings *settings)
{
    // Cleared first, so that after a failed second call Export refuses to run instead of writing
    // with the values of the first.
    mInitialized = false;
    mStatus.Clear();
    const FbxIOPluginRegistry *registry = GetFbxManager()->GetIOPluginRegistry();
    // A negative id asks for the default, binary. Other ids have to name an FBX writer or are
    // refused.
    if (fileFormat < 0)
        fileFormat = FbxIOPluginRegistry::kBinaryWriter;
    if (!registry->WriterIsFBX(fileFormat)) {
        mStatus.SetCode(FbxStatus::eInvalidParameter,
                        ("no FBX writer has id " + std::to_string(fileFormat)).c_str());
        return false;
    }
    if (!fileName || !*fileName) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, "empty output file name");
        return false;
    }
    // Fail here, as the caller expects, rather than after building the whole file.
    if (std::ofstream probe(fileName, std::ios::binary | std::ios::app); !probe) {
        // The probe opens in append mode, which creates a missing file but keeps the content of an
        // existing one.
        mStatus.SetCode(FbxStatus::eFailure, ("cannot open '" + std::string(fileName) + "' for writing").c_str());
        return false;
    }
    mFileName = fileName;
    mWriter = fileFormat;
    // Export reads the settings through this pointer, so they have to exist until then, and
    // changes made between the two calls count.
    mSettings = settings ? settings : GetFbxManager()->GetIOSettings();
    mInitialized = true;
    return true;
}

// The name has to match an entry of the writer's list exactly. With no writer chosen yet the
// binary writer's list is used. The result stays in mOptions, which Initialize does not reset, and
// a failed call keeps the earlier version. The renaming mode is ignored.
bool FbxExporter::SetFileExportVersion(const char *versionName, ERenamingMode)
{
    const FbxIOPluginRegistry *registry = GetFbxManager()->GetIOPluginRegistry();
    const int writer = mWriter >= 0 ? mWriter : FbxIOPluginRegistry::kBinaryWriter;
    if (versionName)
        if (const char *const *names = registry->GetWritableVersions(writer))
            for (; *names; ++names)
                if (std::strcmp(*names, versionName) == 0) {
                    mOptions.version = FbxIOPluginRegistry::FileVersionOfName(versionName);
                    return true;
                }
    mStatus.SetCode(FbxStatus::eInvalidParameter,
                    ("the writer does not write version '" + std::string(versionName ? versionName : "") + "'").c_str());
    return false;
}

bool FbxExporter::Export(FbxScene *scene, bool)
{
    if (!mInitialized) {
        mStatus.SetCode(FbxStatus::eFailure, "exporter not initialized");
        return false;
    }
    if (!scene) {
        mStatus.SetCode(FbxStatus::eInvalidParameter, "no scene to export");
        return false;
    }
    const FbxIOPluginRegistry *registry = GetFbxManager()->GetIOPluginRegistry();
    mOptions.encoding = registry->WriterIsAscii(mWriter) ? doc::Encoding::Ascii : doc::Encoding::Binary;
    // Global settings are written unless the option is set to false; no settings object or no such
    // entry counts as true.
    mOptions.globalSettings = !mSettings || mSettings->GetBoolProp("Export|AdvOptGrp|Fbx|Global_Settings", true);
    // Pivot data set through the node's pivot sets is what the file gets.
    for (int i = 0; i < scene->GetNodeCount(); ++i)
        scene->GetNode(i)->UpdatePropertiesFromPivotsAndLimits();
    try {
        // Emptied before building, so a build that throws leaves no warnings of an earlier export
        // behind.
        mWarnings.clear();
        // The document is complete before the file is opened for writing, so an exception while
        // building leaves the file as Initialize left it.
        const doc::Document document = BuildExportDocument(*scene, mOptions, &mWarnings);
        doc::WriteOptions write;
        write.encoding = mOptions.encoding;
        write.version = mOptions.version;
        if (auto s = doc::writeDocumentFile(document, mFileName, write); !s) {
            mStatus.SetCode(FbxStatus::eFailure, ("writing '" + mFileName + "': " + s.error().text()).c_str());
            return false;
        }
    } catch (const std::exception &e) {
        mStatus.SetCode(FbxStatus::eFailure, ("writing '" + mFileName + "': " + e.what()).c_str());
        return false;
    }
    mStatus.Clear();
    return true;
}

} // namespace fbx
