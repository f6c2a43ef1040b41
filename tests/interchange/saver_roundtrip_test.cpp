// Every fixture the import reads, saved by every writer the saver offers and loaded again:
// both host scenes agree, and Assimp reads each 7.1+ file we write as the saved host scene.
//
// Compared: the locators by their name paths (hierarchy), their world matrices, their meshes'
// point and polygon counts, world corner positions, UV and normal sums, material and part tag
// counts, selection set members, the user channels named "FBX_...", the lens, film and light channels of cameras
// and lights, and per material tag its colours and amounts and the effect, image and UV map of
// every texture layer. Items that only exist for materials and deformers (texture locators, light
// materials, morph deformers and the groups "TextureGroup" and "MorphGroup") have no nodes; a
// light's colour is compared on the light. Corners are compared where the edit pose puts them.
// Assimp's reading of each node's world matrix is compared too, cameras and lights by position:
// their FBX frames look down other axes than the host's.
#include "assimp_scene_compare.hpp"
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/scene/four_cc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace assimp_compare;
using namespace interchange_test;

struct Writer {
    int format;
    int ascii;
    int version;
};

const Writer kWriters[] = {{0, 0, 7300}, {0, 1, 7300}, {3, 0, 7200}, {3, 1, 7200},
                           {4, 0, 7100}, {4, 1, 7100}, {5, 0, 7000}, {5, 1, 7000}};

// Metres: world matrices and positions agree to this, scaled by the size of what is compared.
constexpr double kTolerance = 1e-5;

bool IsUnwritten(const Scene &model, const Item &item)
{
    for (const Item *at = &item; at; at = at->parent()) {
        const char *name = at->name() ? at->name() : "";
        if (std::strcmp(name, "TextureGroup") == 0 || std::strcmp(name, "MorphGroup") == 0)
            return true;
        for (const char *type : {"txtrLocator", "lightMaterial", "morphDeform"})
            if (model.isA(*at, type))
                return true;
    }
    return false;
}

// What one locator adds beyond the summaries: tag counts and user channels.
struct ItemDetail {
    std::string type;
    std::map<std::string, int> parts;                // part tag -> polygons
    std::map<std::string, std::string> userChannels; // name -> value as text
    std::map<std::string, std::array<double, 2>> uvSums;   // by map name
    std::map<std::string, double> view;                    // camera and light channels
    std::map<std::string, int> materials;                  // material tag -> polygons
    // "polygons|points|edges:" set -> member count and the sum of the members' centres, so the
    // same members are found whatever order the points come back in.
    std::map<std::string, std::array<double, 4>> selections;
    uint32_t points = 0;
};

// The channels the camera and light export writes, by the item type that has them.
const std::pair<const char *, std::vector<const char *>> kViewChannels[] = {
    {"camera", {"focalLen", "apertureX", "apertureY", "squeeze", "offsetX", "offsetY", "focusDist", "projType"}},
    {"light", {"radiance"}},
    {"spotLight", {"cone", "edge", "fallType"}},
    {"pointLight", {"fallType"}},
    {"areaLight", {"fallType", "shape", "width", "height"}},
};

void ReadViewChannels(Scene &model, Item &item, std::map<std::string, double> &out)
{
    const auto edit = model.channels(orvo::scene::Action::Edit);
    const auto read = [&](Item &from, const char *name, const char *key) {
        uint32_t index = 0;
        if (!from.findChannel(name, index))
            return;
        out[key] = from.channel(index).kind == orvo::scene::ValueKind::Integer
                       ? static_cast<double>(edit.readInt(from, index))
                       : edit.readDouble(from, index);
    };
    for (const auto &[type, channels] : kViewChannels)
        if (model.isA(item, type))
            for (const char *name : channels)
                read(item, name, name);
    if (!model.isA(item, "light"))
        return;
    for (Item *child : item.children())
        if (model.isA(*child, "lightMaterial")) {
            for (const char *name : {"lightCol.R", "lightCol.G", "lightCol.B"})
                read(*child, name, name);
            break;
        }
}

