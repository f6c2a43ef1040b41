// Skins, blend shapes and animation of small host scenes built through the host's own API,
// with the faults a scene can hold: a skin whose bone is not exported, weights that are no
// numbers or negative, a morph deformer naming another mesh's map, envelopes with one key, no
// keys or keys at one time. Each save logs what it skipped and goes on.
#include "module_test_host.hpp"
#include "saved_scene.hpp"

#include <orvo/scene/four_cc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace interchange_test;
using orvo::scene::Action;
using orvo::scene::fourCC;
using orvo::scene::Item;
using orvo::scene::Mesh;

// Builds small skinned, morphed or animated scenes, saves them and checks both the file and the
// log. AddMesh, Bind and AddMorph create items and link them in the host's "deformers" graph, Save
// writes the scene, and SkinOf and BlendShapeOf pick the result out of the file read back. Options
// and selection live in the shared host, so SetUp puts them in a known state and TearDown detaches
// the scene before it is destroyed. A test that needs another option changes it after SetUp and
// before Save.
class SaverDeformerFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The selection has to know the scene before a test can select items in it for a partial
        // export.
        host.services().selection.setScene(&scene);
        SetSaveOption(host, "exportType", 0);
        SetSaveOption(host, "sampleAnimation", 0);
        SetSaveOption(host, "format", 0);
        SetSaveOption(host, "exportToASCII", 0);
    }
    // Runs before the scene member is destroyed; otherwise the shared host's selection would keep
    // a pointer to a dead scene.
    void TearDown() override { host.services().selection.setScene(nullptr); }

    // A quad mesh item of four points.
    Mesh &AddMesh(const char *name, Item *&item)
    {
        item = &model.addItem("mesh");
        item->setName(name);
        // A cast to a reference throws std::bad_cast if the channel holds something other than a
        // mesh, so the test stops here and not at a later use.
        Mesh &mesh = dynamic_cast<Mesh &>(setup().object(*item, model.channelIndex(*item, "mesh")));
        // Gives (0,0), (1,0), (0,1) and (1,1) for points 0 to 3.
        for (int i = 0; i < 4; ++i)
            mesh.addPoint({float(i % 2), float(i / 2), 0});
        // Walks round the outline. The order 0, 1, 2, 3 would cross over itself, since point 2
        // lies above point 0.
        const std::uint32_t quad[] = {0, 1, 3, 2};
        mesh.addPolygon(fourCC("FACE"), quad);
        return mesh;
    }
    // A weight map of the mesh, bound to the bone through an influence.
    void Bind(Mesh &mesh, Item &meshItem, Item &bone, const char *map, const std::vector<float> &weights)
    {
        // One weight per point, in point order. Values go in unchecked, which is how a test gets a
        // NaN or a negative weight into the scene.
        orvo::scene::VertexMap &values = mesh.addMap(fourCC("WGHT"), map);
        for (size_t p = 0; p < weights.size(); ++p)
            values.setPoint(static_cast<uint32_t>(p), &weights[p]);
        Item &influence = model.addItem("genInfluence");
        influence.setName(map);
        // The name channel ties the influence to the weight map, so it must hold the map's name
        // exactly.
        setup().writeString(influence, model.channelIndex(influence, "name"), map);
        // The chain runs from bone to influence to mesh and needs both links: one says which bone
        // moves the points, the other which mesh they belong to.
        model.itemGraph("deformers")->addLink(bone, influence);
        model.itemGraph("deformers")->addLink(influence, meshItem);
    }
    // The map name is written as given, without asking whether this mesh has such a map; one test
    // depends on that. Strength is a fraction, so 0.25 stands for 25 percent.
    Item &AddMorph(Item &meshItem, const char *map, double strength)
    {
        Item &morph = model.addItem("morphDeform");
        morph.setName((std::string("morph_") + map).c_str());
        setup().writeString(morph, model.channelIndex(morph, "mapName"), map);
        setup().writeDouble(morph, model.channelIndex(morph, "strength"), strength);
        model.itemGraph("deformers")->addLink(morph, meshItem);
        return morph;
    }
    orvo::scene::ChannelAccess setup() { return model.channels(Action::Setup); }
    // The text may be any part of an entry, but the kind must be equal, so a warning does not pass
    // for an error.
    bool Logged(const std::string &text, ZrResult kind)
    {
        for (const auto &entry : host.log().entries("logsys"))
            if (entry->kind == kind && entry->text.find(text) != std::string::npos)
                return true;
        return false;
    }
    // Writes to one fixed name, so a second save in the same test replaces the first.
    fs::path Save() { return SaveScene(host, scene, dir.path() / "out.fbx"); }

    orvo::Host &host = SharedHost();
    orvo::HostScene scene;
    orvo::scene::Scene &model = scene.model();
    TempDir dir;
};

