// Builds a scene from a document's Definitions, Objects and Connections (7.x layout).
// Internal to the importer; the object readers of each family live in their own files.
#pragma once

#include "io/array_batch.hpp"
#include "util/worker_pool.hpp"

#include <fbx/document/document.hpp>
#include <fbx/io/fbx_importer.hpp>
#include <fbx/io/fbx_memory_budget.hpp>
#include <fbx/scene/fbx_anim.hpp>
#include <fbx/scene/fbx_camera.hpp>
#include <fbx/scene/fbx_light.hpp>
#include <fbx/scene/fbx_mesh.hpp>
#include <fbx/scene/fbx_node.hpp>
#include <fbx/scene/fbx_pose.hpp>
#include <fbx/scene/fbx_scene.hpp>
#include <fbx/scene/fbx_selection.hpp>
#include <fbx/scene/fbx_shape.hpp>
#include <fbx/scene/fbx_surface_material.hpp>
#include <fbx/scene/fbx_texture.hpp>

#include "io/node_forest.hpp"
#include "io/object_id_table.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fbx {

class FbxShape;
class FbxPropertyLayout;
struct FbxTakeInfo;

namespace io {

// What the reader learnt besides the scene: takes and the active stack.
struct SceneReadInfo
{
    std::string activeStackName;
    std::vector<std::string> warnings;
};

class SceneReader
{
public:
    // `threads` may decode arrays at once, the caller's included.
    SceneReader(const doc::Document &document, FbxScene &scene, SceneReadInfo &info, FbxMemoryBudget &budget,
                unsigned threads = 1);
    void Read();

    // Helpers shared by the object readers.
    void Warn(const doc::Record &at, const std::string &message);
    // Counts bytes about to be allocated for `at` against the import's budget; throws
    // FbxMemoryBudgetExceeded, before anything is allocated, when they do not fit.
    void TakeMemory(const doc::Record &at, std::uint64_t bytes);
    void ReadProperties(FbxObject &object, const doc::Record &record);
    // The record's array value 0 decoded into `out`; false (with a warning) when it is not one.
    template <class C> bool ReadArray(const doc::Record &owner, const char *childName, C &out);
    // The same, sized now and decoded when the batch runs; `then` runs there if it decoded (on
    // failure `out` is left empty), after `settle` and `check` ran on the decoding threads (see
    // ArrayBatch).
    // False when there is no such array.
    template <class C>
    bool ReadArray(const doc::Record &owner, const char *childName, C &out, ArrayBatch &batch,
                   std::function<void()> then = {}, std::function<void()> settle = {}, ArrayCheck check = {});
    // The child whose value 0 is an array; null when there is no such child, or (with a warning)
    // when its value 0 is no array.
    const doc::Record *ArrayRecord(const doc::Record &owner, const char *childName);
    // Decodes that array into storage sized to its decodedSize<T>(); false (with a warning) when
    // it does not decode.
    template <class T> bool DecodeArray(const doc::Record &arrayRecord, std::span<T> out);
    FbxObject *Find(std::int64_t id) const;
    // Threads that may decode arrays during the read, and the inflater of each (slot 0 is the
    // caller's).
    util::WorkerPool &Workers() { return mWorkers; }
    doc::Inflater &ArrayInflater(unsigned slot) { return mInflaters[slot]; }

    // Sparse shape offsets waiting for their base geometry.
    struct PendingShape
    {
        FbxShape *shape;
        std::vector<double> offsets;
        const doc::Record *record;
    };
    std::vector<PendingShape> &PendingShapes() { return mPendingShapes; }

    // Shapes stored inside a geometry keep their weight, and its animation, in a geometry
    // property named after the shape; the scene holds it on the channel instead.
    void AddInlineChannel(const FbxMesh &mesh, const std::string &name, FbxBlendShapeChannel &channel);
    // The property a file's property connection really means.
    FbxProperty ConnectionTarget(FbxObject &object, std::string_view fileName) const;

private:
    void WarnMissingSections();
    // The named array child with `out` sized for it; null when there is none.
    template <class C> const doc::Record *SizeArray(const doc::Record &owner, const char *childName, C &out);
    void ReadTemplates();
    void ReadGlobalSettings();
    void ReadSceneInfo();
    void ReadObjects();
    FbxObject *CreateObject(const doc::Record &record, std::string_view name, std::string_view subclass);
    void ApplyTemplate(FbxObject &object, std::string_view objectType);
    void ReadConnections();
    void Connect(const doc::Record &c);
    void Finish();
    void ReadActiveStack();

