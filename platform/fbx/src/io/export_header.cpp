// FBXHeaderExtension with the scene information, the binary-only FileId, CreationTime and
// Creator, GlobalSettings, Documents and References.
#include "export_context.hpp"

#include <fbx/document/binary_format.hpp>
#include <fbx/document/object_name.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_scene.hpp>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace fbx::exporting {

namespace {

using doc::Record;
using doc::Value;

// Written in the header extension and again at the top level of binary files; one constant keeps
// the two equal.
constexpr const char *kCreator = "Orvo FBX writer";

// A calendar time split into fields. The initial values are themselves the fixed stamp, so a
// default-constructed Stamp is ready to write.
struct Stamp
{
    int year = 1970, month = 1, day = 1, hour = 10, minute = 0, second = 0, millisecond = 0;

    std::string text() const
    {
        // Fields of normal width take 23 characters and the terminator, so 32 bytes leave some
        // room. snprintf cuts longer text instead of running past the buffer.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d:%03d", year, month, day, hour, minute, second,
                      millisecond);
        return buf;
    }
};

// The fixed stamp matches doc::kDefaultCreationTime, so default output never varies.
Stamp creationStamp(ExportTimeStamp mode)
{
    Stamp s;
    // Every mode other than clock time gets the fixed stamp.
    if (mode != ExportTimeStamp::eClockTime)
        return s;
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    // The time is broken down as UTC, so the stamp does not depend on the machine's time zone.
    // gmtime_r fills the caller's struct rather than a shared static one.
    gmtime_r(&t, &utc);
    // std::tm counts years from 1900 and months from 0, so a tm_year of 100 becomes 2000 and a
    // tm_mon of 0 becomes 1. The day already starts at 1.
    s.year = utc.tm_year + 1900;
    s.month = utc.tm_mon + 1;
    s.day = utc.tm_mday;
    s.hour = utc.tm_hour;
    s.minute = utc.tm_min;
    s.second = utc.tm_sec;
    // time_t carries no fraction, so the milliseconds come from the original time point: 5250 ms
    // since the epoch leaves 250.
    s.millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return s;
}

// All six texts are written even when empty, so the block has the same shape in every file.
void addMetaData(Record &sceneInfo, const FbxDocumentInfo &info)
{
    Record &meta = sceneInfo.add("MetaData", {});
    meta.add("Version", {Value::int32(100)});
    meta.add("Title", {Value::string(info.mTitle)});
    meta.add("Subject", {Value::string(info.mSubject)});
    meta.add("Author", {Value::string(info.mAuthor)});
    meta.add("Keywords", {Value::string(info.mKeywords)});
    meta.add("Revision", {Value::string(info.mRevision)});
    meta.add("Comment", {Value::string(info.mComment)});
}

} // namespace

void writeHeader(ExportContext &ctx)
{
    // The stamp is taken once and used for the time fields, the FileId and CreationTime. A second
    // clock reading could differ and break the match between them.
    const Stamp stamp = creationStamp(ctx.options().timeStamp);
    Record &root = ctx.document().root();
    {
        Record &ext = root.add("FBXHeaderExtension");
        ext.add("FBXHeaderVersion", {Value::int32(1003)});
        ext.add("FBXVersion", {Value::int32(static_cast<std::int32_t>(ctx.version()))});
        if (!ctx.ascii())
            ext.add("EncryptionType", {Value::int32(0)});
        {
            Record &ts = ext.add("CreationTimeStamp");
            // An array rather than a map, because the records must come out in this order with
            // Version first.
            const std::pair<const char *, int> fields[] = {
                {"Version", 1000},       {"Year", stamp.year},     {"Month", stamp.month},
                {"Day", stamp.day},      {"Hour", stamp.hour},     {"Minute", stamp.minute},
                {"Second", stamp.second}, {"Millisecond", stamp.millisecond}};
            for (const auto &[name, value] : fields)
                ts.add(name, {Value::int32(value)});
        }
        ext.add("Creator", {Value::string(kCreator)});

        const FbxDocumentInfo *info = ctx.scene().GetSceneInfo();
        // A scene without its own information still gets a full SceneInfo block, filled from the
        // context's default. The pointer is dereferenced below, so that default must exist.
        if (!info)
            info = ctx.defaultDocumentInfo();
        Record &sceneInfo = ext.add("SceneInfo", {Value::string(doc::joinObjectName("GlobalInfo", "SceneInfo")),
                                                  Value::string("UserData")});
        sceneInfo.add("Type", {Value::string("UserData")});
        sceneInfo.add("Version", {Value::int32(100)});
        addMetaData(sceneInfo, *info);
        ctx.addProperties(sceneInfo, *info, nullptr);
    }
    if (!ctx.ascii()) {
        // The id is computed from the same text that is written as CreationTime. The two belong
        // together, so changing the text format changes the id as well.
        const auto id = doc::fileIdFor(stamp.text());
        // The id is raw bytes that may include zeros, so the view is given its length explicitly
        // instead of relying on a terminator.
        root.add("FileId", {Value::raw(std::string_view(reinterpret_cast<const char *>(id.data()), id.size()))});
        root.add("CreationTime", {Value::string(stamp.text())});
        root.add("Creator", {Value::string(kCreator)});
    }
}

void writeGlobalSettings(ExportContext &ctx)
{
    // With the option off the record is left out altogether, not written empty.
    if (!ctx.options().globalSettings)
        return;
    Record &gs = ctx.document().root().add("GlobalSettings");
    gs.add("Version", {Value::int32(1000)});
    ctx.addProperties(gs, ctx.scene().GetGlobalSettings(), nullptr);
}

void writeDocuments(ExportContext &ctx)
{
    const FbxScene &scene = ctx.scene();
    const FbxAnimStack *active = scene.GetCurrentAnimationStack();
    // Without a current stack the first one in the scene is named. If there is none at all, active
    // stays null and the name is written as an empty string.
    if (!active)
        active = scene.GetSrcObject<FbxAnimStack>(0);

    Record &root = ctx.document().root();
    {
        Record &docs = root.add("Documents");
        // Must match the number of Document records that follow, which is always one.
        docs.add("Count", {Value::int32(1)});
        Record &document =
            docs.add("Document", {Value::int64(ctx.documentId()), Value::string(""), Value::string("Scene")});
        Record &props = document.add("Properties70");
        props.add("P", {Value::string("SourceObject"), Value::string("object"), Value::string(""), Value::string("")});
        props.add("P", {Value::string("ActiveAnimStackName"), Value::string("KString"), Value::string(""),
                        Value::string(""), Value::string(active ? active->Name() : std::string())});
        // Zero is the id that stands for the scene root in the format, so no lookup is needed.
        document.add("RootNode", {Value::int64(0)});
    }
    // The record has neither values nor children to show that it is a block, so the flag has to be
    // set by hand.
    root.add("References").setBlock(true);
}

} // namespace fbx::exporting