// Null covers a missing node, a node without a mesh and a mesh without a skin, so a test can also
// assert that there is none. The pointer belongs to the file's scene and is valid while the
// ReadBack lives.
fbx::FbxSkin *SkinOf(const ReadBack &file, const char *node)
{
    fbx::FbxNode *found = file.Node(node);
    fbx::FbxMesh *mesh = found ? found->GetMesh() : nullptr;
    return mesh && mesh->GetDeformerCount(fbx::FbxDeformer::eSkin) > 0
               ? static_cast<fbx::FbxSkin *>(mesh->GetDeformer(0, fbx::FbxDeformer::eSkin))
               : nullptr;
}

// Works as SkinOf does, for the first blend shape deformer.
fbx::FbxBlendShape *BlendShapeOf(const ReadBack &file, const char *node)
{
    fbx::FbxNode *found = file.Node(node);
    fbx::FbxMesh *mesh = found ? found->GetMesh() : nullptr;
    return mesh && mesh->GetDeformerCount(fbx::FbxDeformer::eBlendShape) > 0
               ? static_cast<fbx::FbxBlendShape *>(mesh->GetDeformer(0, fbx::FbxDeformer::eBlendShape))
               : nullptr;
}

// Point 1 carries a NaN and point 2 a negative weight: the first has to vanish from the cluster
// and the second to survive, each with a warning that counts it.
TEST_F(SaverDeformerFaults, WeightsThatAreNoNumbersAreLeftOutAndNegativeOnesKept)
{
    Item *body = nullptr;
    Mesh &mesh = AddMesh("Body", body);
    Item &bone = AddLocator(model, "Bone", nullptr, {0, 1, 0});
    Bind(mesh, *body, bone, "Bone", {0.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f, 1.0f});

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    fbx::FbxSkin *skin = SkinOf(file, "Body");
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->GetClusterCount(), 1);
    const fbx::FbxCluster *cluster = skin->GetCluster(0);
    EXPECT_EQ(cluster->GetLink(), file.Node("Bone"));
    EXPECT_EQ(cluster->GetLinkMode(), fbx::FbxCluster::eTotalOne);
    // Four weights less the NaN. The remaining indices are 0, 2 and 3: the gap stays, and later
    // weights do not move down to another point.
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    const int indices[] = {0, 2, 3};
    const double weights[] = {0.5, -0.25, 1.0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cluster->GetControlPointIndices()[k], indices[k]);
        // Exact comparison is right here because 0.5, -0.25 and 1.0 are represented without
        // rounding as float and as double.
        EXPECT_EQ(cluster->GetControlPointWeights()[k], weights[k]);
    }
    // The bone sits at its scene position in the bind pose and the cluster's link matrix.
    fbx::FbxAMatrix link;
    cluster->GetTransformLinkMatrix(link);
    // The bone stands at y = 1 m, which is 100 in centimetres.
    EXPECT_NEAR(link.GetT()[1], 100.0, 1e-9);
    EXPECT_TRUE(Logged("Skipped 1 weights that are not numbers in weight map:Bone", ZR_LOG_WARNING));
    EXPECT_TRUE(Logged("Weight map:Bone has 1 negative weights", ZR_LOG_WARNING));
    ASSERT_EQ(file.scene->GetPoseCount(), 1);
    EXPECT_EQ(file.scene->GetPose(0)->GetCount(), 2);   // the mesh node, then the bone
}