    const doc::Document &mDoc;
    FbxScene &mScene;
    SceneReadInfo &mInfo;
    FbxMemoryBudget &mBudget;
    ObjectIdTable mObjects;
    // Template properties by object type ("Model") and template class ("FbxNode").
    struct Template
    {
        std::string_view objectType;
        std::string_view className;
        const doc::Record *properties;
    };
    std::vector<Template> mTemplates;
    // Properties of the first object of each class once its template applied: later objects of
    // that class share them instead of reading the template again.
    struct Prototype
    {
        const FbxClassId *classId;
        std::string_view objectType;
        std::size_t classPropertyCount;
        std::shared_ptr<const FbxPropertyLayout> layout; // with values
    };
    std::vector<Prototype> mPrototypes;
    std::vector<std::pair<FbxObject *, const doc::Record *>> mDeferred; // read after connections
    std::vector<PendingShape> mPendingShapes;
    std::map<std::pair<const FbxMesh *, std::string>, FbxBlendShapeChannel *> mInlineChannels;
    NodeForest mNodeForest;
    // The scene's nodes before the file's: their pivots are read at the end, the file's as each
    // node's properties are read, while they are in cache.
    int mNodesBeforeRead = 0;
    util::WorkerPool mWorkers;
    std::unique_ptr<doc::Inflater[]> mInflaters; // one per thread for every array of the file
};

// Takes (one per animation stack, in object order) and the stack the file makes active: the
// document's active-stack property, else the "Takes" section's current take, else the first.
std::vector<FbxTakeInfo> ReadTakeInfos(const doc::Document &document);
std::string ActiveStackName(const doc::Document &document, const std::vector<FbxTakeInfo> &takes);

// Per-family object readers (record -> typed object contents).
void ReadMesh(SceneReader &reader, FbxMesh &mesh, const doc::Record &record);
void ReadShape(SceneReader &reader, FbxShape &shape, const doc::Record &record);
void ResolveShapes(SceneReader &reader);
void ReadSkin(SceneReader &reader, FbxSkin &skin, const doc::Record &record);
void ReadCluster(SceneReader &reader, FbxCluster &cluster, const doc::Record &record);
void ReadBlendShapeChannel(SceneReader &reader, FbxBlendShapeChannel &channel, const doc::Record &record);
void ReadPose(SceneReader &reader, FbxPose &pose, const doc::Record &record);
void ReadAnimCurve(SceneReader &reader, FbxAnimCurve &curve, const doc::Record &record);
void ReadMaterial(SceneReader &reader, FbxSurfaceMaterial &material, const doc::Record &record);
void ReadFileTexture(SceneReader &reader, FbxFileTexture &texture, const doc::Record &record);
void ReadLayeredTexture(SceneReader &reader, FbxLayeredTexture &texture, const doc::Record &record);
void ReadVideo(SceneReader &reader, FbxVideo &video, const doc::Record &record);
void ReadSelectionNode(SceneReader &reader, FbxSelectionNode &node, const doc::Record &record);
// Inline "Shape" records of files older than 7.2, as a blend shape with one channel per shape.
void ReadInlineShapes(SceneReader &reader, FbxMesh &mesh, const doc::Record &record);

// The name a property has in the scene for a name the file uses (files before 7.3 call a
// light's cone angles "HotSpot" and "Cone angle").
std::string_view PropertyNameInScene(const FbxObject &owner, std::string_view fileName);

template <class T> bool SceneReader::DecodeArray(const doc::Record &arrayRecord, std::span<T> out)
{
    if (auto s = arrayRecord.valueAt(0)->decodeInto(out, ArrayInflater(0)); !s) {
        Warn(arrayRecord, s.error().text());
        return false;
    }
    return true;
}

template <class C> const doc::Record *SceneReader::SizeArray(const doc::Record &owner, const char *childName, C &out)
{
    out.clear();
    const doc::Record *r = ArrayRecord(owner, childName);
    // Sized first and decoded in place: buffers that skip the zero fill never get one.
    if (r) {
        using T = typename C::value_type;
        TakeMemory(*r, std::uint64_t{r->valueAt(0)->decodedSize<T>()} * sizeof(T));
        out.resize(r->valueAt(0)->decodedSize<T>());
    }
    return r;
}

template <class C> bool SceneReader::ReadArray(const doc::Record &owner, const char *childName, C &out)
{
    const doc::Record *r = SizeArray(owner, childName, out);
    if (!r)
        return false;
    if (!DecodeArray(*r, std::span(out.data(), out.size()))) {
        out.clear();
        return false;
    }
    return true;
}

template <class C>
bool SceneReader::ReadArray(const doc::Record &owner, const char *childName, C &out, ArrayBatch &batch,
                            std::function<void()> then, std::function<void()> settle, ArrayCheck check)
{
    const doc::Record *r = SizeArray(owner, childName, out);
    if (!r)
        return false;
    batch.Add(
        *r, std::span(out.data(), out.size()),
        [&out, then = std::move(then)](bool ok) {
            if (!ok)
                out.clear();
            else if (then)
                then();
        },
        std::move(settle), std::move(check));
    return true;
}

} // namespace io
} // namespace fbx
