// The saver on random host scenes: a hierarchy of locators, meshes, cameras, lights, triangle
// surfaces and replicators with awkward names; meshes of any points (NaN and huge included),
// polygons of any size over any points, UV, normal and colour maps, material, part and
// selection tags, point and edge selection maps; shader trees of masks, materials and image
// maps of any effect, over missing images; replicators of any sources and prototypes (their
// own included); weight maps bound to any locators, morph maps with morph deformers naming any
// map, envelopes of any keys on the transforms and a timeline of any rate and span; saved at
// the version and encoding the first byte picks, with transforms sampled or converted from
// their keys. A save may fail with a message; it may not crash, and a file it writes must
// read back.
#include "fuzz_host.hpp"

#include <orvo/host.hpp>
#include <orvo/host_scene.hpp>
#include <orvo/scene/mesh.hpp>
#include <orvo/scene/scene.hpp>
#include <orvo/scene/triangle_group.hpp>
#include <orvo/scene_io.hpp>

#include <fbx/fbx.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>
#include <unistd.h>

namespace {

// Hands out the fuzz input one byte at a time, so the same input builds the same scene. Once the
// input is spent, Byte gives 0 for good; a count drawn as a remainder then becomes 0, which winds
// the builders down without end checks at each draw. It keeps only a pointer, so the data must
// outlive it.
class Bytes {
public:
    Bytes(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Takes one byte for the three special values and two otherwise. The ordinary range is -8 to
    // 7.9375 in steps of 1/16: a second byte of 0 gives -8, 128 gives 0 and 255 gives 7.9375.
    // Spent input lands in case 0, so it yields NaN.
    float Coordinate()
    {
        switch (Byte() & 15) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return 1e30f;
        case 2: return -std::numeric_limits<float>::infinity();
        default: return (static_cast<int>(Byte()) - 128) / 16.0f;
        }
    }
    // Joins zero to three pieces; the bytes 2, 2, 7 give "Cube::". The small pool makes equal
    // names frequent, which is how duplicate item names and tags that match a mask come about.
    std::string Name()
    {
        static const char *const kPieces[] = {"", "a", "Cube", "\"q\"", "\xc3\xa9t\xc3\xa9", "a b", "~", "::", "\\",
                                              "Default", "x\ty"};
        std::string name;
        for (int n = Byte() & 3; n > 0; --n)
            name += kPieces[Byte() % (sizeof kPieces / sizeof *kPieces)];
        return name;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Points come first, then polygons, then maps, because polygons index the points and the corner
// values need the final corner count. The mesh may end up with no points, and then it gets no
// polygons or maps either.
void FillMesh(Bytes &in, orvo::scene::Mesh &mesh)
{
    using orvo::scene::fourCC;
    const int points = in.Byte() % 24;
    // Braces evaluate their elements from left to right, so the bytes go to x, y and z in that
    // order with any compiler.
    for (int p = 0; p < points; ++p)
        mesh.addPoint({in.Coordinate(), in.Coordinate(), in.Coordinate()});
    // Corners are picked modulo the point count, so a mesh without points must get no polygons, or
    // the remainder would divide by zero.
    const int polygons = points ? in.Byte() % 16 : 0;
    for (int f = 0; f < polygons; ++f) {
        std::vector<std::uint32_t> corners;
        // One to six corners, with repeats allowed: single points, two-corner lines and polygons
        // that use a point twice are all wanted here.
        for (int k = 1 + in.Byte() % 6; k > 0; --k)
            corners.push_back(in.Byte() % static_cast<unsigned>(points));
        const std::uint32_t polygon = mesh.addPolygon(in.Byte() & 1 ? fourCC("FACE") : fourCC("PSUB"), corners);
        if (in.Byte() & 1)
            mesh.setPolygonTag(polygon, fourCC("MATR"), in.Name());
        if (in.Byte() & 1)
            mesh.setPolygonTag(polygon, fourCC("PART"), in.Name());
        if (in.Byte() & 1)
            mesh.setPolygonTag(polygon, fourCC("PICK"), in.Name());
    }
    // Selection sets of points and edges.
    for (int m = in.Byte() % 3; m > 0 && points; --m) {
        const bool edges = in.Byte() & 1;
        const std::string name = in.Name();
        std::uint32_t existing = 0;
        // A name already taken for this type is skipped rather than added twice.
        if (mesh.findMap(fourCC(edges ? "EPCK" : "PICK"), name, existing))
            continue;
        orvo::scene::VertexMap &map = mesh.addMap(fourCC(edges ? "EPCK" : "PICK"), name);
        for (int v = in.Byte() % 8; v > 0; --v) {
            // Both numbers are drawn for point sets too, though only the first is used there. They
            // may be equal, which gives an edge from a point to itself.
            const std::uint32_t a = in.Byte() % static_cast<unsigned>(points), b = in.Byte() % static_cast<unsigned>(points);
            // Selection sets record only membership, so no values are passed.
            if (edges)
                map.setEdge(a, b, nullptr);
            else
                map.setPoint(a, nullptr);
        }
    }
    static const char *const kTypes[] = {"TXUV", "NORM", "RGBA", "RGB ", "TBAS", "SUBV"};
    for (int m = in.Byte() % 4; m > 0 && points; --m) {
        const orvo::scene::FourCC type = fourCC(kTypes[in.Byte() % 6]);
        const std::string name = in.Name();
        std::uint32_t existing = 0;
        if (mesh.findMap(type, name, existing))
            continue;   // the host keeps one map per type and name
        orvo::scene::VertexMap &map = mesh.addMap(type, name);
        for (int v = 0; v < points; ++v) {
            // Six values are drawn whichever type was picked, so the bytes used do not depend on
            // the type.
            float values[6];
            for (float &x : values)
                x = in.Coordinate();
            // About half the points get a value; the rest stay unset, so the saver also meets maps
            // with gaps.
            if (in.Byte() & 1)
                map.setPoint(static_cast<std::uint32_t>(v), values);
        }
        // About one corner in four gets a value of its own, beside or in place of the one on its
        // point. On spent input the point test fails and this one passes, so the corners are set
        // to NaN and the points are left unset.
        for (std::uint32_t c = 0; c < mesh.cornerCount(); ++c) {
            float values[6];
            for (float &x : values)
                x = in.Coordinate();
            if ((in.Byte() & 3) == 0)
                map.setCorner(c, values);
        }
    }
}

// Any of the item's channels of these names, when it has them, set to a value of the input.
void SetChannels(Bytes &in, orvo::scene::Scene &scene, orvo::scene::Item &item)
{
    // One list serves items of different types: a name the item lacks is simply skipped, so fewer
    // channels may be set than were drawn.
    static const char *const kChannels[] = {"focalLen", "apertureX", "squeeze", "projType", "radiance", "cone",
                                            "edge", "fallType", "shape", "width", "diffCol.R", "rough", "tranAmt",
                                            "opacity", "blend", "enable", "lightCol.G"};
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    for (int n = in.Byte() % 4; n > 0; --n) {
        std::uint32_t channel = 0;
        if (!item.findChannel(kChannels[in.Byte() % (sizeof kChannels / sizeof *kChannels)], channel))
            continue;
        if (item.channel(channel).kind == orvo::scene::ValueKind::Integer)
            setup.writeInt(item, channel, static_cast<int>(in.Byte()) - 2);
        else if (item.channel(channel).kind == orvo::scene::ValueKind::Float)
            setup.writeDouble(item, channel, in.Coordinate());
    }
}

// A mask tagged with any name holding materials and image maps of any effect.
void AddShaderTree(Bytes &in, orvo::scene::Scene &scene)
{
    static const char *const kEffects[] = {"diffColor", "bump", "RGBA", "layerMask", "albedoUT", "baseUE", "odd", ""};
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    orvo::scene::Item &mask = scene.addItem("mask");
    // The tag comes from the same pool as the polygons' material tags, so some masks match
    // polygons and others match none.
    setup.writeString(mask, scene.channelIndex(mask, "ptag"), in.Name().c_str());
    for (int n = in.Byte() % 4; n > 0; --n) {
        static const char *const kLayers[] = {"advancedMaterial", "imageMap", "unityShader", "mask"};
        // A nested mask stays empty and untagged, because layers are parented only to the outer
        // one.
        orvo::scene::Item &layer = scene.addItem(kLayers[in.Byte() % 4]);
        layer.setParent(&mask);
        SetChannels(in, scene, layer);
        // The effect, image and locator below apply to image maps only.
        if (!scene.isA(layer, "imageMap"))
            continue;
        setup.writeString(layer, scene.channelIndex(layer, "effect"), kEffects[in.Byte() % 8]);
        // About half of the image maps get no image at all; the others point to a path that is not
        // expected to exist.
        if (in.Byte() & 1)
            scene.setTextureImage(layer, scene.addClip("/nonexistent/" + in.Name() + ".png"));
        // Without this branch the image map has no texture locator set, which the saver must cope
        // with as well.
        if (in.Byte() & 1) {
            orvo::scene::Item &locator = scene.addItem("txtrLocator");
            scene.setTextureLocator(layer, locator);
            setup.writeInt(locator, scene.channelIndex(locator, "projType"), in.Byte() % 8);
        }
    }
}

// Weight maps bound to locators through influences, and morph maps with their deformers.
void AddDeformers(Bytes &in, orvo::scene::Scene &scene, const std::vector<orvo::scene::Item *> &items)
{
    using orvo::scene::fourCC;
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    // Kept across the meshes, not reset for each one: a deformer on a later mesh can name a morph
    // map that only an earlier mesh has.
    std::vector<std::string> morphNames;
    for (orvo::scene::Item *item : items) {
        if (!scene.isA(*item, "mesh"))
            continue;
        // The cast to a reference throws if the channel does not hold a mesh, so a wrong item type
        // ends the run instead of passing unnoticed.
        auto &mesh = dynamic_cast<orvo::scene::Mesh &>(setup.object(*item, scene.channelIndex(*item, "mesh")));
        for (int m = in.Byte() % 4; m > 0; --m) {
            static const char *const kTypes[] = {"WGHT", "MORF", "SPOT"};
            const char *type = kTypes[in.Byte() % 3];
            const std::string name = in.Name();
            std::uint32_t existing = 0;
            if (mesh.findMap(fourCC(type), name, existing))
                continue;
            orvo::scene::VertexMap &map = mesh.addMap(fourCC(type), name);
            for (std::uint32_t p = 0; p < mesh.pointCount(); ++p) {
                const float values[3] = {in.Coordinate(), in.Coordinate(), in.Coordinate()};
                if (in.Byte() & 1)
                    map.setPoint(p, values);
            }
            // Only weight maps get an influence; the names of the other two types are gathered for
            // the morph deformers below.
            if (std::strcmp(type, "WGHT") == 0) {
                orvo::scene::Item &influence = scene.addItem("genInfluence");
                // The item's own name may differ from the map's name, which is kept in the "name"
                // channel, so the saver cannot rely on the two being equal.
                influence.setName(in.Byte() & 1 ? name : in.Name());
                setup.writeString(influence, scene.channelIndex(influence, "name"), name);
                // The remainder is valid because BuildScene calls this only with at least one
                // item. The pick may be the mesh itself.
                orvo::scene::Item *bone = items[in.Byte() % items.size()];
                // Links run from bone to influence to mesh. Items that are not locators are never
                // linked, and one locator in eight is left out on purpose, so influences without a
                // bone occur too.
                if (scene.isA(*bone, "locator") && (in.Byte() & 7))
                    scene.itemGraph("deformers")->addLink(*bone, influence);
                scene.itemGraph("deformers")->addLink(influence, *item);
            } else {
                morphNames.push_back(name);
            }
        }
        // With no morph names gathered the count is forced to 0, which also protects the remainder
        // that picks a name.
        for (int d = morphNames.empty() ? 0 : in.Byte() % 3; d > 0; --d) {
            orvo::scene::Item &morph = scene.addItem("morphDeform");
            morph.setName(in.Name());
            setup.writeString(morph, scene.channelIndex(morph, "mapName"), morphNames[in.Byte() % morphNames.size()]);
            // The strength may be NaN, infinite or 1e30, like the coordinates.
            setup.writeDouble(morph, scene.channelIndex(morph, "strength"), in.Coordinate());
            setup.writeInt(morph, scene.channelIndex(morph, "enable"), in.Byte() & 1);
            scene.itemGraph("deformers")->addLink(morph, *item);
        }
    }
}

// A timeline of any rate and span, and keys of any values on the locators' transforms.
void AddAnimation(Bytes &in, orvo::scene::Scene &scene, const std::vector<orvo::scene::Item *> &items)
{
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    // Keys are written through the edit action, while the timeline and the rest values go through
    // setup.
    const orvo::scene::ChannelAccess edit = scene.channels(orvo::scene::Action::Edit);
    orvo::scene::Item &sceneItem = scene.addItem("scene");
    // Zero, negative, enormous and NaN rates stand beside ordinary ones, to test whatever the
    // saver derives from the frame rate.
    static const double kRates[] = {24.0, 30.0, 12.5, 0.0, -24.0, 1e9, std::numeric_limits<double>::quiet_NaN(), 60.0};
    setup.writeDouble(sceneItem, scene.channelIndex(sceneItem, "fps"), kRates[in.Byte() % 8]);
    static const double kTimes[] = {0.0, 0.5, 1.0, -1.0, 1e30, 1.0 + 1e-13};
    // The start uses only the first four times, the end all six. The end may come before the start
    // (1.0 and 0.0), lie 1e-13 after it, or be 1e30.
    setup.writeDouble(sceneItem, scene.channelIndex(sceneItem, "currentS"), kTimes[in.Byte() % 4]);
    setup.writeDouble(sceneItem, scene.channelIndex(sceneItem, "currentE"), kTimes[in.Byte() % 6]);
    for (orvo::scene::Item *item : items) {
        if (!(in.Byte() & 1) || !scene.isA(*item, "locator"))
            continue;
        for (const auto kind : {orvo::scene::TransformKind::Translation, orvo::scene::TransformKind::Rotation,
                                orvo::scene::TransformKind::Scale}) {
            if (!(in.Byte() & 1))
                continue;
            // A transform without an item is first given its neutral value, 1 for scale and 0 for
            // the others, because the keys below need an item to sit on.
            if (!scene.transformItem(*item, kind))
                scene.setTransformVector(*item, setup, kind,
                                         kind == orvo::scene::TransformKind::Scale ? orvo::scene::Vec3{1, 1, 1}
                                                                                   : orvo::scene::Vec3{0, 0, 0});
            orvo::scene::Item *transform = scene.transformItem(*item, kind);
            if (!transform)
                continue;
            // Any channel of the transform item may be picked, and only one per transform, so the
            // other axes usually have no keys.
            auto &envelope = edit.envelope(*transform, in.Byte() % transform->channelCount());
            for (int k = in.Byte() % 4; k > 0; --k)
                envelope.addKey(kTimes[in.Byte() % 6], in.Coordinate());
        }
    }
}

// Items are made first, then shader trees, then deformers and animation, since the last two pick
// among the finished items. The items vector holds pointers to what the scene owns.
void BuildScene(Bytes &in, orvo::scene::Scene &scene)
{
    // "mesh" is listed twice to make it twice as likely as the other types.
    static const char *const kTypes[] = {"mesh",   "locator",    "camera",   "spotLight",  "pointLight",
                                         "sunLight", "areaLight", "triSurf", "replicator", "mesh"};
    const orvo::scene::ChannelAccess setup = scene.channels(orvo::scene::Action::Setup);
    std::vector<orvo::scene::Item *> items;
    int replicators = 0;
    // Up to twelve items, but none once the input is spent: a two-byte input goes entirely on the
    // options and saves an empty scene.
    for (int n = 1 + in.Byte() % 12; n > 0 && in.More(); --n) {
        const char *type = kTypes[in.Byte() % (sizeof kTypes / sizeof *kTypes)];
        // Nested replicators multiply their replicas: two keep each run short.
        if (std::string_view(type) == "replicator" && ++replicators > 2)
            type = "locator";
        orvo::scene::Item &item = scene.addItem(type);
        item.setName(in.Name());
        // The item joins the list only at the end of the loop, so a parent is always an earlier
        // item and the hierarchy cannot form a cycle.
        if (!items.empty() && (in.Byte() & 1))
            item.setParent(items[in.Byte() % items.size()]);
        SetChannels(in, scene, item);
        // Read after the replicator limit, so a replaced replicator is treated as a locator.
        const std::string_view kind = type;
        if (kind == "mesh") {
            FillMesh(in, dynamic_cast<orvo::scene::Mesh &>(setup.object(item, scene.channelIndex(item, "mesh"))));
        } else if (kind == "triSurf") {
            // The surface is filled from a temporary mesh, so triangle surfaces get the same odd
            // geometry as meshes.
            orvo::scene::Mesh mesh;
            FillMesh(in, mesh);
            dynamic_cast<orvo::scene::TriangleGroup &>(setup.object(item, scene.channelIndex(item, "surf"))).fillFrom(mesh);
        } else if (kind == "replicator" && !items.empty()) {
            // Sources link into the replicator and prototypes out of it; the direction is what
            // tells them apart.
            for (int links = in.Byte() % 3; links > 0; --links)
                scene.itemGraph("particle")->addLink(*items[in.Byte() % items.size()], item);
            for (int links = in.Byte() % 3; links > 0; --links) {
                // The replicator may be its own prototype. Otherwise the pick is an earlier item,
                // possibly another replicator.
                orvo::scene::Item &prototype = in.Byte() & 1 ? item : *items[in.Byte() % items.size()];
                scene.itemGraph("particle")->addLink(item, prototype);
            }
        } else if (kind.ends_with("Light")) {
            // The material is not added to the list, so no later item is parented to it or bound
            // to it.
            orvo::scene::Item &colour = scene.addItem("lightMaterial");
            colour.setParent(&item);
        }
        items.push_back(&item);
    }
    for (int n = in.Byte() % 3; n > 0; --n)
        AddShaderTree(in, scene);
    // AddDeformers takes remainders by the item count, so it must not run on an empty list.
    if (items.empty())
        return;
    AddDeformers(in, scene, items);
    AddAnimation(in, scene, items);
}


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The first two bytes choose the options; the scene is built from what follows.
    if (size < 2)
        return 0;
    Bytes in(data, size);
    const std::uint8_t choice = in.Byte();
    orvo::Host &host = FuzzHost();
    constexpr int kFormats[] = {0, 3, 4, 5};   // 2013, 2012, 2011, 2010
    // The host lives on between runs, so each option is written every time, or a value from an
    // earlier input would carry over. A first byte of 0x45 gives format 3, ASCII and sampled
    // animation, with polygon parts, smoothing groups and tangents off.
    host.userValues().assign("sceneio.fbx.save.format=" + std::to_string(kFormats[choice & 3]));
    host.userValues().assign("sceneio.fbx.save.exportToASCII=" + std::to_string((choice >> 2) & 1));
    host.userValues().assign("sceneio.fbx.save.polygonParts=" + std::to_string((choice >> 3) & 1));
    host.userValues().assign("sceneio.fbx.save.smoothingGroups=" + std::to_string((choice >> 4) & 1));
    host.userValues().assign("sceneio.fbx.save.tangentsBitangents=" + std::to_string((choice >> 5) & 1));
    host.userValues().assign("sceneio.fbx.save.sampleAnimation=" + std::to_string((choice >> 6) & 1));
    const std::uint8_t more = in.Byte();
    host.userValues().assign("sceneio.fbx.save.pbrMaterials=" + std::to_string(more & 1));
    host.userValues().assign("sceneio.fbx.save.exportRgbaAsDiffCol=" + std::to_string((more >> 1) & 1));

    orvo::HostScene scene;
    BuildScene(in, scene.model());
    // The process number keeps parallel fuzzing jobs from overwriting each other's file.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("fuzz_host_save_" + std::to_string(::getpid()) + ".fbx");
    bool saved = false;
    // Only the documented refusal is caught; any other exception leaves the function and counts as
    // a crash.
    try {
        orvo::saveScene(host, scene, out, {.saver = "fbx2013"});
        saved = true;
    } catch (const orvo::SceneIoError &) {
        // refused with a message: fine
    }
    if (saved) {
        fbx::FbxManager *manager = fbx::FbxManager::Create();
        auto *importer = fbx::FbxImporter::Create(manager, "");
        auto *back = fbx::FbxScene::Create(manager, "");
        // Checks only that the file opens and imports, not that its content matches the scene. The
        // abort comes before the removal below, so the failing file stays on disk.
        if (!importer->Initialize(out.c_str()) || !importer->Import(back))
            std::abort();   // a file we wrote that we cannot read
        // Destroying the manager also frees the importer and the scene created with it.
        manager->Destroy();
    }
    std::error_code ec;
    // A refused save may have left no file, so the overload that does not throw is used and its
    // result ignored.
    std::filesystem::remove(out, ec);
    return 0;
}