// Exports the mesh alone, so the skin has nothing to link to and must go, while the morph on the
// same mesh is still written.
TEST_F(SaverDeformerFaults, ASkinWhoseBoneIsNotExportedIsLeftOutAndTheBlendShapesStay)
{
    Item *body = nullptr;
    Mesh &mesh = AddMesh("Body", body);
    Item &bone = AddLocator(model, "Bone", nullptr);
    Bind(mesh, *body, bone, "Bone", {1, 1, 1, 1});
    const float up[3] = {0, 0, 0.5f};
    // Just point 1 gets an offset; the shape in the file must nevertheless hold all four points.
    mesh.addMap(fourCC("MORF"), "Lift").setPoint(1, up);
    AddMorph(*body, "Lift", 0.25);

    const orvo::ItemPacket packet{body};
    // Selects the body and not the bone. Together with exportType 1 below, this is what keeps the
    // bone out of the file.
    host.services().selection.select(host.services().selection.typeByName("item")->code, &packet);
    SetSaveOption(host, "exportType", 1);
    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    EXPECT_EQ(SkinOf(file, "Body"), nullptr);
    // Without a skin there is no bind pose to write either.
    EXPECT_EQ(file.scene->GetPoseCount(), 0);
    EXPECT_TRUE(Logged("Failed to find node:Bone (for skin deformer)", ZR_E_FAILED));
    fbx::FbxBlendShape *shapes = BlendShapeOf(file, "Body");
    ASSERT_NE(shapes, nullptr);
    ASSERT_EQ(shapes->GetBlendShapeChannelCount(), 1);
    fbx::FbxBlendShapeChannel *channel = shapes->GetBlendShapeChannel(0);
    EXPECT_NEAR(channel->FindProperty("DeformPercent").Get<double>(), 25.0, 1e-9);
    const fbx::FbxShape *shape = channel->GetTargetShape(0);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetControlPointsCount(), 4);
    // Point 1 lies at (1, 0, 0); with the offset of 0.5 its z is 0.5 m, or 50.
    EXPECT_NEAR(shape->GetControlPoints()[1][2], 50.0, 1e-6);   // (position + offset) in centimetres
    // Point 2 lies at (0, 1, 0) and has no offset, so its y stays at 100.
    EXPECT_NEAR(shape->GetControlPoints()[2][1], 100.0, 1e-6);  // unmoved points at their position
}

// Mesh A owns "Smile" and B owns "Frown", but A's deformer names "Frown". Looking maps up by name
// across the whole scene would wrongly give B's shape a strength of 100 percent.
TEST_F(SaverDeformerFaults, AMorphDeformerNamingAnotherMeshsMapWeightsNothing)
{
    Item *a = nullptr, *b = nullptr;
    Mesh &first = AddMesh("A", a);
    Mesh &second = AddMesh("B", b);
    const float offset[3] = {1, 0, 0};
    first.addMap(fourCC("MORF"), "Smile").setPoint(0, offset);
    second.addMap(fourCC("MORF"), "Frown").setPoint(0, offset);
    AddMorph(*a, "Frown", 1.0);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    for (const char *node : {"A", "B"}) {
        fbx::FbxBlendShape *shapes = BlendShapeOf(file, node);
        ASSERT_NE(shapes, nullptr) << node;
        // Each mesh still gets a channel for its own map, although no deformer drives it.
        ASSERT_EQ(shapes->GetBlendShapeChannelCount(), 1) << node;
        EXPECT_EQ(shapes->GetBlendShapeChannel(0)->FindProperty("DeformPercent").Get<double>(), 0.0) << node;
    }
    // A's channel is named after the map A has, not after the one its deformer asks for.
    EXPECT_STREQ(BlendShapeOf(file, "A")->GetBlendShapeChannel(0)->GetName(), "Smile");
}

