/*
 * Builds a scene from a parsed document, objects first and the links between them second. Read
 * fixes the order: templates are collected before objects start from them, and the objects enter
 * the id table mObjects before connections look up their ends. ReadObjects creates each object by
 * record kind, applies its template, lays its own properties over that and passes the record to a
 * reader for its class. Poses and selection nodes name other objects by id, so they wait in
 * mDeferred until Finish. Malformed records are mostly reported through Warn and skipped, and
 * reading goes on.
 */
#include "io/scene_reader.hpp"
#include "io/object_access.hpp"

#include <fbx/document/object_name.hpp>
#include <fbx/scene/fbx_document_info.hpp>
#include <fbx/scene/fbx_global_settings.hpp>
#include <fbx/scene/fbx_property_layout.hpp>

#include <algorithm>
#include <strings.h>

namespace fbx::io {

namespace {

// Gives, for example, offset 120 (record "Model"), or just the record part when the record has no
// offset.
std::string where(const doc::Record &r)
{
    std::string s = "record \"" + std::string(r.name()) + "\"";
    if (r.offset() != doc::kNoOffset)
        s = "offset " + std::to_string(r.offset()) + " (" + s + ")";
    return s;
}

// A missing value and one that is not a string both give an empty view, so callers cannot tell
// them from an empty string.
std::string_view stringValue(const doc::Record &r, std::size_t index)
{
    const doc::Value *v = r.valueAt(index);
    if (!v)
        return {};
    return v->asString().value_or(std::string_view());
}

// Views need not end in a null character, so the sizes are compared first and then bound
// strncasecmp.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether an object-to-object link between these classes means anything. Objects of classes
// this reader does not type (plain objects, collections) may link anywhere.
bool plausibleLink(const FbxObject &src, const FbxObject &dst)
{
    auto is = [](const FbxObject &o, const FbxClassId &c) { return o.GetClassId().Is(c); };
    auto dstIsOneOf = [&](std::initializer_list<const FbxClassId *> classes) {
        for (const FbxClassId *c : classes)
            if (is(dst, *c))
                return true;
        return false;
    };
    // Comparing addresses matches only objects of exactly the base class, not those derived from
    // it. Animation stacks and layers are collections too, but are held to the rules below.
    if (&dst.GetClassId() == &FbxObject::ClassId || &src.GetClassId() == &FbxObject::ClassId ||
        (is(dst, FbxCollection::ClassId) && !is(dst, FbxAnimStack::ClassId) && !is(dst, FbxAnimLayer::ClassId)))
        return true;
    // The first class that matches the source decides, so a derived class has to be tested before
    // its base.
    if (is(src, FbxNode::ClassId))
        return dstIsOneOf({&FbxNode::ClassId, &FbxCluster::ClassId, &FbxSelectionNode::ClassId});
    // A shape is also a node attribute, so it must come first; the next rule would otherwise allow
    // it under nodes only.
    if (is(src, FbxShape::ClassId))
        return dstIsOneOf({&FbxBlendShapeChannel::ClassId});
    if (is(src, FbxNodeAttribute::ClassId))
        return dstIsOneOf({&FbxNode::ClassId});
    if (is(src, FbxSurfaceMaterial::ClassId))
        return dstIsOneOf({&FbxNode::ClassId});
    if (is(src, FbxTexture::ClassId))
        return dstIsOneOf({&FbxSurfaceMaterial::ClassId, &FbxLayeredTexture::ClassId});
    if (is(src, FbxVideo::ClassId))
        return dstIsOneOf({&FbxTexture::ClassId});
    if (is(src, FbxDeformer::ClassId))
        return dstIsOneOf({&FbxGeometry::ClassId});
    if (is(src, FbxCluster::ClassId))
        return dstIsOneOf({&FbxSkin::ClassId});
    if (is(src, FbxBlendShapeChannel::ClassId))
        return dstIsOneOf({&FbxBlendShape::ClassId});
    if (is(src, FbxAnimLayer::ClassId))
        return dstIsOneOf({&FbxAnimStack::ClassId});
    if (is(src, FbxAnimCurveNode::ClassId))
        return dstIsOneOf({&FbxAnimLayer::ClassId});
    if (is(src, FbxAnimCurve::ClassId))
        return dstIsOneOf({&FbxAnimCurveNode::ClassId});
    if (is(src, FbxSelectionNode::ClassId))
        return dstIsOneOf({&FbxSelectionSet::ClassId});
    // A source class without a rule above may link to anything.
    return true;
}

// What an object with its class's properties takes, roughly, before its arrays.
constexpr std::uint64_t kObjectBytes = 1024;

// How many records ahead the id table's slots for their ids are prefetched: enough to cover a
// memory access with the work of the records between. The records' values, read to find those
// ids, are prefetched as far again ahead.
constexpr std::size_t kIdLookAhead = 8;

// Serves the prefetches only. 0 stands for "no id" and is harmless there, because ReadObjects
// never inserts an object under 0.
std::int64_t idAt(const doc::Record &r, std::size_t index)
{
    const doc::Value *v = r.valueAt(index);
    return v ? v->asInt().value_or(0) : 0;
}

} // namespace

// There is one inflater per worker. Its count is read from mWorkers, so mWorkers must be declared
// before mInflaters in the class: members are initialised in declaration order.
SceneReader::SceneReader(const doc::Document &document, FbxScene &scene, SceneReadInfo &info, FbxMemoryBudget &budget,
                         unsigned threads)
    : mDoc(document), mScene(scene), mInfo(info), mBudget(budget), mWorkers(threads),
      mInflaters(std::make_unique<doc::Inflater[]>(mWorkers.Size()))
{
}

void SceneReader::Warn(const doc::Record &at, const std::string &message)
{
    mInfo.warnings.push_back(where(at) + ": " + message);
}

// The place is passed as a callable, so its text is built only if the budget asks for it, not on
// each charge.
void SceneReader::TakeMemory(const doc::Record &at, std::uint64_t bytes)
{
    mBudget.Take(bytes, [&] { return where(at); });
}

// A result that is not null has an array as its first value, so callers need not check again. An
// absent child gives null silently, since arrays may be optional; one of the wrong kind also gets
// a warning.
const doc::Record *SceneReader::ArrayRecord(const doc::Record &owner, const char *childName)
{
    const doc::Record *r = owner.child(childName);
    if (!r)
        return nullptr;
    const doc::Value *v = r->valueAt(0);
    if (!v || !v->isArray()) {
        Warn(*r, std::string("\"") + childName + "\" is not an array; ignored");
        return nullptr;
    }
    return r;
}

FbxObject *SceneReader::Find(std::int64_t id) const { return mObjects.Find(id); }

// Steps that find no section of their own return without effect, so a partial file still yields
// what it holds.
void SceneReader::Read()
{
    WarnMissingSections();
    ReadTemplates();
    ReadGlobalSettings();
    ReadSceneInfo();
    ReadObjects();
    ReadConnections();
    Finish();
    ReadActiveStack();
}

void SceneReader::WarnMissingSections()
{
    for (const char *name : {"Objects", "Connections"})
        if (!mDoc.section(name))
            mInfo.warnings.push_back(std::string("the file has no \"") + name +
                                     "\" section, which every writer writes: it may be cut short");
}

// Only collects pointers; ApplyTemplate reads the properties when an object first needs them. The
// entries point into the document, which must therefore outlive this reader's use of them.
void SceneReader::ReadTemplates()
{
    const doc::Record *defs = mDoc.section("Definitions");
    if (!defs)
        return;
    for (const doc::Record &type : defs->childrenNamed("ObjectType"))
        for (const doc::Record &tpl : type.childrenNamed("PropertyTemplate"))
            if (const doc::Record *props = tpl.child("Properties70"))
                mTemplates.push_back({stringValue(type, 0), stringValue(tpl, 0), props});
}

// The first object of a class and object type reads the template record. Its properties are then
// captured as a shared layout, which later objects of the same kind take over without parsing
// again. This must run before the object's own properties are read, or those values would end up
// in the layout and spread to its siblings. Without a matching template the object stays as its
// class made it.
void SceneReader::ApplyTemplate(FbxObject &object, std::string_view objectType)
{
    // Counted before the template adds any properties, so it describes the class alone.
    const auto classCount = static_cast<std::size_t>(object.GetPropertyCount());
    for (const Prototype &p : mPrototypes)
        if (p.classId == &object.GetClassId() && p.objectType == objectType) {
            // The layout was built on a different number of class properties and does not fit this
            // object, which reads the template record itself below.
            if (classCount != p.classPropertyCount)
                break;
            FbxObjectAccess::Share(object, p.layout);
            return;
        }
    // The template of the object's own class, else of the nearest base class.
    for (const FbxClassId *c = &object.GetClassId(); c; c = c->GetParent())
        for (const Template &t : mTemplates)
            if (t.objectType == objectType && t.className == c->GetName()) {
                ReadProperties(object, *t.properties);
                // Objects of the class read the template's values until the file gives their own.
                Prototype proto{&object.GetClassId(), objectType, classCount,
                                std::make_shared<const FbxPropertyLayout>(
                                    FbxObjectAccess::Properties(object), FbxPropertyLayout::EValues::eNamesAndValues)};
                // The first object moves to the shared layout too, so it stands on the same
                // footing as those that follow.
                FbxObjectAccess::Share(object, proto.layout);
                mPrototypes.push_back(std::move(proto));
                return;
            }
}

void SceneReader::ReadGlobalSettings()
{
    const doc::Record *gs = mDoc.section("GlobalSettings");
    if (!gs)
        return;
    if (const doc::Record *props = gs->child("Properties70"))
        ReadProperties(mScene.GetGlobalSettings(), *props);
}

// Without a SceneInfo record no document info is created and the scene keeps what it had.
void SceneReader::ReadSceneInfo()
{
    const doc::Record *header = mDoc.section("FBXHeaderExtension");
    const doc::Record *info = header ? header->child("SceneInfo") : nullptr;
    if (!info)
        return;
    auto *docInfo = FbxDocumentInfo::Create(&mScene, std::string(doc::splitObjectName(stringValue(*info, 0)).name).c_str());
    if (const doc::Record *props = info->child("Properties70"))
        ReadProperties(*docInfo, *props);
    // Read after the properties. Once this record exists, all six fields are assigned, and an
    // entry missing from it makes its field empty.
    if (const doc::Record *meta = info->child("MetaData")) {
        auto text = [&](const char *name) {
            const doc::Record *r = meta->child(name);
            return r ? FbxString(std::string(stringValue(*r, 0))) : FbxString();
        };
        docInfo->mTitle = text("Title");
        docInfo->mSubject = text("Subject");
        docInfo->mAuthor = text("Author");
        docInfo->mKeywords = text("Keywords");
        docInfo->mRevision = text("Revision");
        docInfo->mComment = text("Comment");
    }
    mScene.SetSceneInfo(docInfo);
}

namespace {

// The subclass text and the TypeFlags child are alternatives: either is enough for the common
// kinds. The order of the tests matters when they disagree: subclass "Null" with TypeFlags
// "Skeleton" makes a skeleton. What matches nothing becomes a plain node attribute, so its links
// still resolve.
FbxObject *createAttribute(FbxScene &scene, const doc::Record &record, const char *n, std::string_view subclass)
{
    const doc::Record *flags = record.child("TypeFlags");
    const std::string_view typeFlags = flags ? stringValue(*flags, 0) : std::string_view();
    if (subclass == "LimbNode" || subclass == "Limb" || subclass == "Root" || typeFlags == "Skeleton") {
        auto *s = FbxSkeleton::Create(&scene, n);
        // A skeleton known only by its TypeFlags has no telling subclass and becomes a limb node.
        s->SetSkeletonType(subclass == "Root" ? FbxSkeleton::eRoot
                           : subclass == "Limb" ? FbxSkeleton::eLimb
                                                : FbxSkeleton::eLimbNode);
        return s;
    }
    if (subclass == "Null" || typeFlags == "Null")
        return FbxNull::Create(&scene, n);
    if (subclass == "Camera" || typeFlags == "Camera")
        return FbxCamera::Create(&scene, n);
    if (subclass == "Light" || typeFlags == "Light")
        return FbxLight::Create(&scene, n);
    if (subclass == "IKEffector" || subclass == "FKEffector" || subclass == "Marker" || typeFlags == "Marker") {
        auto *m = FbxMarker::Create(&scene, n);
        // "Marker", by subclass or by TypeFlags, falls to the standard type.
        m->SetType(subclass == "IKEffector" ? FbxMarker::eEffectorIK
                   : subclass == "FKEffector" ? FbxMarker::eEffectorFK
                                              : FbxMarker::eStandard);
        return m;
    }
    if (subclass == "OpticalReference")
        return FbxOpticalReference::Create(&scene, n);
    return FbxNodeAttribute::Create(&scene, n);
}

// The case of the model name is ignored, so "Phong" and "phong" give the same class. Another
// model, or none, gives the base material class.
FbxObject *createMaterial(FbxScene &scene, const doc::Record &record, const char *n)
{
    const doc::Record *model = record.child("ShadingModel");
    const std::string_view shading = model ? stringValue(*model, 0) : std::string_view();
    if (equalsNoCase(shading, "phong"))
        return FbxSurfacePhong::Create(&scene, n);
    if (equalsNoCase(shading, "lambert"))
        return FbxSurfaceLambert::Create(&scene, n);
    return FbxSurfaceMaterial::Create(&scene, n);
}

// An unknown subclass still gets an object of the base class, so connections that name its id find
// it.
FbxObject *createDeformer(FbxScene &scene, const char *n, std::string_view subclass)
{
    if (subclass == "Skin")
        return FbxSkin::Create(&scene, n);
    if (subclass == "Cluster")
        return FbxCluster::Create(&scene, n);
    if (subclass == "BlendShape")
        return FbxBlendShape::Create(&scene, n);
    if (subclass == "BlendShapeChannel")
        return FbxBlendShapeChannel::Create(&scene, n);
    return FbxDeformer::Create(&scene, n);
}

// Record kinds whose class does not depend on their content.
using Maker = FbxObject *(*)(FbxScene &, const char *);
// Gives each class's Create one common signature, so that the table below can hold plain function
// pointers.
template <class T> FbxObject *make(FbxScene &scene, const char *n) { return T::Create(&scene, n); }
// Searched in order by CreateObject before any kind that needs the subclass or the record's
// children.
constexpr std::pair<std::string_view, Maker> kPlainKinds[] = {
    {"Model", make<FbxNode>},
    {"Texture", make<FbxFileTexture>},
    {"LayeredTexture", make<FbxLayeredTexture>},
    {"Video", make<FbxVideo>},
    {"Pose", make<FbxPose>},
    {"AnimationStack", make<FbxAnimStack>},
    {"AnimationLayer", make<FbxAnimLayer>},
    {"AnimationCurveNode", make<FbxAnimCurveNode>},
    {"AnimationCurve", make<FbxAnimCurve>},
    {"SelectionNode", make<FbxSelectionNode>},
    {"CollectionExclusive", make<FbxCollection>},
};

} // namespace

// Makes an object for any record kind, and sets neither id nor properties; ReadObjects does that
// next.
FbxObject *SceneReader::CreateObject(const doc::Record &record, std::string_view name, std::string_view subclass)
{
    // Create takes a C string, and the view may not end in a null character.
    const std::string bare(name);
    const char *n = bare.c_str();
    const std::string_view kind = record.name();
    for (const auto &[k, maker] : kPlainKinds)
        if (k == kind)
            return maker(mScene, n);
    if (kind == "NodeAttribute")
        return createAttribute(mScene, record, n, subclass);
    if (kind == "Geometry") {
        if (subclass == "Mesh")
            return FbxMesh::Create(&mScene, n);
        if (subclass == "Shape")
            return FbxShape::Create(&mScene, n);
        return FbxGeometry::Create(&mScene, n);
    }
    if (kind == "Material")
        return createMaterial(mScene, record, n);
    if (kind == "Deformer")
        return createDeformer(mScene, n, subclass);
    // The cast gives both branches a common pointer type, which the conditional operator needs.
    if (kind == "Collection")
        return subclass == "SelectionSet" ? static_cast<FbxObject *>(FbxSelectionSet::Create(&mScene, n))
                                          : FbxCollection::Create(&mScene, n);
    // Kept as plain objects so their connections still resolve.
    return FbxObject::Create(&mScene, n);
}

void SceneReader::ReadObjects()
{
    // Taken before any object is created, and before the early return, because Finish uses it in
    // either case.
    mNodesBeforeRead = mScene.GetNodeCount();
    const doc::Record *objects = mDoc.section("Objects");
    if (!objects)
        return;
    const doc::Record::Children &records = objects->children();
    // No more ids than records can be inserted, so the table need not grow inside the loop.
    mObjects.Reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // With a look-ahead of 8, step 10 prefetches the values of record 26 and the id slot of
        // record 18. Reading the id of record 18 is cheap by then, as its values were prefetched
        // at step 2.
        if (i + 2 * kIdLookAhead < records.size())
            __builtin_prefetch(records[i + 2 * kIdLookAhead].values().data());
        if (i + kIdLookAhead < records.size())
            __builtin_prefetch(mObjects.HomeAddress(idAt(records[i + kIdLookAhead], 0)));
        const doc::Record &record = records[i];
        const doc::Value *idValue = record.valueAt(0);
        const auto id = idValue ? idValue->asInt() : std::nullopt;
        if (!id) {
            Warn(record, "object without a numeric id; skipped");
            continue;
        }
        // 0 is kept for the scene root, which connections address by that id. When an id repeats,
        // the first object keeps it, so links already meant for it do not move to another.
        if (*id == 0 || mObjects.Contains(*id)) {
            Warn(record, "object id " + std::to_string(*id) + (*id == 0 ? " is the scene root's" : " used twice") +
                             "; skipped");
            continue;
        }
        const auto [name, className] = doc::splitObjectName(stringValue(record, 1));
        // Charged before the object is created, so the budget is asked before the memory is used.
        TakeMemory(record, kObjectBytes);
        FbxObject *object = CreateObject(record, name, stringValue(record, 2));
        object->SetUniqueID(static_cast<FbxUInt64>(*id));
        mObjects.Insert(*id, object);
        // The template goes first so that the object's own values can replace it. A name without a
        // class part falls back on the record kind, such as "Model", to find its template.
        ApplyTemplate(*object, className.empty() ? record.name() : className);
        if (const doc::Record *props = record.child("Properties70"))
            ReadProperties(*object, *props);

        // Connections and the rest of the read change no node's transform properties.
        if (auto *node = object->As<FbxNode>())
            node->UpdatePivotsAndLimitsFromProperties();
        else if (auto *mesh = object->As<FbxMesh>())
            ReadMesh(*this, *mesh, record);
        else if (auto *shape = object->As<FbxShape>())
            ReadShape(*this, *shape, record);
        else if (auto *skin = object->As<FbxSkin>())
            ReadSkin(*this, *skin, record);
        else if (auto *cluster = object->As<FbxCluster>())
            ReadCluster(*this, *cluster, record);
        else if (auto *channel = object->As<FbxBlendShapeChannel>())
            ReadBlendShapeChannel(*this, *channel, record);
        else if (auto *curve = object->As<FbxAnimCurve>())
            ReadAnimCurve(*this, *curve, record);
        else if (auto *material = object->As<FbxSurfaceMaterial>())
            ReadMaterial(*this, *material, record);
        else if (auto *file = object->As<FbxFileTexture>())
            ReadFileTexture(*this, *file, record);
        else if (auto *layered = object->As<FbxLayeredTexture>())
            ReadLayeredTexture(*this, *layered, record);
        else if (auto *video = object->As<FbxVideo>())
            ReadVideo(*this, *video, record);
        else if (object->Is<FbxPose>() || object->Is<FbxSelectionNode>())
            mDeferred.emplace_back(object, &record); // they name other objects by id
    }
}

