// Skins and blend shapes on import, from small scenes written by the FBX component: the two
// forms of a skin, refused and broken skins, and blend-shape targets as morph maps.
#include "block_stream.hpp"
#include "load_options.hpp"
#include "loaded_scene.hpp"

#include <orvo_abi/loader.h>
#include <orvo_abi/stream.h>

#include <fbx/fbx.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using orvo::scene::Action;
using orvo::scene::Item;
using orvo::scene::Scene;

// A strip of two quads (six points) under "Body", and two bones "Hip" > "Knee".
struct Rig {
    // Declared before the scene because members are initialised in this order and the scene is
    // created from the manager.
    fbx::FbxManager *manager = fbx::FbxManager::Create();
    fbx::FbxScene *scene = fbx::FbxScene::Create(manager, "");
    fbx::FbxMesh *mesh = nullptr;
    fbx::FbxNode *body = nullptr;
    fbx::FbxNode *hip = nullptr;
    fbx::FbxNode *knee = nullptr;

    // The order matters: Strip has already attached the mesh to its node, so GetNode finds the
    // body, and Hip has to exist before Knee can be put under it.
    Rig()
    {
        mesh = Strip("Body", "BodyMesh");
        body = mesh->GetNode();
        hip = Bone("Hip", scene->GetRootNode());
        knee = Bone("Knee", hip);
        // Puts Knee two units above Hip, so the two bones have different global transforms by the
        // time Cluster reads them.
        knee->FindProperty("Lcl Translation").Set(fbx::FbxDouble3(0, 2, 0));
    }
    // Destroying the manager also destroys the scene and the objects created in it, so the raw
    // pointers above need no release of their own.
    ~Rig() { manager->Destroy(); }
    // A copy would share the manager, and both destructors would destroy it.
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    fbx::FbxMesh *Strip(const char *nodeName, const char *meshName)
    {
        fbx::FbxMesh *strip = fbx::FbxMesh::Create(scene, meshName);
        strip->InitControlPoints(6);
        // Three points to a row: 0 to 2 lie at y = 0 and 3 to 5 at y = 1, so point 4 is at (1, 1,
        // 0).
        for (int i = 0; i < 6; ++i)
            strip->SetControlPointAt(fbx::FbxVector4(i % 3, i / 3, 0, 0), i);
        // The quads share the edge between points 1 and 4, and both run counter-clockwise seen
        // from +z.
        for (const auto &quad : {std::array<int, 4>{0, 1, 4, 3}, std::array<int, 4>{1, 2, 5, 4}}) {
            strip->BeginPolygon();
            for (int v : quad)
                strip->AddPolygon(v);
            strip->EndPolygon();
        }
        fbx::FbxNode *node = fbx::FbxNode::Create(scene, nodeName);
        node->SetNodeAttribute(strip);
        scene->GetRootNode()->AddChild(node);
        return strip;
    }

    // A bone directly under the scene root becomes a skeleton root, one under another bone a limb;
    // Hip is thus the root and Knee the limb.
    fbx::FbxNode *Bone(const char *name, fbx::FbxNode *parent)
    {
        auto *skeleton = fbx::FbxSkeleton::Create(scene, name);
        skeleton->SetSkeletonType(parent == scene->GetRootNode() ? fbx::FbxSkeleton::eRoot : fbx::FbxSkeleton::eLimbNode);
        fbx::FbxNode *node = fbx::FbxNode::Create(scene, name);
        node->SetNodeAttribute(skeleton);
        parent->AddChild(node);
        return node;
    }

    // Attaches the skin to the body's mesh straight away, so skins and blend shapes sit on the
    // mesh in the order the test calls for them.
    fbx::FbxSkin *Skin(const char *name)
    {
        fbx::FbxSkin *skin = fbx::FbxSkin::Create(scene, name);
        skin->SetSkinningType(fbx::FbxSkin::eLinear);
        mesh->AddDeformer(skin);
        return skin;
    }