// Envelopes as the host may hold them: each channel's curve keeps what there is.
TEST_F(SaverDeformerFaults, EnvelopesWithOneKeyNoKeysOrKeysAtOneTime)
{
    // The timeline the scene item gives: sampled at 24 frames a second from 0 to 2.
    Item &sceneItem = model.addItem("scene");
    setup().writeDouble(sceneItem, model.channelIndex(sceneItem, "fps"), 24.0);
    // The end time in seconds; at 24 frames a second the range holds 49 frames, counting both
    // ends.
    setup().writeDouble(sceneItem, model.channelIndex(sceneItem, "currentE"), 2.0);
    Item &moving = AddLocator(model, "Moving", nullptr);
    Item *translation = model.transformItem(moving, orvo::scene::TransformKind::Translation);
    Item *rotation = model.transformItem(moving, orvo::scene::TransformKind::Rotation);
    ASSERT_TRUE(translation && rotation);
    const auto edit = model.channels(Action::Edit);
    // 0.5 s falls on frame 12, so the sampled save has a key at exactly this time as well.
    edit.envelope(*translation, model.channelIndex(*translation, "pos.X")).addKey(0.5, 2.0);   // one key
    // An envelope without keys is the edge case here: it must not produce keys in the file.
    edit.envelope(*translation, model.channelIndex(*translation, "pos.Y"));                    // none
    auto &same = edit.envelope(*rotation, model.channelIndex(*rotation, "rot.Z"));
    same.addKey(1.0, 0.5);
    // FBX counts time in whole ticks, some 46 billion a second, so 1e-13 s is far less than one
    // tick and both keys land on the same one.
    same.addKey(1.0 + 1e-13, 1.0);   // the same FBX time

    for (const int sample : {0, 1}) {
        SCOPED_TRACE(sample ? "sampled" : "keys");
        SetSaveOption(host, "sampleAnimation", sample);
        const ReadBack file(Save());
        ASSERT_TRUE(file.ok) << file.error;
        fbx::FbxAnimStack *stack = file.scene->GetSrcObject<fbx::FbxAnimStack>(0);
        ASSERT_NE(stack, nullptr);
        fbx::FbxAnimLayer *layer = stack->GetMember<fbx::FbxAnimLayer>(0);
        ASSERT_NE(layer, nullptr);
        fbx::FbxNode *node = file.Node("Moving");
        fbx::FbxAnimCurve *x = node->FindProperty("Lcl Translation").GetCurve(layer, "X");
        fbx::FbxAnimCurve *z = node->FindProperty("Lcl Rotation").GetCurve(layer, "Z");
        // X and Z need a curve in both modes; Y is left to the check below, which accepts a
        // missing curve.
        ASSERT_TRUE(x && z);
        fbx::FbxTime at;
        at.SetSecondDouble(1.5);   // past the two keys, where the later one holds
        // The later key's 1.0 radian is 57.2958 degrees; had the earlier 0.5 won, this would read
        // about 28.65.
        EXPECT_NEAR(z->Evaluate(at), 1.0 * 57.29577951308232, 1e-3);
        at.SetSecondDouble(0.5);
        // 2 m in centimetres.
        EXPECT_NEAR(x->Evaluate(at), 200.0, 1e-3);
        if (!sample) {
            EXPECT_EQ(x->KeyGetCount(), 1);
            // Two host keys at one FBX time become a single key.
            EXPECT_EQ(z->KeyGetCount(), 1);
            fbx::FbxAnimCurve *y = node->FindProperty("Lcl Translation").GetCurve(layer, "Y");
            // No curve and a curve without keys are equally good.
            EXPECT_TRUE(!y || y->KeyGetCount() == 0);
        } else {
            EXPECT_GE(x->KeyGetCount(), 2 * 24 + 1);   // every frame from 0 to 2 seconds
        }
    }
}


// A timeline far too long to sample is written without sampled keys, and says so.
TEST_F(SaverDeformerFaults, AStackTooLongToSampleSaysSoAndTheSaveGoesOn)
{
    Item &sceneItem = model.addItem("scene");
    setup().writeDouble(sceneItem, model.channelIndex(sceneItem, "fps"), 24.0);
    // Ten million seconds at 24 frames a second would be 240 million keys for each curve.
    setup().writeDouble(sceneItem, model.channelIndex(sceneItem, "currentE"), 1e7);
    Item &moving = AddLocator(model, "Moving", nullptr);
    Item *translation = model.transformItem(moving, orvo::scene::TransformKind::Translation);
    // A real key, so that there is motion to sample and an empty curve cannot be put down to an
    // unanimated channel.
    model.channels(Action::Edit).envelope(*translation, model.channelIndex(*translation, "pos.X")).addKey(1.0, 2.0);
    SetSaveOption(host, "sampleAnimation", 1);

    const ReadBack file(Save());
    ASSERT_TRUE(file.ok) << file.error;
    // The rate is printed with six decimals, so the text must match "24.000000".
    EXPECT_TRUE(Logged("too long to sample at 24.000000 per second", ZR_E_FAILED));
    fbx::FbxAnimStack *stack = file.scene->GetSrcObject<fbx::FbxAnimStack>(0);
    // The save still writes its animation stack; it is the sampled keys that are left out.
    ASSERT_NE(stack, nullptr);
    fbx::FbxAnimCurve *x =
        file.Node("Moving")->FindProperty("Lcl Translation").GetCurve(stack->GetMember<fbx::FbxAnimLayer>(0), "X");
    EXPECT_TRUE(!x || x->KeyGetCount() == 0);
}

} // namespace
