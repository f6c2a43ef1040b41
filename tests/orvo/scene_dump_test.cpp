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
    Item &root = scene.add_item("locator");
    root.set_name("Root");
    Item &mesh_item = scene.add_item("mesh");
    mesh_item.set_name("Tri");
    mesh_item.set_parent(&root);
    scene.add_package(mesh_item, "glDraw");
    setup.write_double(mesh_item, scene.channel_index(mesh_item, "size"), 0.1);
    setup.write_int(mesh_item, scene.channel_index(mesh_item, "visible"), 0); // the default: not listed
    edit.write_double(mesh_item, scene.channel_index(mesh_item, "size"), 0.2);
    Envelope &env = edit.envelope(mesh_item, scene.channel_index(mesh_item, "fillColor.R"));
    env.add_key(0.0, 0.0);
    env.add_key(1.0, 1.0);
    scene.set_transform_vector(mesh_item, setup, TransformKind::Translation, {1, 0, 0});

    auto &mesh = dynamic_cast<Mesh &>(setup.object(mesh_item, scene.channel_index(mesh_item, "mesh")));
    for (int i = 0; i < 3; ++i)
        mesh.add_point({double(i), double(i * i), 0});
    mesh.set_polygon_tag(mesh.add_polygon(kPolyFace, std::array<std::uint32_t, 3>{0, 1, 2}), kTagMaterial, "wood");
    mesh.add_map(kMapUV, "uv").set_point(1, std::array<float, 2>{0.5f, 0.5f}.data());

    auto user = ChannelDef::scalar("FBX_weight", "float", 0.5);
    root.add_user_channel(user);
    Item &actor = scene.add_item("group");
    scene.add_group_item(actor, mesh_item);
}

} // namespace

TEST(SceneDump, ShapeHoldsItemsValuesMeshesAndGraphs)
{
    Scene scene;
    build(scene);
    const auto dump = dump_json(scene);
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
    EXPECT_EQ(mesh["digest"].get<std::string>().size(), 16u);

    const auto &core = dump["graphs"]["xfrmCore"];
    ASSERT_EQ(core.size(), 1u);
    EXPECT_EQ(core[0][1], tri["ident"]);
    EXPECT_EQ(dump["items"][2]["type"], "translation");
    EXPECT_FALSE(dump["graphs"].contains("shadeLoc")) << "empty graphs are left out";
    EXPECT_EQ(dump["items"][0]["userChannels"][0]["default"], 0.5);
    EXPECT_EQ(dump["items"][3]["groupItems"][0], tri["ident"]);
}

TEST(SceneDump, SameSceneSameBytesAndTheDigestSeesMapValues)
{
    Scene a, b;
    build(a);
    build(b);
    EXPECT_EQ(dump_json(a).dump(), dump_json(b).dump());
    std::ostringstream text_a, text_b;
    write_dump_text(a, text_a);
    write_dump_text(b, text_b);
    EXPECT_EQ(text_a.str(), text_b.str());
    EXPECT_NE(text_a.str().find("graph xfrmCore item3 -> item2"), std::string::npos) << text_a.str();
    EXPECT_NE(text_a.str().find("  mesh mesh 3 points, 1 polygons, 3 edges, 1 maps, digest "), std::string::npos);
    EXPECT_NE(text_a.str().find("  fillColor.R envelope 2 keys from 0.0 to 1.0"), std::string::npos);

    auto &mesh = dynamic_cast<Mesh &>(b.channels(Action::Setup).object(b.item_at(kAnyType, 1), 
        b.channel_index(b.item_at(kAnyType, 1), "mesh")));
    const std::uint64_t before = mesh_digest(mesh);
    mesh.map(0).set_point(1, std::array<float, 2>{0.5f, 0.25f}.data());
    EXPECT_NE(mesh_digest(mesh), before);
    EXPECT_NE(dump_json(a).dump(), dump_json(b).dump());
}