// The first channel registered under a mesh and name stays; a second one with the same pair is
// dropped. Registration has to happen before ReadConnections, where ConnectionTarget looks the
// names up.
void SceneReader::AddInlineChannel(const FbxMesh &mesh, const std::string &name, FbxBlendShapeChannel &channel)
{
    mInlineChannels.emplace(std::pair(&mesh, name), &channel);
}

// A connection may name a mesh property that is really an inline blend shape channel; it is then
// led to that channel's DeformPercent. Other names are translated just as ReadProperties does.
FbxProperty SceneReader::ConnectionTarget(FbxObject &object, std::string_view fileName) const
{
    // Testing for an empty map first spares files without inline channels the string built for the
    // lookup.
    if (const auto *mesh = object.As<FbxMesh>(); mesh && !mInlineChannels.empty()) {
        auto it = mInlineChannels.find(std::pair(mesh, std::string(fileName)));
        if (it != mInlineChannels.end())
            return it->second->FindProperty("DeformPercent");
    }
    return object.FindProperty(PropertyNameInScene(object, fileName));
}

// Prefetches in three stages, each relying on the one before. At step 0 these are the values of
// record 16, the id slots of record 8 and the objects named by record 4.
void SceneReader::ReadConnections()
{
    const doc::Record *connections = mDoc.section("Connections");
    if (!connections)
        return;
    const doc::Record::Children &records = connections->children();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i + 2 * kIdLookAhead < records.size())
            __builtin_prefetch(records[i + 2 * kIdLookAhead].values().data());
        if (i + kIdLookAhead < records.size()) {
            const doc::Record &ahead = records[i + kIdLookAhead];
            __builtin_prefetch(mObjects.HomeAddress(idAt(ahead, 1)));
            // Index 2 is the destination for "OO" and "OP". If it holds a property name instead,
            // idAt gives 0 and the prefetch is merely wasted.
            __builtin_prefetch(mObjects.HomeAddress(idAt(ahead, 2)));
        }
        // Half as far ahead their slots are in cache: the objects they name are next.
        if (i + kIdLookAhead / 2 < records.size()) {
            const doc::Record &ahead = records[i + kIdLookAhead / 2];
            for (std::size_t v : {1, 2})
                if (const FbxObject *o = mObjects.Find(idAt(ahead, v))) {
                    __builtin_prefetch(o);
                    // One prefetch brings in one cache line; this one reaches the object's bytes
                    // 64 further on.
                    __builtin_prefetch(reinterpret_cast<const char *>(o) + 64);
                }
        }
        if (records[i].name() == "C")
            Connect(records[i]);
    }
}