// One member of a set: its share of the count and of the position sum.
void AddMember(std::array<double, 4> &sum, const orvo::scene::Mesh &mesh, std::initializer_list<uint32_t> points,
               double share)
{
    sum[0] += share * (points.size() == 2 ? 2.0 : 1.0);
    for (const uint32_t point : points)
        for (int i = 0; i < 3; ++i)
            sum[i + 1] += share * mesh.position(point)[i];
}

std::map<std::string, ItemDetail> Details(Scene &model)
{
    std::map<std::string, ItemDetail> out;
    const auto setup = model.channels(orvo::scene::Action::Setup);
    for (const auto &[itemPointer, key] : HostNodePaths(model)) {
        Item &item = *itemPointer;
        if (IsUnwritten(model, item))
            continue;
        ItemDetail &detail = out[key];
        detail.type = item.itemType().name;
        for (uint32_t c = 0; c < item.channelCount(); ++c) {
            const auto &def = item.channel(c);
            if (def.origin != orvo::scene::ChannelOrigin::User || def.name.rfind("FBX_", 0) != 0)
                continue;
            std::string value;
            switch (def.kind) {
            case orvo::scene::ValueKind::Integer: value = std::to_string(setup.readInt(item, c)); break;
            case orvo::scene::ValueKind::Float: value = std::to_string(setup.readDouble(item, c)); break;
            case orvo::scene::ValueKind::String: value = setup.readString(item, c) ? setup.readString(item, c) : ""; break;
            default: continue;
            }
            detail.userChannels[def.name] = value;
        }
        ReadViewChannels(model, item, detail.view);
        if (!model.isA(item, "mesh"))
            continue;
        const orvo::scene::Mesh &mesh = MeshOf(model, item);
        detail.points = mesh.pointCount();
        for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
            if (const char *text = mesh.polygonTag(p, orvo::scene::fourCC("PART")))
                ++detail.parts[text];
            if (const char *text = mesh.polygonTag(p, orvo::scene::fourCC("MATR")))
                ++detail.materials[text];
            if (const char *text = mesh.polygonTag(p, orvo::scene::fourCC("PICK")))
                for (const uint32_t point : mesh.polygonPoints(p))
                    AddMember(detail.selections[std::string("polygons:") + text], mesh, {point}, 1.0 / mesh.polygonPoints(p).size());
        }
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            const orvo::scene::VertexMap &map = mesh.map(m);
            if (map.type() == orvo::scene::fourCC("PICK")) {
                auto &members = detail.selections[std::string("points:") + map.name()];
                for (uint32_t point = 0; point < mesh.pointCount(); ++point)
                    if (map.point(point))
                        AddMember(members, mesh, {point}, 1.0);
            } else if (map.type() == orvo::scene::fourCC("EPCK")) {
                auto &members = detail.selections[std::string("edges:") + map.name()];
                for (uint32_t e = 0; e < mesh.edgeCount(); ++e) {
                    const auto [a, b] = mesh.edge(e);
                    if (map.edge(a, b))
                        AddMember(members, mesh, {a, b}, 0.5);
                }
            }
        }
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            if (mesh.map(m).type() != orvo::scene::fourCC("TXUV"))
                continue;
            std::array<double, 2> &sum = detail.uvSums[mesh.map(m).name()];
            for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
                const auto points = mesh.polygonPoints(p);
                for (uint32_t k = 0; k < points.size(); ++k)
                    if (const float *uv = mesh.map(m).evaluate(mesh.firstCorner(p) + k, points[k])) {
                        sum[0] += uv[0];
                        sum[1] += uv[1];
                    }
            }
        }
    }
    return out;
}

// A mask's material channels and texture layers, by the mask's tag.
struct MaterialDetail {
    std::map<std::string, double> channels;
    std::multiset<std::string> textures;   // effect, image and UV map of each layer
};

const char *const kMaterialChannelNames[] = {"diffCol.R", "diffCol.G", "diffCol.B", "diffAmt",  "specCol.R",
                                             "specCol.G", "specCol.B", "specAmt",   "lumiCol.R", "lumiCol.G",
                                             "lumiCol.B", "radiance",  "reflCol.R", "reflCol.G", "reflCol.B",
                                             "reflAmt",   "tranAmt",   "rough"};

