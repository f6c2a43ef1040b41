// Blend shapes: each morph map of a mesh becomes a shape on one blend-shape channel, weighted
// by the morph deformer that applies the map.
#include "fbx_saver.hpp"
#include "mesh_map_visitor.hpp"

#include <zrsdk/global_cache.hpp>
#include <zrsdk/id4.hpp>

#include <string>
#include <unordered_map>

using namespace fbx;

namespace {

// Turns the morph maps of a mesh into an FBX blend shape. CreateBlendShapes runs CollectShapes
// twice, for relative and then absolute maps, into one table keyed by map name. It then goes
// through the morph deformers linked to the mesh and joins them to the shapes by that name. Each
// shape in the table becomes a channel, and a channel with a deformer is entered in animTargets
// for the animation stage. The by-name readers at the end supply channel values both here and to
// the animation stage.
struct ShapeEntry {
    FbxShape *shape = nullptr;
    HostItem deformer = nullptr;
};

// One shape per map of the accessor's type: every point at its base position, moved by the
// map where it has a value (an offset for relative maps, a position for absolute ones).
void CollectShapes(FbxScene *fbxScene, FbxLogMsg &log, CZrUser_MeshMap &maps, CZrUser_Point &points, int32_t count,
                   const char *type, bool absolute, double lengthFactor,
                   std::unordered_map<std::string, ShapeEntry> &shapes)
{
    // Both passes share this accessor, so the filter is set before the visitor collects; nothing
    // after this checks a map's type.
    if (ZR_FAILED(maps.FilterByType(StringToID4(type))))
        return;
    MeshMapVisitor visitor(&maps);
    visitor.Collect(false);
    for (const MeshMapEntry &map : visitor.maps) {
        FbxShape *shape = FbxShape::Create(fbxScene, map.name.c_str());
        log.LogDetail("   Shape:%s", map.name.c_str());
        shape->InitControlPoints(count);
        FbxVector4 *controlPoints = shape->GetControlPoints();
        int32_t moved = 0;
        for (int32_t i = 0; i < count; ++i) {
            float p[3] = {0.0f, 0.0f, 0.0f}, d[3] = {0.0f, 0.0f, 0.0f};
            if (ZR_FAILED(points.SelectByIndex(i)) || ZR_FAILED(points.Pos(p)))
                continue;
            // Just ZR_OK counts as a value; with another result the point keeps its base position.
            // For a base of 1.0 and a map value of 0.25, a relative map gives 1.25 and an absolute
            // one 0.25, which a lengthFactor of 100 makes 125 and 25.
            if (points.MapValue(map.id, d) == ZR_OK) {
                for (int c = 0; c < 3; ++c)
                    p[c] = absolute ? d[c] : p[c] + d[c];
                ++moved;
            }
            controlPoints[i] = FbxVector4(p[0] * lengthFactor, p[1] * lengthFactor, p[2] * lengthFactor, 0.0);
        }
        log.LogDetail("      has %d of %d points", moved, count);
        // The name is the key because a deformer refers to its map by name. A later map of the
        // same name replaces the entry; the deformer is filled in by CreateBlendShapes.
        shapes[map.name] = {shape, nullptr};
    }
}

} // namespace

ZrResult FbxSaver::CreateBlendShapes(FbxMesh *geometry, const CZrUser_Item &meshItem, const CZrUser_Mesh &mesh)
{
    std::unordered_map<std::string, ShapeEntry> shapes;
    CZrUser_MeshMap maps(mesh);
    if (maps.IsSet()) {
        CZrUser_Point points(mesh);
        const int32_t count = std::max(mesh.NPoints(), 0);
        if (points.IsSet()) {
            CollectShapes(fbxScene, log, maps, points, count, "MORF", false, lengthFactor, shapes);
            CollectShapes(fbxScene, log, maps, points, count, "SPOT", true, lengthFactor, shapes);
        }
    }
    if (shapes.empty())
        return ZR_OK;

    CZrUser_ItemGraph deformers;
    int32_t links = 0;
    if (typeMorphDeform && deformers.FromScene(scene, "deformers") &&
        ZR_SUCCEEDED(deformers.CountB(meshItem.RawPointer(), &links))) {
        for (int32_t k = 0; k < links; ++k) {
            void *raw = nullptr;
            CZrUser_Item deformer;
            if (ZR_FAILED(deformers.ByIndexB(meshItem.RawPointer(), k, &raw)) || !deformer.TakeFrom(raw) ||
                !deformer.IsA(typeMorphDeform))
                continue;
            log.LogDetail("   morph_influence:%s", NameOf(deformer.RawPointer()).c_str());
            const int32_t channel = deformer.ChannelIndex("mapName");
            const char *mapName = nullptr;
            if (channel < 0 || !setupRead.IsSet() ||
                ZR_FAILED(setupRead.String(deformer.RawPointer(), channel, &mapName)) || !mapName)
                continue;
            const auto found = shapes.find(mapName);
            // A deformer naming a map that gave no shape is passed over; when two name the same
            // map, the later link wins.
            if (found != shapes.end())
                found->second.deformer = deformer.RawPointer();
        }
    }

    FbxBlendShape *blendShape =
        FbxBlendShape::Create(fbxScene, (NameOf(meshItem.RawPointer()) + "_blendShape").c_str());
    for (const auto &[name, entry] : shapes) {
        // Stays 0 without a deformer. A strength of 0.4 with enable 1 gives a DeformPercent of 40,
        // and enable 0 gives 0 whatever the strength.
        double weight = 0.0;
        CZrUser_Item deformer;
        if (entry.deformer && deformer.SetFrom(entry.deformer))
            weight = ChannelDoubleByName(timeRead, deformer, "strength") *
                     ChannelIntegerByName(timeRead, deformer, "enable");
        FbxBlendShapeChannel *channel = FbxBlendShapeChannel::Create(fbxScene, name.c_str());
        channel->AddTargetShape(entry.shape, 100.0);
        channel->FindProperty("DeformPercent").Set(weight * 100.0);
        blendShape->AddBlendShapeChannel(channel);
        if (entry.deformer)
            animTargets.emplace(entry.deformer, channel);
    }
    blendShape->SetGeometry(geometry);
    return ZR_OK;
}

namespace {

// The named channel read by `call` (channel, out); the type's zero when it cannot be read.
template <class T, class Call>
T ReadByName(const CZrUser_ChannelRead &read, const CZrUser_Item &item, const char *name, Call &&call)
{
    // A negative index is treated as a missing channel. After a failed call a fresh zero is
    // returned, so whatever the call may have written to value is dropped.
    const int32_t channel = item.ChannelIndex(name);
    T value{};
    if (channel < 0 || !read.IsSet() || ZR_FAILED(call(channel, &value)))
        return T{};
    return value;
}

} // namespace

double FbxSaver::ChannelDoubleByName(const CZrUser_ChannelRead &read, const CZrUser_Item &item, const char *name)
{
    return ReadByName<double>(read, item, name,
                              [&](int32_t channel, double *out) { return read.Double(item.RawPointer(), channel, out); });
}

int32_t FbxSaver::ChannelIntegerByName(const CZrUser_ChannelRead &read, const CZrUser_Item &item, const char *name)
{
    return ReadByName<int32_t>(read, item, name, [&](int32_t channel, int32_t *out) {
        return read.Integer(item.RawPointer(), channel, out);
    });
}
