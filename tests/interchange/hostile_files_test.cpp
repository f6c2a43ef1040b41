// Hostile files through the whole load: chains a hundred thousand levels deep load (or are cut
// short with a warning) without exhausting the stack, in time linear in their size; a file the
// component refuses late, while building the scene, shows why in `orvo load`.
#include "material_scene.hpp"

#include <fbx/document/object_name.hpp>
#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace {

namespace fs = std::filesystem;
using interchange_test::CountLogged;
using interchange_test::MaterialScene;

constexpr int kLevels = 100000;

class HostileFiles : public interchange_test::FolderTest {};

TEST_F(HostileFiles, EveryKindOfChainLoadsOrIsCutShortWithAWarning)
{
    struct Case {
        const char *name;
        std::function<void(MaterialScene &)> build;
        // Null when the chain must load in full; then no warning is looked for.
        const char *warning;   // logged once when the chain is cut short
        std::size_t minItems;
    };
    const Case cases[] = {
        {"nodes",
         [](MaterialScene &file) {
             fbx::FbxNode *parent = file.AddQuad("Quad");
             // The bind pose lists every node of the chain, so walking up to the root for each
             // entry would take about five billion steps at this depth.
             auto *pose = fbx::FbxPose::Create(file.scene, "BindPose");
             pose->SetIsBindPose(true);
             file.scene->AddPose(pose);
             for (int i = 0; i < kLevels; ++i) {
                 auto *node = fbx::FbxNode::Create(file.scene, ("n" + std::to_string(i)).c_str());
                 node->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(1, 0, 0));
                 parent->AddChild(node);
                 pose->Add(node, fbx::FbxMatrix());
                 // The next node hangs under this one, which makes a single chain instead of a
                 // hundred thousand siblings.
                 parent = node;
             }
         },
         nullptr, kLevels},
        {"layered textures",
         [](MaterialScene &file) {
             fbx::FbxSurfacePhong *material = file.AddMaterial(file.AddQuad("Quad"), "Layers");
             auto *outer = fbx::FbxLayeredTexture::Create(file.scene, "l0");
             material->FindProperty("DiffuseColor").ConnectSrcObject(outer);
             // Starts at 1 because l0 already hangs on the material; l0 to l99999 make kLevels
             // nested layers, with the one file texture connected to the innermost.
             for (int i = 1; i < kLevels; ++i) {
                 auto *inner = fbx::FbxLayeredTexture::Create(file.scene, ("l" + std::to_string(i)).c_str());
                 outer->ConnectSrcObject(inner);
                 outer = inner;
             }
             outer->ConnectSrcObject(file.AddTexture("leaf", "leaf.png"));
         },
         "Layered textures nested deeper than", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / "deep.fbx";
        {
            // The scope ends the written scene's life before the load, so two deep scenes need not
            // be held at once.
            MaterialScene file;
            c.build(file);
            file.Write(path);
        }
        orvo::HostScene scene;
        interchange_test::LoadScene(interchange_test::SharedHost(), scene, path, {});
        EXPECT_GE(scene.model().items().size(), c.minItems);
        if (c.warning) {
            // Exactly one: a warning repeated for each level cut off would fail here.
            EXPECT_EQ(CountLogged(interchange_test::SharedHost(), "logsys", c.warning), 1);
        }
    }
}

// 2 MB whose one compressed array claims 2 GB: refused by the component's memory budget while
// building the scene, after the file opened fine.
std::string ArrayClaimingGigabytes()
{
    fbx::doc::Document doc(7400, fbx::doc::Encoding::Binary);
    doc.root().add("FBXHeaderExtension").add("FBXVersion", {fbx::doc::Value::int32(7400)});
    fbx::doc::Record &geometry = doc.root().add("Objects").add(
        "Geometry", {fbx::doc::Value::int64(4), fbx::doc::Value::string(fbx::doc::joinObjectName("Mesh", "Geometry")),
                     fbx::doc::Value::string("Mesh")});
    // Random values compress little, so the 270000 doubles, 2.16 MB raw, stay large in the file.
    // The fixed seed makes the same values on every run.
    std::mt19937_64 rng(7);
    std::vector<double> noise(270000);
    for (double &d : noise)
        d = static_cast<double>(rng());
    geometry.add("Vertices", {fbx::doc::Value::array(std::span<const double>(noise))});
    doc.root().add("Connections").setBlock(true);
    std::string bytes =
        fbx::doc::writeDocument(doc, {fbx::doc::Encoding::Binary, 7400, fbx::doc::ArrayCompression::Deflate}).value();
    // The source borrows the bytes, so the payload pointer found below points into this very
    // string. The string must not be resized or moved until the offset has been taken.
    auto read = fbx::doc::readDocument(fbx::doc::Source::borrow(std::as_bytes(std::span(bytes.data(), bytes.size()))));
    const fbx::doc::Value *v = read.document->section("Objects")->child("Geometry")->child("Vertices")->valueAt(0);
    // In binary FBX three 32-bit fields precede an array's payload: element count, encoding and
    // compressed length. Twelve bytes back from the payload is therefore the count.
    const std::size_t countAt = static_cast<std::size_t>(v->payload().data() - bytes.data()) - 12;
    const std::uint32_t claimed = 250000000;
    // Only the count changes, to 250000000 doubles or 2000000000 bytes. The compressed length and
    // the record offsets still fit the file, so it can be opened and the claim is met only when
    // the array is needed.
    std::memcpy(bytes.data() + countAt, &claimed, 4);
    return bytes;
}

TEST_F(HostileFiles, ARefusalWhileBuildingTheSceneShowsItsReasonInTheLoadOutput)
{
    const fs::path file = dir_ / "claims.fbx";
    std::ofstream(file, std::ios::binary) << ArrayClaimingGigabytes();
    // The module path is set empty for this command, and 2>&1 joins the error stream to the output
    // so the reason is found on whichever stream it is printed.
    const std::string line = "ORVO_MODULE_PATH= '" ORVO_BINARY "' --config '" + (dir_ / "config").string() +
                             "' load '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(line.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    // If the command could not be started the pipe is null, the output stays empty and the checks
    // below fail. Lines longer than the buffer arrive in pieces and are joined again.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    // The output must name the failed import, the exhausted budget with its offset, and the record
    // that asked for too much.
    EXPECT_NE(out.find("Failed to import fbx scene"), std::string::npos) << out;
    EXPECT_NE(out.find("out of memory budget at offset "), std::string::npos) << out;
    EXPECT_NE(out.find("(record \"Vertices\")"), std::string::npos) << out;
}

} // namespace