std::map<std::string, MaterialDetail> Materials(Scene &model)
{
    std::map<std::string, MaterialDetail> out;
    const auto setup = model.channels(orvo::scene::Action::Setup);
    const auto text = [&](const Item &item, const char *name) {
        uint32_t index = 0;
        const char *value = item.findChannel(name, index) ? setup.readString(item, index) : nullptr;
        return std::string(value ? value : "");
    };
    for (const auto &owned : model.items()) {
        Item &mask = *owned;
        if (!model.isA(mask, "mask") || (mask.parent() && model.isA(*mask.parent(), "mask")))
            continue;
        MaterialDetail &detail = out[text(mask, "ptag")];
        for (Item *layer : mask.children()) {
            if (model.isA(*layer, "advancedMaterial") && detail.channels.empty()) {
                for (const char *name : kMaterialChannelNames) {
                    uint32_t index = 0;
                    if (layer->findChannel(name, index))
                        detail.channels[name] = setup.readDouble(*layer, index);
                }
            } else if (model.isA(*layer, "imageMap")) {
                const char *image = model.imageName(*layer);
                const Item *locator = model.textureLocator(*layer);
                detail.textures.insert(text(*layer, "effect") + " | " + (image ? image : "") + " | " +
                                       (locator ? text(*locator, "uvMap") : ""));
            }
        }
    }
    return out;
}

// Materials are written for the tags the polygons carry; one that no polygon uses is not.
void ExpectSameMaterials(Scene &saved, Scene &loaded, const std::set<std::string> &used)
{
    const auto want = Materials(saved), got = Materials(loaded);
    for (const auto &[tag, detail] : want) {
        if (!used.count(tag))
            continue;
        const auto found = got.find(tag);
        if (found == got.end()) {
            ADD_FAILURE() << "material not written: " << tag;
            continue;
        }
        EXPECT_EQ(found->second.textures, detail.textures) << tag;
        for (const auto &[name, value] : detail.channels) {
            ASSERT_TRUE(found->second.channels.count(name)) << tag << " " << name;
            EXPECT_NEAR(found->second.channels.at(name), value, 1e-5 * std::max(1.0, std::fabs(value)))
                << tag << " " << name;
        }
    }
    for (const auto &[tag, detail] : got)
        EXPECT_TRUE(want.count(tag)) << "material not in the saved scene: " << tag;
}

