// FBX node transforms as host transform stacks: the items made for pivots, offsets and pre-
// and post-rotations, their order, and world matrices that agree with the FBX component's
// own evaluation of every node.
#include "loaded_scene.hpp"

#include <fixtures.hpp>

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;

// Four nulls: one with every pivot part, one with the same parts but rotation space for
// limits only, one in order YZX, one plain.
std::string PivotFile()
{
    // Y is up, and a unit scale factor of 1 makes the file's unit the centimetre, so a translation
    // of 7 should arrive in the host as 0.07 metres.
    const char *header = "; FBX 7.4.0 project file\n"
                         "FBXHeaderExtension:  {\n\tFBXHeaderVersion: 1003\n\tFBXVersion: 7400\n}\n"
                         "GlobalSettings:  {\n\tVersion: 1000\n\tProperties70:  {\n"
                         "\t\tP: \"UpAxis\", \"int\", \"Integer\", \"\",1\n"
                         "\t\tP: \"UpAxisSign\", \"int\", \"Integer\", \"\",1\n"
                         "\t\tP: \"FrontAxis\", \"int\", \"Integer\", \"\",2\n"
                         "\t\tP: \"FrontAxisSign\", \"int\", \"Integer\", \"\",1\n"
                         "\t\tP: \"CoordAxis\", \"int\", \"Integer\", \"\",0\n"
                         "\t\tP: \"CoordAxisSign\", \"int\", \"Integer\", \"\",1\n"
                         "\t\tP: \"UnitScaleFactor\", \"double\", \"Number\", \"\",1\n"
                         "\t}\n}\nObjects:  {\n";
    // Each part has its own nonzero values, so a part that is dropped, swapped or applied in the
    // wrong place changes the world matrix and shows up in the comparison.
    const char *pivots = "\t\t\tP: \"RotationOffset\", \"Vector3D\", \"Vector\", \"\",1,2,3\n"
                         "\t\t\tP: \"RotationPivot\", \"Vector3D\", \"Vector\", \"\",4,5,6\n"
                         "\t\t\tP: \"PreRotation\", \"Vector3D\", \"Vector\", \"\",10,20,30\n"
                         "\t\t\tP: \"PostRotation\", \"Vector3D\", \"Vector\", \"\",-5,15,25\n"
                         "\t\t\tP: \"ScalingOffset\", \"Vector3D\", \"Vector\", \"\",0.5,0.25,0.125\n"
                         "\t\t\tP: \"ScalingPivot\", \"Vector3D\", \"Vector\", \"\",-1,-2,-3\n";
    // A uniform scale: the host multiplies parents' scales in plainly, which only agrees with
    // the file's default inheritance when they are uniform.
    const char *pose = "\t\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", \"A\",7,8,9\n"
                       "\t\t\tP: \"Lcl Rotation\", \"Lcl Rotation\", \"\", \"A\",12,-34,56\n"
                       "\t\t\tP: \"Lcl Scaling\", \"Lcl Scaling\", \"\", \"A\",1.5,1.5,1.5\n";
    std::string text = header;
    // Appends one null to the text: its extra properties first, then the pose they all share.
    // RotationActive is set on each of them because FBX ignores pre- and post-rotation and the
    // rotation order without it.
    const auto model = [&](int id, const char *name, const std::string &extra) {
        text += "\tModel: " + std::to_string(id) + ", \"Model::" + name + "\", \"Null\" {\n\t\tVersion: 232\n" +
                "\t\tProperties70:  {\n\t\t\tP: \"RotationActive\", \"bool\", \"\", \"\",1\n" + extra + pose +
                "\t\t}\n\t}\n";
    };
    model(101, "Pivoted", pivots);
    model(102, "LimitsOnly", std::string(pivots) + "\t\t\tP: \"RotationSpaceForLimitOnly\", \"bool\", \"\", \"\",1\n");
    // 2 is the FBX code for YZX.
    model(103, "OrderYZX", "\t\t\tP: \"RotationOrder\", \"enum\", \"\", \"\",2\n");
    model(104, "Plain", "");
    // Object 0 is the scene root. LimitsOnly hangs under Pivoted and Plain under OrderYZX, so the
    // world matrices of the children also depend on the stack of their parent.
    text += "}\nConnections:  {\n\tC: \"OO\",101,0\n\tC: \"OO\",102,101\n\tC: \"OO\",103,0\n\tC: \"OO\",104,103\n}\n";
    return text;
}