    // Binds the listed points to a bone in its present pose. Indices and weights go to the file
    // unchecked, which lets tests write out-of-range ones; a null link leaves the cluster without
    // a bone and without a bone matrix.
    void Cluster(fbx::FbxSkin *skin, const char *name, fbx::FbxNode *link, fbx::FbxCluster::ELinkMode mode,
                 const std::vector<std::pair<int, double>> &weights)
    {
        fbx::FbxCluster *cluster = fbx::FbxCluster::Create(scene, name);
        if (link) {
            cluster->SetLink(link);
            // The bone's bind matrix is its global transform at this moment, so bones must be
            // placed before their clusters are made.
            cluster->SetTransformLinkMatrix(link->EvaluateGlobalTransform());
        }
        cluster->SetLinkMode(mode);
        for (const auto &[index, weight] : weights)
            cluster->AddControlPointIndex(index, weight);
        cluster->SetTransformMatrix(body->EvaluateGlobalTransform());
        skin->AddCluster(cluster);
    }

    // One channel with one target that moves the listed points by the given offsets.
    void Shape(fbx::FbxMesh *base, const char *name, double percent, const std::map<int, fbx::FbxVector4> &moves)
    {
        auto *blend = fbx::FbxBlendShape::Create(scene, (std::string(name) + "_blend").c_str());
        base->AddDeformer(blend);
        auto *channel = fbx::FbxBlendShapeChannel::Create(scene, name);
        blend->AddBlendShapeChannel(channel);
        // Percent in the file, a fraction after the load: 50 here is expected back as a strength
        // of 0.5.
        channel->FindProperty("DeformPercent").Set(percent);
        fbx::FbxShape *shape = fbx::FbxShape::Create(scene, name);
        // The shape stores a full set of target positions, as many as the base mesh has, not
        // offsets.
        shape->InitControlPoints(base->GetControlPointsCount());
        for (int i = 0; i < base->GetControlPointsCount(); ++i) {
            fbx::FbxVector4 p = base->GetControlPointAt(i);
            if (const auto found = moves.find(i); found != moves.end()) {
                // Turns an offset into a target position: point 5 at (2, 1, 0) with offset (1, 0,
                // 0) is stored as (3, 1, 0). The fourth component is left as it is.
                for (int c = 0; c < 3; ++c)
                    p[c] += found->second[c];
                // Only moved points enter the index list, and only those are expected to have a
                // value in the morph map.
                shape->AddControlPointIndex(i);
            }
            // Points that do not move get their base position, so they differ from the base by
            // nothing.
            shape->SetControlPointAt(p, i);
        }
        // The target is reached in full when the channel stands at 100 percent.
        channel->AddTargetShape(shape, 100.0);
    }
};

// The rig written to a file and loaded into a fresh host scene.
class DeformerImport : public ::testing::Test {
protected:
    void TearDown() override
    {
        // With an error code, removal does not throw when the test ended before any file was
        // written.
        std::error_code ec;
        fs::remove(path_, ec);
    }