void ExpectSameScenes(Scene &saved, Scene &loaded)
{
    const auto want = HostNodeSummaries(saved, orvo::scene::Action::Edit);
    const auto got = HostNodeSummaries(loaded, orvo::scene::Action::Edit);
    const auto wantDetails = Details(saved), gotDetails = Details(loaded);
    std::set<std::string> usedTags;
    for (const auto &[path, detail] : wantDetails)
        for (const auto &[tag, polygons] : detail.materials)
            usedTags.insert(tag);
    ExpectSameMaterials(saved, loaded, usedTags);
    for (const auto &[path, detail] : wantDetails)
        EXPECT_TRUE(gotDetails.count(path)) << "not written: " << path;
    for (const auto &[path, detail] : gotDetails)
        EXPECT_TRUE(wantDetails.count(path)) << "not in the saved scene: " << path;

    for (const auto &[path, detail] : wantDetails) {
        const auto found = gotDetails.find(path);
        if (found == gotDetails.end())
            continue;
        const NodeSummary &a = want.at(path), &b = got.at(path);
        const double reach = std::max(1.0, std::fabs(a.world.m[3][0]) + std::fabs(a.world.m[3][1]) +
                                               std::fabs(a.world.m[3][2]));
        // Animated transforms come back from curves, whose keys are single floats: an axis
        // row is compared to its own length.
        for (int r = 0; r < 4; ++r) {
            const double row = std::max(1.0, std::fabs(a.world.m[r][0]) + std::fabs(a.world.m[r][1]) +
                                                 std::fabs(a.world.m[r][2]));
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(b.world.m[r][c], a.world.m[r][c], kTolerance * (r == 3 ? reach : row))
                    << path << " world[" << r << "][" << c << "]";
        }
        EXPECT_EQ(found->second.userChannels, detail.userChannels) << path;
        EXPECT_EQ(found->second.view.size(), detail.view.size()) << path;
        for (const auto &[name, value] : detail.view) {
            if (found->second.view.count(name)) {
                EXPECT_NEAR(found->second.view.at(name), value, 1e-5 * std::max(1.0, std::fabs(value)))
                    << path << " " << name;
            }
        }
        EXPECT_EQ(b.hasMesh, a.hasMesh) << path;
        if (!a.hasMesh || !b.hasMesh)
            continue;
        EXPECT_EQ(found->second.points, detail.points) << path;
        EXPECT_EQ(b.mesh.polygons, a.mesh.polygons) << path;
        EXPECT_EQ(b.mesh.corners, a.mesh.corners) << path;
        EXPECT_EQ(found->second.parts, detail.parts) << path;
        EXPECT_EQ(found->second.materials, detail.materials) << path;
        ASSERT_EQ(found->second.selections.size(), detail.selections.size()) << path;
        for (const auto &[set, sum] : detail.selections) {
            ASSERT_TRUE(found->second.selections.count(set)) << path << " " << set;
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(found->second.selections.at(set)[i], sum[i], 1e-4 * (1.0 + std::fabs(sum[i])))
                    << path << " " << set << " " << i;
        }

        const double size = std::max(1e-6, a.mesh.Extent());
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.mesh.centroid[i], a.mesh.centroid[i], kTolerance * size) << path << " centroid " << i;
            EXPECT_NEAR(b.mesh.low[i], a.mesh.low[i], kTolerance * size) << path << " low " << i;
            EXPECT_NEAR(b.mesh.high[i], a.mesh.high[i], kTolerance * size) << path << " high " << i;
        }
        EXPECT_EQ(b.mesh.hasNormals, a.mesh.hasNormals) << path;
        const double corners = static_cast<double>(a.mesh.corners);
        for (int i = 0; i < 3 && a.mesh.hasNormals && b.mesh.hasNormals; ++i)
            EXPECT_NEAR(b.mesh.normalSum[i], a.mesh.normalSum[i], 1e-4 * corners + 1e-4) << path << " normals " << i;
        // The export writes UV sets by name, so they are matched by name.
        ASSERT_EQ(found->second.uvSums.size(), detail.uvSums.size()) << path;
        for (const auto &[name, sum] : detail.uvSums) {
            ASSERT_TRUE(found->second.uvSums.count(name)) << path << " uv " << name;
            for (int k = 0; k < 2; ++k)
                EXPECT_NEAR(found->second.uvSums.at(name)[k], sum[k], 1e-5 * corners + 1e-5) << path << " uv " << name;
        }
    }
}

class SaverRoundTrip : public ::testing::TestWithParam<fs::path> {};

TEST_P(SaverRoundTrip, EveryWriterKeepsTheSceneAndAssimpReadsIt)
{
    const fs::path file = GetParam();
    orvo::Host &host = SharedHost();
    orvo::HostScene saved;
    try {
        interchange_test::LoadScene(host, saved, file, {});
    } catch (const orvo::SceneIoError &e) {
        GTEST_SKIP() << "the import does not read it: " << e.what();
    }
    TempDir dir;
    for (const Writer &writer : kWriters) {
        SCOPED_TRACE("version " + std::to_string(writer.version) + (writer.ascii ? " ascii" : " binary"));
        SetSaveOption(host, "format", writer.format);
        SetSaveOption(host, "exportToASCII", writer.ascii);
        const fs::path out = dir.path() / (std::to_string(writer.version) + (writer.ascii ? "a" : "b") + ".fbx");
        ASSERT_NO_THROW(SaveScene(host, saved, out));
        orvo::HostScene loaded;
        ASSERT_NO_THROW(interchange_test::LoadScene(host, loaded, out, {}));
        ExpectSameScenes(saved.model(), loaded.model());
        if (writer.version >= 7100) {
            CompareOptions options;
            options.cornerPose = orvo::scene::Action::Edit;
            options.uvSetsInAnyOrder = true;
            const std::string unread = ExpectSameAsAssimp(out, saved.model(), options);
            EXPECT_TRUE(unread.empty()) << unread;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaverRoundTrip, ::testing::ValuesIn(FbxFiles()), FixtureTestName);

} // namespace