// The locator test passes over other kinds of items that carry the same name. The first match
// wins, so a name used twice is ambiguous and the caller has to rule that out.
Item *Named(orvo::scene::Scene &model, const char *name)
{
    for (const auto &item : model.items())
        if (std::string(item->name()) == name && model.isA(*item, "locator"))
            return item.get();
    return nullptr;
}

// The stack of a locator, bottom first, as "type:name" texts.
std::vector<std::string> Stack(orvo::scene::Scene &model, const Item &locator)
{
    std::vector<std::string> out;
    for (const Item *transform : model.itemGraph("xfrmCore")->sideB(locator))
        out.push_back(std::string(transform->itemType().name) + ":" + transform->name());
    return out;
}

class TransformStacks : public ::testing::Test {
protected:
    void SetUp() override
    {
        file_ = fs::path(::testing::TempDir()) / ("fbxpivots_" + std::to_string(::getpid()) + ".fbx");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before it is loaded.
        std::ofstream(file_) << PivotFile();
        interchange_test::LoadScene(interchange_test::SharedHost(), scene_, file_, {});
    }
    void TearDown() override { fs::remove(file_); }

    fs::path file_;
    orvo::HostScene scene_;
};

TEST_F(TransformStacks, PivotPartsBecomeItemsInFbxOrder)
{
    auto &model = scene_.model();
    // This is the FBX product T · Roff · Rp · Rpre · R · Rpost⁻¹ · Rp⁻¹ · Soff · Sp · S · Sp⁻¹
    // read from right to left, because the stack is listed bottom first. The entries with nothing
    // after the colon are the node's own scale, rotation and translation.
    const std::vector<std::string> full = {
        "transform:ScalingPivot Inverse", "scale:",    "translation:ScalingPivot", "translation:ScalingOffset",
        "transform:RotationPivot Inverse", "rotation:PostRotation", "rotation:", "rotation:PreRotation",
        "translation:RotationPivot", "translation:RotationOffset", "translation:"};
    EXPECT_EQ(Stack(model, *Named(model, "Pivoted")), full);

    // Rotation space for limits only: no rotation pivot, offset or pre-rotation items.
    const std::vector<std::string> limits = {"transform:ScalingPivot Inverse", "scale:", "translation:ScalingPivot",
                                             "translation:ScalingOffset", "rotation:PostRotation", "rotation:",
                                             "translation:"};
    EXPECT_EQ(Stack(model, *Named(model, "LimitsOnly")), limits);

    const std::vector<std::string> plain = {"scale:", "rotation:", "translation:"};
    EXPECT_EQ(Stack(model, *Named(model, "Plain")), plain);
    // A different rotation order does not change the stack; it is stored in a channel of the
    // rotation item, which the next test reads.
    EXPECT_EQ(Stack(model, *Named(model, "OrderYZX")), plain);

    // The core items are the unnamed ones; pivots are tied to their inverses.
    const Item &pivoted = *Named(model, "Pivoted");
    // The lookup by kind has to return the node's own item even though named items of the same
    // type, such as RotationPivot or PreRotation, are in the stack as well.
    for (auto kind : {orvo::scene::TransformKind::Scale, orvo::scene::TransformKind::Rotation,
                      orvo::scene::TransformKind::Translation})
        EXPECT_STREQ(model.transformItem(pivoted, kind)->name(), "");
    for (const Item *transform : model.itemGraph("xfrmCore")->sideB(pivoted)) {
        const std::string name = transform->name();
        if (name == "RotationPivot Inverse" || name == "ScalingPivot Inverse") {
            // The xfrmLocal graph leads from an inverse to exactly one pivot, and the names must
            // pair up: "RotationPivot Inverse" has to lead to "RotationPivot", not to the scaling
            // one.
            const auto &pivots = model.itemGraph("xfrmLocal")->sideB(*transform);
            ASSERT_EQ(pivots.size(), 1u) << name;
            EXPECT_EQ(std::string(pivots.front()->name()) + " Inverse", name);
        }
    }
}