// Checks a link from the general to the particular: ids present, objects known, kind read, and
// then the rules for the classes at both ends. A link that fails is dropped with a warning and
// leaves the scene unchanged.
void SceneReader::Connect(const doc::Record &c)
{
    const std::string_view kind = stringValue(c, 0);
    const doc::Value *srcValue = c.valueAt(1);
    // In these kinds the source property's name takes index 2 and moves the destination id to 3.
    const doc::Value *dstValue = c.valueAt(kind == "PO" || kind == "PP" ? 3 : 2);
    const auto srcId = srcValue ? srcValue->asInt() : std::nullopt;
    const auto dstId = dstValue ? dstValue->asInt() : std::nullopt;
    if (!srcId || !dstId) {
        Warn(c, "connection without two object ids; ignored");
        return;
    }
    const std::int64_t srcKey = *srcId, dstKey = *dstId;
    FbxObject *src = Find(srcKey);
    // A null destination stands for the scene here, so the next test looks at dstKey to tell that
    // from an unknown id.
    FbxObject *dst = dstKey == 0 ? nullptr : Find(dstKey);
    if (!src || (dstKey != 0 && !dst)) {
        Warn(c, "connection to unknown object " + std::to_string(src ? dstKey : srcKey) + "; ignored");
        return;
    }
    if (kind == "OP") {
        const std::string_view propName = stringValue(c, 3);
        // The scene root has no property to offer here, so an "OP" link to id 0 ends in the
        // warning below.
        FbxProperty p = dst ? ConnectionTarget(*dst, propName) : FbxProperty();
        if (!p.IsValid()) {
            Warn(c, "connection to missing property \"" + std::string(propName) + "\"; ignored");
            return;
        }
        p.ConnectSrcObject(src);
        return;
    }
    if (kind != "OO") {
        Warn(c, "connection kind \"" + std::string(kind) + "\" is not read; ignored");
        return;
    }
    if (!dst) {
        // Id 0 is the scene: top-level nodes hang under the root node.
        // A node already under another node keeps that parent.
        if (auto *node = src->As<FbxNode>(); node && node != mScene.GetRootNode() && !node->GetParent())
            mScene.GetRootNode()->AddChild(node);
        return;
    }
    // A link to the root gives way to a real parent whichever comes first. If "child to 0" is read
    // first, the child is moved here; if it is read second, the branch above leaves the child
    // where it is.
    if (auto *node = src->As<FbxNode>(); node && dst->Is<FbxNode>()) {
        if (node->GetParent() && node->GetParent() != mScene.GetRootNode()) {
            Warn(c, "node \"" + node->Name() + "\" already has a parent; second parent ignored");
            return;
        }
        auto *parent = static_cast<FbxNode *>(dst);
        // Join reports whether the link keeps the nodes free of loops. With A already under B, a
        // record putting B under A is refused here.
        if (parent == node || !mNodeForest.Join(parent, node)) {
            Warn(c, "node \"" + node->Name() + "\" cannot be its own ancestor; link ignored");
            return;
        }
        // The forest has ruled out a loop: no walk up the new parent's ancestors.
        if (node->GetParent())
            node->GetParent()->RemoveChild(node);
        parent->ConnectSrcObject(node);
        return;
    }
    // A shape going anywhere but to a channel falls through to the general check.
    if (auto *shape = src->As<FbxShape>()) {
        if (auto *channel = dst->As<FbxBlendShapeChannel>()) {
            channel->AddTargetShape(shape);
            return;
        }
    }
    // A texture linked straight to a node, for instance, stops here: textures belong to materials
    // or layered textures.
    if (!plausibleLink(*src, *dst)) {
        Warn(c, std::string(src->GetClassId().GetName()) + " \"" + src->Name() + "\" cannot belong to " +
                    dst->GetClassId().GetName() + " \"" + dst->Name() + "\"; link ignored");
        return;
    }
    dst->ConnectSrcObject(src);
}

