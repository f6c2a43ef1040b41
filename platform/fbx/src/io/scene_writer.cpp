/*
 * Turns the objects of a scene into a tree of FBX 7.x records and returns it as a document, ASCII
 * or binary as the settings ask. Build first runs Collect, which gives each object it can write an
 * id, a record name and, for classes that have one, a freshly created object as template. The
 * section builders then work from those shared tables: Definitions counts the entries, Objects
 * writes them and Connections joins them by id. IdOf and TemplateOf read the same tables, so
 * before Collect they know no object but the root node. The tables are appended to and not
 * cleared, so one writer serves one Build.
 */
#include "io/scene_writer.hpp"

#include <fbx/document/binary_format.hpp>
#include <fbx/document/object_name.hpp>
#include <fbx/io/fbx_manager.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_selection.hpp>
#include <fbx/scene/fbx_shape.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>

#include <functional>
#include <map>

namespace fbx::io {

namespace {

using doc::Record;
using doc::Value;

// Object ids count up from here in entry order: the first object gets 1000000, the second 1000001.
// The range has to stay clear of 0, which means the root node, and of 999999, which Documents uses
// for the document itself.
constexpr std::int64_t kFirstId = 1000000;
// Goes into the header of both encodings, and again at the top level of binary files.
constexpr const char *kCreator = "Orvo FBX component";

// How one scene class is named in the file. Several classes may share a record name, as meshes and
// shapes do with "Geometry", and Definitions then counts them together.
struct Kind
{
    // Matched with Is rather than for equality, so a class derived from a listed one also matches.
    const FbxClassId *classId;
    const char *recordName;
    // Can differ from the record name: clusters and blend shape channels are "Deformer" records of
    // class "SubDeformer".
    const char *className;
    // Null for classes that get no PropertyTemplate in Definitions; TemplateOf then returns null
    // for their objects.
    const char *templateName;
};

// Most derived classes first: the first match names the record.
const Kind kKinds[] = {
    {&FbxMesh::ClassId, "Geometry", "Geometry", "FbxMesh"},
    {&FbxShape::ClassId, "Geometry", "Geometry", nullptr},
    {&FbxSkeleton::ClassId, "NodeAttribute", "NodeAttribute", "FbxSkeleton"},
    {&FbxNull::ClassId, "NodeAttribute", "NodeAttribute", "FbxNull"},
    {&FbxCamera::ClassId, "NodeAttribute", "NodeAttribute", "FbxCamera"},
    {&FbxLight::ClassId, "NodeAttribute", "NodeAttribute", "FbxLight"},
    {&FbxMarker::ClassId, "NodeAttribute", "NodeAttribute", "FbxMarker"},
    {&FbxNode::ClassId, "Model", "Model", "FbxNode"},
    {&FbxSurfacePhong::ClassId, "Material", "Material", "FbxSurfacePhong"},
    {&FbxSurfaceLambert::ClassId, "Material", "Material", "FbxSurfaceLambert"},
    {&FbxSurfaceMaterial::ClassId, "Material", "Material", "FbxSurfaceMaterial"},
    {&FbxFileTexture::ClassId, "Texture", "Texture", "FbxFileTexture"},
    {&FbxLayeredTexture::ClassId, "LayeredTexture", "LayeredTexture", "FbxLayeredTexture"},
    {&FbxVideo::ClassId, "Video", "Video", "FbxVideo"},
    {&FbxSkin::ClassId, "Deformer", "Deformer", nullptr},
    {&FbxBlendShape::ClassId, "Deformer", "Deformer", nullptr},
    {&FbxCluster::ClassId, "Deformer", "SubDeformer", nullptr},
    {&FbxBlendShapeChannel::ClassId, "Deformer", "SubDeformer", nullptr},
    {&FbxPose::ClassId, "Pose", "Pose", nullptr},
    {&FbxAnimStack::ClassId, "AnimationStack", "AnimStack", "FbxAnimStack"},
    {&FbxAnimLayer::ClassId, "AnimationLayer", "AnimLayer", "FbxAnimLayer"},
    {&FbxAnimCurveNode::ClassId, "AnimationCurveNode", "AnimCurveNode", "FbxAnimCurveNode"},
    {&FbxAnimCurve::ClassId, "AnimationCurve", "AnimCurve", nullptr},
    {&FbxSelectionSet::ClassId, "Collection", "SelectionSet", "FbxSelectionSet"},
    {&FbxSelectionNode::ClassId, "SelectionNode", "SelectionNode", nullptr},
};

// Creates an unnamed object of the given template class in `m`, so its properties have the values
// a new object starts with.
FbxObject *makeTemplate(FbxManager *m, std::string_view name)
{
    // Built on the first call and kept for later ones; the keys are views of string literals,
    // which live as long as the program. A template name added to kKinds needs a maker here too,
    // otherwise its template is null and its PropertyTemplate gets an empty property block.
    static const std::map<std::string_view, std::function<FbxObject *(FbxManager *)>, std::less<>> makers{
        {"FbxMesh", [](FbxManager *m) -> FbxObject * { return FbxMesh::Create(m, ""); }},
        {"FbxSkeleton", [](FbxManager *m) -> FbxObject * { return FbxSkeleton::Create(m, ""); }},
        {"FbxNull", [](FbxManager *m) -> FbxObject * { return FbxNull::Create(m, ""); }},
        {"FbxCamera", [](FbxManager *m) -> FbxObject * { return FbxCamera::Create(m, ""); }},
        {"FbxLight", [](FbxManager *m) -> FbxObject * { return FbxLight::Create(m, ""); }},
        {"FbxMarker", [](FbxManager *m) -> FbxObject * { return FbxMarker::Create(m, ""); }},
        {"FbxNode", [](FbxManager *m) -> FbxObject * { return FbxNode::Create(m, ""); }},
        {"FbxSurfacePhong", [](FbxManager *m) -> FbxObject * { return FbxSurfacePhong::Create(m, ""); }},
        {"FbxSurfaceLambert", [](FbxManager *m) -> FbxObject * { return FbxSurfaceLambert::Create(m, ""); }},
        {"FbxSurfaceMaterial", [](FbxManager *m) -> FbxObject * { return FbxSurfaceMaterial::Create(m, ""); }},
        {"FbxFileTexture", [](FbxManager *m) -> FbxObject * { return FbxFileTexture::Create(m, ""); }},
        {"FbxLayeredTexture", [](FbxManager *m) -> FbxObject * { return FbxLayeredTexture::Create(m, ""); }},
        {"FbxVideo", [](FbxManager *m) -> FbxObject * { return FbxVideo::Create(m, ""); }},
        {"FbxAnimStack", [](FbxManager *m) -> FbxObject * { return FbxAnimStack::Create(m, ""); }},
        {"FbxAnimLayer", [](FbxManager *m) -> FbxObject * { return FbxAnimLayer::Create(m, ""); }},
        {"FbxAnimCurveNode", [](FbxManager *m) -> FbxObject * { return FbxAnimCurveNode::Create(m, ""); }},
        {"FbxSelectionSet", [](FbxManager *m) -> FbxObject * { return FbxSelectionSet::Create(m, ""); }},
    };
    auto it = makers.find(name);
    return it == makers.end() ? nullptr : it->second(m);
}

Record leaf(std::string name, Value v) { return Record(std::move(name), {std::move(v)}); }

// A record marked as a block even if nothing is added to it, as with "References", which stays
// empty.
Record block(std::string name, std::vector<Value> values = {})
{
    Record r(std::move(name), std::move(values));
    r.setBlock(true);
    return r;
}

} // namespace

// Templates are created in a manager of the writer's own, apart from the scene's, so making them
// adds nothing to the scene being written.
SceneWriter::SceneWriter(FbxScene &scene, const WriteSettings &settings)
    : mScene(scene), mSettings(settings), mTemplateManager(FbxManager::Create())
{
}

// The templates belong to this manager, so a pointer got from TemplateOf must not be used once the
// writer is gone.
SceneWriter::~SceneWriter() { mTemplateManager->Destroy(); }

std::int64_t SceneWriter::IdOf(const FbxObject *object) const
{
    // Tested before the map because Collect gives the root node no entry; looked up there it would
    // come back as -1, and its children would lose their connections.
    if (object == mScene.GetRootNode())
        return 0;
    auto it = mIds.find(object);
    return it == mIds.end() ? -1 : it->second;
}

const FbxObject *SceneWriter::TemplateOf(const FbxObject &object) const
{
    // Searches the entries for the object itself, so the cost grows with the number of written
    // objects. The entry's template name, chosen by the first matching kind, then leads to the
    // template.
    for (const Entry &e : mEntries)
        if (e.object == &object && e.templateName) {
            auto it = mTemplates.find(e.templateName);
            return it == mTemplates.end() ? nullptr : it->second;
        }
    // Reached both for objects that are not written and for written ones whose kind has no
    // template.
    return nullptr;
}

void SceneWriter::Collect()
{
    // Follows the scene's source list, which fixes the order of ids, of Definitions and of the
    // records in Objects.
    for (int i = 0; i < mScene.GetSrcObjectCount(); ++i) {
        FbxObject *o = mScene.GetSrcObject(i);
        if (o == mScene.GetRootNode())
            continue;
        // An object that matches no kind gets no id and no entry, so it has no record and
        // Connections leaves out its links.
        for (const Kind &k : kKinds)
            if (o->GetClassId().Is(*k.classId)) {
                // The id is taken from the entry count before the push below, so the two lines
                // must keep this order: with 5 entries already there, the new object is the sixth
                // and gets 1000005.
                mIds.emplace(o, kFirstId + static_cast<std::int64_t>(mEntries.size()));
                mEntries.push_back({o, k.recordName, k.className, k.templateName});
                // One template per class is enough, however many objects use it.
                if (k.templateName && !mTemplates.contains(k.templateName))
                    mTemplates.emplace(k.templateName, makeTemplate(mTemplateManager, k.templateName));
                break;
            }
    }
}

doc::Document SceneWriter::Build()
{
    // Has to come before the sections: without entries, Definitions would list only the global
    // settings and Objects would be empty.
    Collect();
    doc::Document out(mSettings.version, mSettings.ascii ? doc::Encoding::Ascii : doc::Encoding::Binary);
    Record &root = out.root();
    root.add(Header());
    if (!mSettings.ascii) {
        // The file id is derived from the same creation time that is written next to it, so the
        // two must change together. The time is a constant, which also keeps binary output the
        // same from run to run.
        const auto id = doc::fileIdFor(doc::kDefaultCreationTime);
        root.add(leaf("FileId", Value::raw(std::string_view(reinterpret_cast<const char *>(id.data()), id.size()))));
        root.add(leaf("CreationTime", Value::string(std::string(doc::kDefaultCreationTime))));
        root.add(leaf("Creator", Value::string(kCreator)));
    }
    root.add(GlobalSettingsRecord());
    root.add(Documents());
    root.add(block("References"));
    root.add(Definitions());
    root.add(Objects());
    root.add(Connections());
    root.add(Takes());
    return out;
}

doc::Record SceneWriter::Header() const
{
    Record h("FBXHeaderExtension");
    h.add("FBXHeaderVersion", {Value::int32(1003)});
    h.add("FBXVersion", {Value::int32(static_cast<std::int32_t>(mSettings.version))});
    if (!mSettings.ascii)
        h.add("EncryptionType", {Value::int32(0)});
    Record &stamp = h.add("CreationTimeStamp");
    // A fixed stamp keeps output deterministic; the document information carries real dates.
    for (auto [name, v] : {std::pair{"Version", 1000}, {"Year", 1970}, {"Month", 1}, {"Day", 1}, {"Hour", 10},
                           {"Minute", 0}, {"Second", 0}, {"Millisecond", 0}})
        stamp.add(name, {Value::int32(v)});
    h.add("Creator", {Value::string(kCreator)});
    Record &info = h.add("SceneInfo", {Value::string(doc::joinObjectName("GlobalInfo", "SceneInfo")), Value::string("UserData")});
    info.add("Type", {Value::string("UserData")});
    info.add("Version", {Value::int32(100)});
    Record &meta = info.add("MetaData");
    meta.add("Version", {Value::int32(100)});
    // May be null; the six text fields below are then still written, as empty strings, and the
    // property block is empty.
    const FbxDocumentInfo *di = mScene.GetSceneInfo();
    for (auto [name, text] : {std::pair{"Title", di ? di->mTitle : FbxString()}, {"Subject", di ? di->mSubject : FbxString()},
                              {"Author", di ? di->mAuthor : FbxString()}, {"Keywords", di ? di->mKeywords : FbxString()},
                              {"Revision", di ? di->mRevision : FbxString()}, {"Comment", di ? di->mComment : FbxString()}})
        meta.add(name, {Value::string(text)});
    info.add(PropertiesBlock(di));
    return h;
}

doc::Record SceneWriter::PropertiesBlock(const FbxObject *object) const
{
    Record props("Properties70");
    // No defaults are passed, so no value is left out for matching a template. Templates
    // themselves are written through here and need their full list.
    if (object)
        AddProperties(props, *object, nullptr);
    props.setBlock(true);
    return props;
}

doc::Record SceneWriter::GlobalSettingsRecord() const
{
    Record gs("GlobalSettings");
    gs.add("Version", {Value::int32(1000)});
    gs.add(PropertiesBlock(&mScene.GetGlobalSettings()));
    return gs;
}

doc::Record SceneWriter::Documents() const
{
    Record docs("Documents");
    docs.add("Count", {Value::int32(1)});
    // The document's id is 999999, one below the first object id, so it cannot clash with an
    // object.
    Record &d = docs.add("Document", {Value::int64(kFirstId - 1), Value::string("Scene"), Value::string("Scene")});
    Record &props = d.add("Properties70");
    props.add("P", {Value::string("SourceObject"), Value::string("object"), Value::string(""), Value::string("")});
    // The reader takes the active stack from this property first and falls back on the current
    // take in "Takes", so both are written from the same stack. With no current stack the name is
    // empty.
    const FbxAnimStack *current = mScene.GetCurrentAnimationStack();
    props.add("P", {Value::string("ActiveAnimStackName"), Value::string("KString"), Value::string(""), Value::string(""),
                    Value::string(current ? current->Name() : std::string())});
    // The same 0 that IdOf returns for the root node, and that Connections uses as the destination
    // of its children.
    d.add("RootNode", {Value::int64(0)});
    return docs;
}

doc::Record SceneWriter::Definitions()
{
    // Counts per record type, templates per template class, in first-seen order.
    std::vector<std::pair<std::string, int>> counts;
    // Runs parallel to `counts`: both get a new element at the same moment, so index i means the
    // same record type in each. One mesh and two shapes give "Geometry" a count of 3 and the
    // single template "FbxMesh".
    std::vector<std::pair<std::string, std::vector<const char *>>> templates;
    for (const Entry &e : mEntries) {
        auto c = std::find_if(counts.begin(), counts.end(), [&](auto &p) { return p.first == e.recordName; });
        if (c == counts.end()) {
            counts.emplace_back(e.recordName, 0);
            templates.emplace_back(e.recordName, std::vector<const char *>{});
            // Points at the element just added; the old iterator was the end and is no longer
            // valid after emplace_back.
            c = counts.end() - 1;
        }
        ++c->second;
        // Always finds an element, since the branch above adds the type to both lists.
        auto &t = std::find_if(templates.begin(), templates.end(), [&](auto &p) { return p.first == e.recordName; })->second;
        // Compares the text of the names, not the pointers, so each template is listed once per
        // record type.
        if (e.templateName && std::find_if(t.begin(), t.end(), [&](const char *n) { return std::string_view(n) == e.templateName; }) == t.end())
            t.push_back(e.templateName);
    }
    Record defs("Definitions");
    defs.add("Version", {Value::int32(100)});
    // Starts at 1 for the global settings, which are not among the entries: two models and one
    // mesh give a total of 4.
    int total = 1;
    for (auto &[name, n] : counts)
        total += n;
    defs.add("Count", {Value::int32(total)});
    Record &gs = defs.add("ObjectType", {Value::string("GlobalSettings")});
    gs.add("Count", {Value::int32(1)});
    for (std::size_t i = 0; i < counts.size(); ++i) {
        Record &type = defs.add("ObjectType", {Value::string(counts[i].first)});
        type.add("Count", {Value::int32(counts[i].second)});
        for (const char *tpl : templates[i].second) {
            Record &pt = type.add("PropertyTemplate", {Value::string(tpl)});
            // The lookup cannot throw, because Collect stored a template under each non-null
            // template name it put in an entry.
            pt.add(PropertiesBlock(mTemplates.at(tpl)));
        }
    }
    return defs;
}

doc::Record SceneWriter::Objects() const
{
    Record objects("Objects");
    objects.setBlock(true);
    // The writer passes itself along so that the object writers can ask it for ids, templates and
    // properties.
    for (const Entry &e : mEntries)
        objects.add(WriteObjectRecord(*this, *e.object, e.recordName, e.className, IdOf(e.object)));
    return objects;
}

doc::Record SceneWriter::Connections() const
{
    Record c("Connections");
    c.setBlock(true);
    // Writes the links into one destination: first the objects connected to it, then those
    // connected to its properties. Going by destination keeps each source list in its own order in
    // the file.
    auto emit = [&](const FbxObject &dst) {
        // Only a negative id stops here; the root node's 0 is a valid destination.
        const std::int64_t dstId = IdOf(&dst);
        if (dstId < 0)
            return;
        for (FbxObject *src : dst.SrcObjects()) {
            // As a source, both -1 (not written) and 0 (the root node) are skipped, so each "C"
            // record refers to a source that has a record in Objects.
            const std::int64_t srcId = IdOf(src);
            // Shapes hang under channels, nodes under parents, everything by its source list.
            if (srcId > 0)
                c.add("C", {Value::string("OO"), Value::int64(srcId), Value::int64(dstId)});
        }
        // "OP" links carry the property name as a fourth value, since the destination id alone
        // names only the object.
        for (FbxProperty p = dst.GetFirstProperty(); p.IsValid(); p = dst.GetNextProperty(p))
            for (int i = 0; i < p.GetSrcObjectCount(); ++i)
                if (const std::int64_t srcId = IdOf(p.GetSrcObject(i)); srcId > 0)
                    c.add("C", {Value::string("OP"), Value::int64(srcId), Value::int64(dstId), Value::string(p.GetName())});
    };
    // The root node is not among the entries, so it needs its own call; without it, top-level
    // nodes would have no parent in the file.
    emit(*mScene.GetRootNode());
    for (const Entry &e : mEntries)
        emit(*e.object);
    return c;
}

doc::Record SceneWriter::Takes() const
{
    Record takes("Takes");
    const FbxAnimStack *current = mScene.GetCurrentAnimationStack();
    // Empty when there is no current stack.
    takes.add("Current", {Value::string(current ? current->Name() : std::string())});
    for (int i = 0; i < mScene.GetSrcObjectCount<FbxAnimStack>(); ++i) {
        const FbxAnimStack *s = mScene.GetSrcObject<FbxAnimStack>(i);
        Record &t = takes.add("Take", {Value::string(s->Name())});
        std::string file = s->Name() + ".tak";
        // Only spaces are replaced: a stack named "Take 001" gives "Take_001.tak".
        std::replace(file.begin(), file.end(), ' ', '_');
        t.add("FileName", {Value::string(file)});
        const FbxTimeSpan local = s->GetLocalTimeSpan(), reference = s->GetReferenceTimeSpan();
        // Each span is one record with two values, start then stop, as the integers the time class
        // stores.
        t.add("LocalTime", {Value::int64(local.GetStart().Get()), Value::int64(local.GetStop().Get())});
        t.add("ReferenceTime", {Value::int64(reference.GetStart().Get()), Value::int64(reference.GetStop().Get())});
    }
    return takes;
}

} // namespace fbx::io