TEST_F(TransformStacks, RotationOrderCodesSwapYzxAndYxz)
{
    auto &model = scene_.model();
    const Item *rotation = model.transformItem(*Named(model, "OrderYZX"), orvo::scene::TransformKind::Rotation);
    ASSERT_NE(rotation, nullptr);
    // The file's code 2 has to arrive as 3. Copying the number over unchanged would turn the node
    // in another order.
    EXPECT_EQ(model.channels(Action::Setup).readInt(*rotation, model.channelIndex(*rotation, "order")), 3);
}

// World matrices of every node against the FBX component's evaluation of the same file,
// lengths in metres (the files' unit is the centimetre).
void ExpectWorldsMatchEvaluation(const fs::path &file)
{
    orvo::HostScene scene;
    interchange_test::LoadScene(interchange_test::SharedHost(), scene, file, {});
    auto &model = scene.model();

    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxImporter *importer = fbx::FbxImporter::Create(manager, "");
    fbx::FbxScene *fbxScene = fbx::FbxScene::Create(manager, "");
    // The -1 lets the component work out the file format by itself, which is needed because both
    // binary and ASCII files come through here.
    ASSERT_TRUE(importer->Initialize(file.string().c_str(), -1, nullptr) && importer->Import(fbxScene));
    // The scale factor is the number of centimetres in a unit, so dividing by 100 gives metres: 1
    // becomes 0.01.
    const double metres = fbxScene->GetGlobalSettings().GetSystemUnit().GetScaleFactor() / 100.0;
    std::map<std::string, int> names;
    // Nodes and items are matched by name, so the names are counted first and those used more than
    // once are left out below; Named would return the first match for each of them.
    for (int i = 0; i < fbxScene->GetNodeCount(); ++i)
        ++names[fbxScene->GetNode(i)->GetName()];
    const auto edit = model.channels(Action::Edit);
    int compared = 0;
    for (int i = 0; i < fbxScene->GetNodeCount(); ++i) {
        fbx::FbxNode *node = fbxScene->GetNode(i);
        Item *item = names[node->GetName()] == 1 ? Named(model, node->GetName()) : nullptr;
        // Viewers turn to the host's viewing axis; nodes whose rotation space serves limits only
        // keep no rotation pivot, offset or pre-rotation.
        bool limitsOnly = false;
        // The flag is looked for all the way up to the root, since a parent with dropped pivot
        // parts also shifts the world matrix of its children.
        for (const fbx::FbxNode *up = node; up; up = up->GetParent())
            limitsOnly = limitsOnly || up->FindProperty("RotationSpaceForLimitOnly").Get<bool>();
        if (!item || node->GetCamera() || node->GetLight() || limitsOnly)
            continue;
        const fbx::FbxAMatrix want = node->EvaluateGlobalTransform();
        const orvo::scene::Matrix4 got = model.worldMatrix(*item, edit);
        // Row 3 holds the translation and is the only row converted to metres; rows 0 to 2 are
        // rotation and scale and have no unit. The fourth column is not compared. The tolerance is
        // 1e-5 for rotation and scale and 1e-3, a millimetre, for the translation.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got.m[r][c], want.Get(r, c) * (r == 3 ? metres : 1.0), 1e-5 * (r == 3 ? 100 : 1))
                    << file.filename() << " " << node->GetName() << " [" << r << "][" << c << "]";
        ++compared;
    }
    // Guards against a pass with nothing checked, for example when no item could be matched by
    // name and the loop skipped each node.
    EXPECT_GT(compared, 0) << file;
    // The importer and the scene were created with this manager and are destroyed with it.
    manager->Destroy();
}

TEST_F(TransformStacks, WorldMatricesMatchTheComponentsEvaluation)
{
    ExpectWorldsMatchEvaluation(file_);
    for (const char *name : {"blender/hierarchy.fbx", "blender/armature_skin_anim.fbx",
                             "other-writers/a6_hierarchy_from_glb_ascii.fbx"}) {
        const fs::path path = ORVO_FIXTURE(name);
        ORVO_REQUIRE_FIXTURE(path);
        ExpectWorldsMatchEvaluation(path);
    }
    // This model is optional: where it is not installed, the comparison is left out and the test
    // does not fail for it.
    const fs::path pivots = fs::path(ORVO_ASSIMP_MODELS) / "cubes_with_mirroring_and_pivot.fbx";
    if (fs::exists(pivots))
        ExpectWorldsMatchEvaluation(pivots);
}

} // namespace