// Runs once all objects and connections are in place, so deferred records may name objects that
// came later in the file.
void SceneReader::Finish()
{
    for (auto &[object, record] : mDeferred) {
        if (auto *pose = object->As<FbxPose>())
            ReadPose(*this, *pose, *record);
        else if (auto *sel = object->As<FbxSelectionNode>())
            ReadSelectionNode(*this, *sel, *record);
    }
    ResolveShapes(*this);
    // Nodes read from the file had this update in ReadObjects, so only the earlier ones are left.
    // They are taken to be the first mNodesBeforeRead nodes of the scene, so reading must not
    // reorder them.
    for (int i = 0; i < mNodesBeforeRead; ++i)
        mScene.GetNode(i)->UpdatePivotsAndLimitsFromProperties();
}

// Needs the stacks from ReadObjects. The first stack with the active name is made current; if none
// has it, the scene's current stack is untouched, though the name is still reported in mInfo.
void SceneReader::ReadActiveStack()
{
    mInfo.activeStackName = ActiveStackName(mDoc, ReadTakeInfos(mDoc));
    for (int i = 0; i < mScene.GetSrcObjectCount<FbxAnimStack>(); ++i)
        if (mScene.GetSrcObject<FbxAnimStack>(i)->Name() == mInfo.activeStackName) {
            mScene.SetCurrentAnimationStack(mScene.GetSrcObject<FbxAnimStack>(i));
            break;
        }
}

} // namespace fbx::io
