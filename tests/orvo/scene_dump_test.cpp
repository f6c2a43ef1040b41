/*
 * Builds one small scene and checks its JSON dump, its text dump and the digest of its mesh. The
 * first test looks values up in the JSON by item position, so it depends on the order in which
 * build makes the items. The second builds the scene twice and requires equal output from both,
 * then changes a single map value in one and requires the digest and the dump to differ.
 */
#include <array>
#include <sstream>

#include <gtest/gtest.h>

#include "orvo/scene/scene_dump.hpp"

using namespace orvo::scene;

namespace {

// A small scene touching every part of the dump.
void build(Scene &scene)
{
    ChannelAccess setup = scene.channels(Action::Setup);
    ChannelAccess edit = scene.channels(Action::Edit);
    // Creation order fixes the positions used by the tests: Root is 0, Tri 1, the translation item
    // made further down 2 and the group 3.
    Item &root = scene.addItem("locator");
    root.setName("Root");
    Item &meshItem = scene.addItem("mesh");
    meshItem.setName("Tri");
    meshItem.setParent(&root);
    scene.addPackage(meshItem, "glDraw");
    setup.writeDouble(meshItem, scene.channelIndex(meshItem, "size"), 0.1);
    setup.writeInt(meshItem, scene.channelIndex(meshItem, "visible"), 0); // the default: not listed
    edit.writeDouble(meshItem, scene.channelIndex(meshItem, "size"), 0.2);
    // This channel gets an envelope and no plain value, so the dump has keys to list for it.
    Envelope &env = edit.envelope(meshItem, scene.channelIndex(meshItem, "fillColor.R"));
    env.addKey(0.0, 0.0);
    env.addKey(1.0, 1.0);
    // Setting a translation makes an item of type "translation" and links it to the mesh item in
    // "xfrmCore". It counts in the item list.
    scene.setTransformVector(meshItem, setup, TransformKind::Translation, {1, 0, 0});

    auto &mesh = dynamic_cast<Mesh &>(setup.object(meshItem, scene.channelIndex(meshItem, "mesh")));
    for (int i = 0; i < 3; ++i)
        mesh.addPoint({double(i), double(i * i), 0});
    // addPolygon returns the new polygon's index, which the tag is then set on.
    mesh.setPolygonTag(mesh.addPolygon(kPolyFace, std::array<std::uint32_t, 3>{0, 1, 2}), kTagMaterial, "wood");
    // One of the three points gets a value, so the count of values differs from the count of
    // points. The temporary array lives until the end of the statement, long enough for the call.
    mesh.addMap(kMapUV, "uv").setPoint(1, std::array<float, 2>{0.5f, 0.5f}.data());

    auto user = ChannelDef::scalar("FBX_weight", "float", 0.5);
    root.addUserChannel(user);
    Item &actor = scene.addItem("group");
    scene.addGroupItem(actor, meshItem);
}

} // namespace

TEST(SceneDump, ShapeHoldsItemsValuesMeshesAndGraphs)
{
    Scene scene;
    build(scene);
    const auto dump = dumpJson(scene);
    // Three items are added by hand, and the fourth comes from setting the translation.
    ASSERT_EQ(dump["items"].size(), 4u);
    const auto &tri = dump["items"][1];
    EXPECT_EQ(tri["name"], "Tri");
    EXPECT_EQ(tri["type"], "mesh");
    EXPECT_EQ(tri["parent"], dump["items"][0]["ident"]);
    EXPECT_EQ(dump["items"][0]["children"][0], tri["ident"]);
    EXPECT_EQ(tri["packages"][0], "glDraw");

    const auto &channels = tri["channels"];
    EXPECT_EQ(channels["size"]["setup"], 0.1);
    EXPECT_EQ(channels["size"]["edit"], 0.2);
    EXPECT_FALSE(channels.contains("visible")) << "defaults are left out";
    EXPECT_EQ(channels["fillColor.R"]["envelope"]["keys"].size(), 2u);
    const auto &mesh = channels["mesh"]["mesh"];
    EXPECT_EQ(mesh["points"], 3);
    EXPECT_EQ(mesh["polygons"], 1);
    EXPECT_EQ(mesh["edges"], 3);
    EXPECT_EQ(mesh["polygonTypes"]["FACE"], 1);
    EXPECT_EQ(mesh["tags"]["MATR"][0], "wood");
    EXPECT_EQ(mesh["maps"][0]["type"], "TXUV");
    EXPECT_EQ(mesh["maps"][0]["pointValues"], 1);
    // Sixteen characters, the width of a 64-bit value written in hexadecimal.
    EXPECT_EQ(mesh["digest"].get<std::string>().size(), 16u);

    const auto &core = dump["graphs"]["xfrmCore"];
    ASSERT_EQ(core.size(), 1u);
    // A link is listed as a pair, source first: the translation item points to the mesh item.
    EXPECT_EQ(core[0][1], tri["ident"]);
    EXPECT_EQ(dump["items"][2]["type"], "translation");
    EXPECT_FALSE(dump["graphs"].contains("shadeLoc")) << "empty graphs are left out";
    EXPECT_EQ(dump["items"][0]["userChannels"][0]["default"], 0.5);
    EXPECT_EQ(dump["items"][3]["groupItems"][0], tri["ident"]);
}

TEST(SceneDump, SameSceneSameBytesAndTheDigestSeesMapValues)
{
    // Two separate scenes hold their objects at different addresses, so output that depended on
    // addresses would differ here.
    Scene a, b;
    build(a);
    build(b);
    EXPECT_EQ(dumpJson(a).dump(), dumpJson(b).dump());
    std::ostringstream textA, textB;
    writeDumpText(a, textA);
    writeDumpText(b, textB);
    EXPECT_EQ(textA.str(), textB.str());
    // The text numbers items from 1: item3 is the translation item at position 2 and item2 is Tri.
    EXPECT_NE(textA.str().find("graph xfrmCore item3 -> item2"), std::string::npos) << textA.str();
    EXPECT_NE(textA.str().find("  mesh mesh 3 points, 1 polygons, 3 edges, 1 maps, digest "), std::string::npos);
    EXPECT_NE(textA.str().find("\n    map TXUV \"uv\" 2D, 1 point values, 0 corner values, 0 edge values\n"), std::string::npos);
    EXPECT_NE(textA.str().find("  fillColor.R envelope 2 keys from 0.0 to 1.0"), std::string::npos);
    EXPECT_NE(textA.str().find("  user [{\"name\":\"FBX_weight\",\"type\":\"float\",\"default\":0.5}]\n"), std::string::npos);

    // Position 1 among items of any type is Tri, by the order in build.
    auto &mesh = dynamic_cast<Mesh &>(b.channels(Action::Setup).object(b.itemAt(kAnyType, 1), 
        b.channelIndex(b.itemAt(kAnyType, 1), "mesh")));
    const std::uint64_t before = meshDigest(mesh);
    // Just a value changes and the counts stay the same, so the digest can only differ if it takes
    // in the values.
    mesh.map(0).setPoint(1, std::array<float, 2>{0.5f, 0.25f}.data());
    EXPECT_NE(meshDigest(mesh), before);
    EXPECT_NE(dumpJson(a).dump(), dumpJson(b).dump());
}