    // Exports the rig, loads the file into a new scene and keeps the log lines of this load alone.
    // It may be called repeatedly in a test; each call replaces the scene and the lines of the one
    // before.
    void Load(Rig &rig)
    {
        // Process id and test name keep parallel runs apart, while several loads within one test
        // reuse the same file.
        path_ = fs::temp_directory_path() /
                ("deform_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".fbx");
        fbx::FbxExporter *exporter = fbx::FbxExporter::Create(rig.manager, "");
        ASSERT_TRUE(exporter->Initialize(path_.c_str()) && exporter->Export(rig.scene)) << exporter->GetLastErrorString();
        exporter->Destroy();
        host_ = &interchange_test::SharedHost();
        // The host and its log are shared between tests, so the length before the load marks where
        // its own lines start: with 12 entries before and 15 after, entries 12 to 14 are kept.
        const size_t before = host_->log().entries("logsys").size();
        scene_ = std::make_unique<orvo::HostScene>();
        ASSERT_NO_THROW(interchange_test::LoadScene(*host_, *scene_, path_, {}));
        events_.clear();
        const auto entries = host_->log().entries("logsys");
        for (size_t i = before; i < entries.size(); ++i)
            events_.push_back(entries[i]->text);
    }

    Scene &Model() { return scene_->model(); }

    // Keeps the order of the scene's item list, which the tests rely on when they match influences
    // to clusters by index.
    std::vector<Item *> OfType(const char *type)
    {
        std::vector<Item *> out;
        for (const auto &item : Model().items())
            if (Model().isA(*item, type))
                out.push_back(item.get());
        return out;
    }

    // Gives the first item of that name, or null when there is none, which a test can use to show
    // that an item was not created.
    Item *Named(const char *name)
    {
        for (const auto &item : Model().items())
            if (std::string(item->name()) == name)
                return item.get();
        return nullptr;
    }

    // The item must exist and be a mesh, since the result of Named is dereferenced unchecked.
    const orvo::scene::Mesh &MeshNamed(const char *name) { return interchange_test::MeshOf(Model(), *Named(name)); }

    // Point values of the mesh's map of that type and name; empty when there is no such map.
    std::optional<std::map<uint32_t, std::vector<float>>> MapValues(const char *meshItem, const char *type, const char *name)
    {
        const orvo::scene::Mesh &mesh = MeshNamed(meshItem);
        for (uint32_t m = 0; m < mesh.mapCount(); ++m) {
            const orvo::scene::VertexMap &map = mesh.map(m);
            if (map.type() != orvo::scene::fourCC(type) || std::string(map.name()) != name)
                continue;
            std::map<uint32_t, std::vector<float>> values;
            // Only points that hold a value get an entry, so a stored weight of 0 can be told from
            // a point with no weight at all.
            for (uint32_t p : map.pointsWithValues())
                values[p].assign(map.point(p), map.point(p) + map.dimension());
            return values;
        }
        // No map at all gives nullopt, whereas a map without values gives an empty std::map;
        // checking the result as a condition therefore tests only that the map exists.
        return std::nullopt;
    }

    // Each comparison adds 0 or 1, so the total shows up maps that a lookup by name would miss.
    size_t MapCount(const char *meshItem, const char *type)
    {
        const orvo::scene::Mesh &mesh = MeshNamed(meshItem);
        size_t n = 0;
        for (uint32_t m = 0; m < mesh.mapCount(); ++m)
            n += mesh.map(m).type() == orvo::scene::fourCC(type);
        return n;
    }

    // The flag picks the side of the graph: for an influence in "deformers", true gives the mesh
    // it deforms and false the bone that drives it. The graph must exist.
    std::vector<Item *> Links(const char *graph, const Item &item, bool to)
    {
        const orvo::scene::ItemGraph &g = *Model().itemGraph(graph);
        const orvo::scene::ItemGraph::Side side = to ? g.sideA(item) : g.sideB(item);
        return {side.begin(), side.end()};
    }

    // Reads the value in the Setup action, as Number and Integer below do; the item must have a
    // channel of that name.
    std::string Text(const Item &item, const char *channel)
    {
        return Model().channels(Action::Setup).readString(item, Model().channelIndex(item, channel));
    }
    double Number(const Item &item, const char *channel)
    {
        return Model().channels(Action::Setup).readDouble(item, Model().channelIndex(item, channel));
    }
    int32_t Integer(const Item &item, const char *channel)
    {
        return Model().channels(Action::Setup).readInt(item, Model().channelIndex(item, channel));
    }

    // Compares whole lines, so an expected text has to match to the last character.
    bool Logged(const std::string &text) const { return std::count(events_.begin(), events_.end(), text) > 0; }

    fs::path path_;
    orvo::Host *host_ = nullptr;
    // Owns the items behind the pointers the helpers return; they are valid only until the next
    // Load replaces the scene.
    std::unique_ptr<orvo::HostScene> scene_;
    std::vector<std::string> events_;
};

// Builds the form MapValues returns, with a one-element vector for each point: {1, 0.25f} becomes
// 1 -> {0.25f}.
std::map<uint32_t, std::vector<float>> Weights(std::initializer_list<std::pair<uint32_t, float>> values)
{
    std::map<uint32_t, std::vector<float>> out;
    for (const auto &[point, weight] : values)
        out[point] = {weight};
    return out;
}

// None of the clusters here uses eNormalize; in that case the maps carry the clusters' names and
// the influences stand without a group.
TEST_F(DeformerImport, ClustersWithoutNormalizeModeGiveOneMapPerClusterAndNoGroup)
{
    Rig rig;
    fbx::FbxSkin *skin = rig.Skin("Skin");
    // Two clusters share point 1; a weight of 0 is written, weights are not normalised.
    rig.Cluster(skin, "HipCluster", rig.hip, fbx::FbxCluster::eTotalOne, {{0, 1.0}, {1, 0.25}, {3, 0.0}});
    rig.Cluster(skin, "KneeCluster", rig.knee, fbx::FbxCluster::eTotalOne, {{1, 0.75}, {2, 0.5}});
    Load(rig);

    // Exact comparison works because these weights, such as 0.25 and 0.75, have exact float
    // values.
    EXPECT_EQ(MapValues("Body", "WGHT", "HipCluster"), Weights({{0, 1.0f}, {1, 0.25f}, {3, 0.0f}}));
    EXPECT_EQ(MapValues("Body", "WGHT", "KneeCluster"), Weights({{1, 0.75f}, {2, 0.5f}}));
    EXPECT_TRUE(OfType("deformGroup").empty());
    const auto influences = OfType("genInfluence");
    ASSERT_EQ(influences.size(), 2u);
    const std::pair<const char *, const char *> expected[] = {{"HipCluster", "Hip"}, {"KneeCluster", "Knee"}};
    // Influences are expected in the order the clusters were added: Hip's first, Knee's second.
    for (size_t i = 0; i < influences.size(); ++i) {
        const Item &influence = *influences[i];
        EXPECT_EQ(Text(influence, "name"), expected[i].first);
        EXPECT_EQ(Integer(influence, "type"), 0);   // "mapWeight"
        ASSERT_EQ(Links("deformers", influence, false).size(), 1u);
        EXPECT_STREQ(Links("deformers", influence, false)[0]->name(), expected[i].second);
        ASSERT_EQ(Links("deformers", influence, true).size(), 1u);
        EXPECT_EQ(Links("deformers", influence, true)[0], Named("Body"));
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(events_.empty()) << events_.front();
}

// One eNormalize cluster changes the form of the whole skin: the additive cluster also joins the
// group, and maps are named "__item_" plus the bone's name instead of after the cluster.
TEST_F(DeformerImport, ANormalizeClusterGathersInfluencesUnderADeformGroupNamedAfterTheSkin)
{
    Rig rig;
    fbx::FbxSkin *skin = rig.Skin("LegSkin");
    rig.Cluster(skin, "HipCluster", rig.hip, fbx::FbxCluster::eNormalize, {{0, 1.0}, {1, 0.5}});
    // Linked to the same bone as the next cluster, so the values expected in "__item_Knee" come
    // from KneeCluster alone.
    rig.Cluster(skin, "Empty", rig.knee, fbx::FbxCluster::eNormalize, {});   // no weights: no influence
    rig.Cluster(skin, "KneeCluster", rig.knee, fbx::FbxCluster::eAdditive, {{1, 0.5}, {2, 1.0}});
    Load(rig);

    EXPECT_EQ(MapValues("Body", "WGHT", "__item_Hip"), Weights({{0, 1.0f}, {1, 0.5f}}));
    EXPECT_EQ(MapValues("Body", "WGHT", "__item_Knee"), Weights({{1, 0.5f}, {2, 1.0f}}));
    // Two in all: neither the empty cluster nor the clusters' own names gave a further map.
    EXPECT_EQ(MapCount("Body", "WGHT"), 2u);
    const auto groups = OfType("deformGroup");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(groups[0]->name(), "LegSkin");
    const auto influences = OfType("genInfluence");
    ASSERT_EQ(influences.size(), 2u);
    for (const Item *influence : influences) {
        EXPECT_EQ(Links("deformTree", *influence, true), std::vector<Item *>{groups[0]});
        EXPECT_EQ(Links("deformers", *influence, true), std::vector<Item *>{Named("Body")});
    }
    EXPECT_EQ(Text(*influences[1], "name"), "__item_Knee");
    EXPECT_STREQ(Links("deformers", *influences[1], false).at(0)->name(), "Knee");
    EXPECT_TRUE(events_.empty()) << events_.front();
}

// Skins the host cannot take end with an error line; the load goes on and the mesh's blend
// shapes still come in.
TEST_F(DeformerImport, RefusedAndBrokenSkinsAreReportedAndTheLoadGoesOn)
{
    struct Case {
        const char *name;
        std::function<void(Rig &)> build;
        // Complete log lines, each of which must appear.
        std::vector<std::string> errors;
        // The weight maps that must exist after the load, and no others.
        std::vector<std::string> maps;
    };
    const std::vector<Case> cases = {
        {"additive first",
         [](Rig &r) {
             // An additive cluster is refused in first place only; the test above has one after a
             // normalize cluster and it is accepted.
             auto *skin = r.Skin("Skin");
             r.Cluster(skin, "A", r.hip, fbx::FbxCluster::eAdditive, {{0, 1.0}});
             r.Cluster(skin, "B", r.knee, fbx::FbxCluster::eNormalize, {{1, 1.0}});
         },
         {"Failed to process skin deformer:Skin"},
         {}},
        {"no clusters", [](Rig &r) { r.Skin("Skin"); },
         {"Unable to evaluate the bind pose, skinning data missing or incomplete",
          "There are no clusters in skin deformer:Skin", "Failed to process skin deformer:Skin"},
         {}},
        {"cluster without a link",
         [](Rig &r) {
             auto *skin = r.Skin("Skin");
             r.Cluster(skin, "Loose", nullptr, fbx::FbxCluster::eTotalOne, {{0, 1.0}});
             // This cluster is sound, but the skin is given up at "Loose", so no map called
             // "Never" may appear.
             r.Cluster(skin, "Never", r.knee, fbx::FbxCluster::eTotalOne, {{1, 1.0}});
         },
         {"Failed to find link: for cluster:Loose", "Failed to process skin deformer:Skin"},
         {"Loose"}},   // written before the link is looked up
        {"a second skin after a failed one",
         [](Rig &r) {
             r.Cluster(r.Skin("First"), "A", r.hip, fbx::FbxCluster::eAdditive, {{0, 1.0}});
             // The second skin would load on its own, yet it leaves neither a map nor an error
             // line: after the first one fails, the mesh gets no further skin.
             r.Cluster(r.Skin("Second"), "B", r.knee, fbx::FbxCluster::eTotalOne, {{1, 1.0}});
         },
         {"Failed to process skin deformer:First"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        c.build(rig);
        // Added after the skins, so its morph map shows that the mesh's remaining deformers are
        // still read once a skin has failed.
        rig.Shape(rig.mesh, "Smile", 0.0, {{4, fbx::FbxVector4(0, 1, 0)}});
        Load(rig);
        // The exact count rules out extra lines: the case without clusters has three errors and so
        // four lines.
        EXPECT_EQ(events_.size(), c.errors.size() + 1);   // and the summary
        for (const std::string &error : c.errors)
            EXPECT_TRUE(Logged(error)) << error;
        // Together with the lookups by name below, this proves that the listed maps are the only
        // ones.
        EXPECT_EQ(MapCount("Body", "WGHT"), c.maps.size());
        for (const std::string &map : c.maps)
            EXPECT_TRUE(MapValues("Body", "WGHT", map.c_str())) << map;
        EXPECT_TRUE(MapValues("Body", "MORF", "Smile"));
    }
}

TEST_F(DeformerImport, OutOfRangeWeightsAreKeptAsTheFileHasThem)
{
    Rig rig;
    // The strip has points 0 to 5, so 99 names none of them; 1.5 and -0.5 lie on either side of
    // the usual 0 to 1 and must not be clamped.
    rig.Cluster(rig.Skin("Skin"), "Wild", rig.hip, fbx::FbxCluster::eTotalOne, {{0, 1.5}, {99, 1.0}, {2, -0.5}});
    Load(rig);
    // The point the mesh lacks is passed over without a line.
    EXPECT_EQ(MapValues("Body", "WGHT", "Wild"), Weights({{0, 1.5f}, {2, -0.5f}}));
    EXPECT_TRUE(events_.empty()) << events_.front();
}

TEST_F(DeformerImport, BlendShapeTargetsBecomeRelativeOffsetsInMetresUnderOneMorphGroup)
{
    Rig rig;
    // A second mesh with its own target shows that the morph group is shared by the whole scene,
    // not made for each mesh.
    fbx::FbxMesh *other = rig.Strip("Other", "OtherMesh");
    rig.Shape(rig.mesh, "Raise", 50.0, {{5, fbx::FbxVector4(1, 0, 0)}, {1, fbx::FbxVector4(0, -2, 0.5)}});
    rig.Shape(other, "Tilt", 100.0, {{0, fbx::FbxVector4(0, 0, 3)}});
    Load(rig);

    // The file is in centimetres: offsets come in a hundredth; unnamed points hold nothing.
    const auto raise = MapValues("Body", "MORF", "Raise");
    ASSERT_TRUE(raise);
    // Two of the six points were moved; the other four must have no entry, not an entry of zeros.
    ASSERT_EQ(raise->size(), 2u);
    EXPECT_EQ(raise->at(5), (std::vector<float>{0.01f, 0.0f, 0.0f}));
    // The offset (0, -2, 0.5) in centimetres is (0, -0.02, 0.005) in metres.
    EXPECT_EQ(raise->at(1), (std::vector<float>{0.0f, -0.02f, 0.005f}));
    EXPECT_EQ(MapValues("Other", "MORF", "Tilt"), (std::map<uint32_t, std::vector<float>>{{0, {0.0f, 0.0f, 0.03f}}}));

    const auto groups = OfType("groupLocator");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_STREQ(groups[0]->name(), "MorphGroup");
    // Each morph item is named mesh, underscore, target, and its strength is the channel's
    // percentage over 100.
    const std::tuple<const char *, const char *, const char *, double> morphs[] = {
        {"Body_Raise", "Body", "Raise", 0.5}, {"Other_Tilt", "Other", "Tilt", 1.0}};
    for (const auto &[name, mesh, map, strength] : morphs) {
        SCOPED_TRACE(name);
        const Item *morph = Named(name);
        ASSERT_TRUE(morph);
        EXPECT_TRUE(Model().isA(*morph, "morphDeform"));
        EXPECT_EQ(morph->parent(), groups[0]);
        EXPECT_EQ(Links("deformers", *morph, true), std::vector<Item *>{Named(mesh)});
        EXPECT_EQ(Text(*morph, "mapName"), map);
        EXPECT_DOUBLE_EQ(Number(*morph, "strength"), strength);
        EXPECT_EQ(Integer(*morph, "visible"), 2);
    }
    EXPECT_TRUE(events_.empty()) << events_.front();
}

// Options handed to the host's loader-options service for the loads of one test, as the
// options command leaves them; the service is cleared again at the end.
class HeldLoadOptions {
public:
    // Creates the loader's own options object, fills it through its stream interface and hands it
    // to the service. If any step fails, the rest is skipped and Held() stays false, so a test
    // must check it before loading.
    explicit HeldLoadOptions(const LoadOptions &options)
    {
        orvo::Host &host = interchange_test::SharedHost();
        void *loader = nullptr;
        void *spawned = nullptr;
        void *stream = nullptr;
        if (ZR_FAILED(host.modules().front()->generate("fbx2013", IID_IZrLoader1, &loader)))
            return;
        // The interfaces are called in C style: the pointer leads to the function table, and the
        // object is passed again as the first argument.
        auto **face = static_cast<vt_IZrLoader1 **>(loader);
        if (ZR_SUCCEEDED((*face)->SpawnOptions(face, &spawned)) &&
            ZR_SUCCEEDED(ZrQueryInterface(spawned, &IID_IZrStreamIO, &stream))) {
            // The record writes the options in their stored form, from which the spawned object
            // then reads them back.
            LoadOptionsIO record;
            record.Options() = options;
            BlockStream block;
            auto **io = static_cast<vt_IZrStreamIO **>(stream);
            // The order of the conditions is needed: the block must be written before it can be
            // read, and the service is asked for only once the options object is filled.
            if (ZR_SUCCEEDED(record.Write(block.Writer())) && ZR_SUCCEEDED((*io)->Read(io, block.Reader())) &&
                ZR_SUCCEEDED(ZrQueryInterface(host.context(), &IID_IZrLoaderOptionsService, &service_)))
                held_ = ZR_SUCCEEDED((*Service())->SetOptions(Service(), spawned));
            // These releases give up the constructor's own references; service_ is kept, as the
            // destructor needs it.
            ZrRelease(stream);
        }
        if (spawned)
            ZrRelease(spawned);
        ZrRelease(loader);
    }
    // Clears the options while service_ is still held, since the call goes through it, and only if
    // they were set. Without this, later tests on the shared host would load with them.
    ~HeldLoadOptions()
    {
        if (held_)
            (*Service())->SetOptions(Service(), nullptr);
        if (service_)
            ZrRelease(service_);
    }
    // A copy would clear the options and release the service a second time.
    HeldLoadOptions(const HeldLoadOptions &) = delete;
    HeldLoadOptions &operator=(const HeldLoadOptions &) = delete;
    bool Held() const { return held_; }

private:
    vt_IZrLoaderOptionsService **Service() const { return static_cast<vt_IZrLoaderOptionsService **>(service_); }
    // Stays null when a step before the service query fails, and the destructor then has nothing
    // to release.
    void *service_ = nullptr;
    bool held_ = false;
};

TEST_F(DeformerImport, WithoutBlendShapesSkinsStillComeIn)
{
    LoadOptions options;
    options.loadBlendShapes = false;
    // Must be in place before Load and live until after it; as a local of the test it clears the
    // options when the test ends.
    HeldLoadOptions held(options);
    // Stops the test here if the options did not reach the service, as the checks below would then
    // judge a load made without them.
    ASSERT_TRUE(held.Held());
    Rig rig;
    rig.Cluster(rig.Skin("Skin"), "HipCluster", rig.hip, fbx::FbxCluster::eTotalOne, {{0, 1.0}});
    rig.Shape(rig.mesh, "Raise", 50.0, {{5, fbx::FbxVector4(1, 0, 0)}});
    Load(rig);
    EXPECT_EQ(MapCount("Body", "WGHT"), 1u);
    EXPECT_EQ(MapCount("Body", "MORF"), 0u);
    // Switching blend shapes off has to leave out the morph items and their group as well as the
    // map values.
    EXPECT_TRUE(OfType("morphDeform").empty());
    EXPECT_EQ(Named("MorphGroup"), nullptr);
}

} // namespace
