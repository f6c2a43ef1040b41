// What other programs rely on in the files we write: user enums always carry their item list,
// blend-shape in-betweens are never silently turned into other shapes, clusters hold the
// geometry's bind matrix relative to the bone's, and objects the writer cannot write are named
// in the exporter's warnings instead of vanishing.
#include <gtest/gtest.h>

#include <fbx/document/object_name.hpp>
#include <fbx/document/reader.hpp>
#include <fbx/document/writer.hpp>

#include "export_support.hpp"

using namespace fbx;
using namespace fbx_test;

namespace {

// Builds small scenes by hand, writes them at chosen versions and inspects the records that other
// readers depend on. build takes a scene through document and bytes back to records, and returns
// these together with the warnings raised on the way, so a test can compare what was written with
// what was reported. The lookups return pointers into the document, so the Written object must
// stay alive while they are in use. The last test goes through FbxExporter and reads the warnings
// from there.
struct Written
{
    doc::Document document;
    std::vector<std::string> warnings;
};

// Only the version is set, so the encoding stays at the default of ExportOptions. Tests that loop
// over kExportCases skip its ascii entries, because that flag cannot be passed on here.
Written build(const FbxScene &scene, std::uint32_t version)
{
    ExportOptions options;
    options.version = version;
    Written w;
    // Warnings are gathered here, while the scene is turned into records; the serialization below
    // is not given the list.
    const doc::Document built = BuildExportDocument(scene, options, &w.warnings);
    auto bytes = doc::writeDocument(built);
    EXPECT_TRUE(bytes);
    auto read = doc::readDocument(
        doc::Source::copy(std::span(reinterpret_cast<const std::byte *>(bytes->data()), bytes->size())));
    EXPECT_TRUE(read.document);
    w.document = std::move(*read.document);
    return w;
}

// Accepts a null record, so a lookup can be passed in directly. If the property "Side" were
// missing, the comparison would fail with an empty string and no null pointer would be followed.
std::string text(const doc::Record *r, std::size_t i = 0)
{
    const doc::Value *v = r ? r->valueAt(i) : nullptr;
    return v && v->asString() ? std::string(*v->asString()) : std::string();
}

// The first match in file order wins. quadMesh gives mesh and node the same name, so looking up
// "Sheet" finds the geometry only because it is written ahead of the node; the in-between test
// relies on that.
const doc::Record *objectNamed(const doc::Document &d, std::string_view name)
{
    for (const doc::Record &o : d.section("Objects")->children())
        if (doc::splitObjectName(text(&o, 1)).name == name)
            return &o;
    return nullptr;
}

// Hands back the whole P record, so callers can read the value and item list as well as test for
// presence. Null means the object has no such property.
const doc::Record *propertyRecord(const doc::Record &object, std::string_view name)
{
    if (const doc::Record *props = object.child("Properties70"))
        for (const doc::Record &p : props->childrenNamed("P"))
            if (text(&p) == name)
                return &p;
    return nullptr;
}

FbxMesh *quadMesh(FbxScene *scene, const char *name)
{
    FbxMesh *mesh = FbxMesh::Create(scene, name);
    mesh->InitControlPoints(4);
    // The two bits of i give x and y: point 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is (1,1).
    for (int i = 0; i < 4; ++i)
        mesh->SetControlPointAt(FbxVector4(i & 1, i >> 1, 0, 0), i);
    mesh->BeginPolygon();
    // The order 0, 1, 3, 2 walks round the border of the square. Taken as 0, 1, 2, 3 the sides
    // would cross.
    for (int i : {0, 1, 3, 2})
        mesh->AddPolygon(i);
    mesh->EndPolygon();
    FbxNode *node = FbxNode::Create(scene, name);
    node->SetNodeAttribute(mesh);
    scene->GetRootNode()->AddChild(node);
    return mesh;
}

TEST(ExportForReaders, UserEnumsCarryTheirItemListEvenWhenEmpty)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    FbxNode *node = FbxNode::Create(scene, "Holder");
    scene->GetRootNode()->AddChild(node);
    // "Look" gets a value but no items, "Side" gets two items. Both carry the user-defined flag,
    // which sets them apart from the class enum checked at the end.
    FbxProperty empty = FbxProperty::Create(node, FbxEnumDT, "Look");
    empty.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    empty.Set(1);
    FbxProperty listed = FbxProperty::Create(node, FbxEnumDT, "Side");
    listed.ModifyFlag(FbxPropertyFlags::eUserDefined, true);
    listed.AddEnumValue("left");
    listed.AddEnumValue("right");

    for (const ExportCase &c : kExportCases) {
        if (c.ascii)
            continue;
        const Written w = build(*scene, c.version);
        const doc::Record *model = objectNamed(w.document, "Holder");
        ASSERT_NE(model, nullptr);
        const doc::Record *look = propertyRecord(*model, "Look");
        ASSERT_NE(look, nullptr) << c.version;
        // The six are name, type, label, flags, the value at index 4 and the item list at index 5.
        // An empty list must still take its place, or the count would drop to five.
        ASSERT_EQ(look->values().size(), 6u) << "value and item list, at " << c.version;
        EXPECT_EQ(*look->valueAt(4)->asInt(), 1);
        EXPECT_EQ(text(look, 5), "");
        // Items are joined by a tilde in the order they were added.
        EXPECT_EQ(text(propertyRecord(*model, "Side"), 5), "left~right");
    }
    // Class enums keep the form other writers give them: the value alone.
    const Written w = build(*scene, 7300);
    const doc::Record *inherit = propertyRecord(*objectNamed(w.document, "Holder"), "InheritType");
    // The property may be absent from the file; only when it is written must it stop after the
    // value.
    if (inherit) {
        EXPECT_EQ(inherit->values().size(), 5u);
    }
}

// A channel with a target at 50 and its full target at 100.
FbxBlendShapeChannel *inBetweenChannel(FbxScene *scene, FbxMesh *mesh)
{
    FbxBlendShape *blend = FbxBlendShape::Create(scene, "Blend");
    mesh->AddDeformer(blend);
    FbxBlendShapeChannel *channel = FbxBlendShapeChannel::Create(scene, "Raise");
    blend->AddBlendShapeChannel(channel);
    for (const auto &[name, weight, lift] : {std::tuple{"RaiseHalf", 50.0, 0.25}, std::tuple{"RaiseFull", 100.0, 1.0}}) {
        FbxShape *shape = FbxShape::Create(scene, name);
        shape->InitControlPoints(4);
        // A shape holds complete positions, not offsets, so all four points are copied and only
        // point 3 is raised. Its height is 0.25 at weight 50 and 1.0 at weight 100. Scaling the
        // full shape by half would give 0.5, so the half target cannot be derived from the other.
        for (int i = 0; i < 4; ++i) {
            FbxVector4 p = mesh->GetControlPointAt(i);
            if (i == 3)
                p[2] += lift;
            shape->SetControlPointAt(p, i);
        }
        channel->AddTargetShape(shape, weight);
    }
    return channel;
}

TEST(ExportForReaders, InBetweenTargetsAreKeptFromTheirFirstVersionAndWarnedBefore)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    FbxMesh *mesh = quadMesh(scene, "Sheet");
    inBetweenChannel(scene, mesh);

    for (std::uint32_t version : {7000u, 7100u}) {
        const Written w = build(*scene, version);
        const doc::Record *geometry = objectNamed(w.document, "Sheet");
        ASSERT_NE(geometry, nullptr);
        // One shape, the full one, with its weight property: not the half one as a full shape.
        std::vector<std::string> shapes;
        for (const doc::Record &s : geometry->childrenNamed("Shape"))
            shapes.push_back(text(&s));
        EXPECT_EQ(shapes, std::vector<std::string>{"RaiseFull"}) << version;
        EXPECT_NE(propertyRecord(*geometry, "RaiseFull"), nullptr);
        EXPECT_EQ(propertyRecord(*geometry, "RaiseHalf"), nullptr);
        // One warning for the channel, which it names by "Raise".
        ASSERT_EQ(w.warnings.size(), 1u) << version;
        EXPECT_NE(w.warnings[0].find("'Raise'"), std::string::npos) << w.warnings[0];
        EXPECT_NE(w.warnings[0].find("in-between"), std::string::npos) << w.warnings[0];
    }
    for (std::uint32_t version : {7200u, 7300u}) {
        const Written w = build(*scene, version);
        EXPECT_TRUE(w.warnings.empty()) << version;
        const doc::Record *channel = objectNamed(w.document, "Raise");
        ASSERT_NE(channel, nullptr);
        std::vector<double> full;
        ASSERT_TRUE(channel->child("FullWeights")->valueAt(0)->decodeInto(full));
        // One weight per target, in the order the targets were added: 50 belongs to "RaiseHalf"
        // and 100 to "RaiseFull".
        EXPECT_EQ(full, (std::vector<double>{50.0, 100.0}));
    }
}

// A missing record fails the expectation and leaves the list empty, which is why callers assert 16
// elements before they index into it.
std::vector<double> matrixOf(const doc::Record &object, const char *name)
{
    std::vector<double> m;
    const doc::Record *r = object.child(name);
    EXPECT_TRUE(r && r->valueAt(0) && r->valueAt(0)->decodeInto(m)) << name;
    return m;
}

// Readers take a cluster's "Transform" as inverse(TransformLink) x the geometry's world matrix
// at bind time; a bone away from the origin shows which of the two was written.
TEST(ExportForReaders, ClusterTransformIsRelativeToTheBoneBindMatrix)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    FbxMesh *mesh = quadMesh(scene, "Skinned");
    FbxAMatrix meshWorld, boneWorld;
    // Both matrices are far from identity and turn about different axes, and the mesh is also
    // scaled by 2. The mesh's world matrix, the relative one and a product in the wrong order
    // therefore all give different numbers.
    meshWorld.SetTRS(FbxVector4(1, 2, 3), FbxVector4(0, 0, 90), FbxVector4(2, 2, 2));
    boneWorld.SetTRS(FbxVector4(0, 5, 0), FbxVector4(30, 0, 0), FbxVector4(1, 1, 1));
    FbxNode *bone = FbxNode::Create(scene, "Bone");
    bone->SetNodeAttribute(FbxSkeleton::Create(scene, "Bone"));
    scene->GetRootNode()->AddChild(bone);
    FbxSkin *skin = FbxSkin::Create(scene, "Skin");
    mesh->AddDeformer(skin);
    FbxCluster *cluster = FbxCluster::Create(scene, "Cluster");
    cluster->SetLink(bone);
    cluster->AddControlPointIndex(0, 1.0);
    // The cluster in the scene keeps the mesh's world matrix; the relative form is expected only
    // in the file.
    cluster->SetTransformMatrix(meshWorld);
    cluster->SetTransformLinkMatrix(boneWorld);
    skin->AddCluster(cluster);

    const FbxAMatrix relative = boneWorld.Inverse() * meshWorld;
    for (const ExportCase &c : kExportCases) {
        if (c.ascii)
            continue;
        const Written w = build(*scene, c.version);
        const doc::Record *written = objectNamed(w.document, "Cluster");
        ASSERT_NE(written, nullptr) << c.version;
        const std::vector<double> transform = matrixOf(*written, "Transform"), link = matrixOf(*written, "TransformLink");
        ASSERT_EQ(transform.size(), 16u);
        ASSERT_EQ(link.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            // Element i of the flat list is row i / 4, column i % 4. Element 13 is row 3, column
            // 1, the y translation, which is 5 for the bone.
            EXPECT_NEAR(transform[i], relative[i / 4][i % 4], 1e-12) << c.version << " element " << i;
            EXPECT_NEAR(link[i], boneWorld[i / 4][i % 4], 1e-12) << c.version << " element " << i;
        }
    }
}

TEST(ExportForReaders, AttributesTheWriterCannotWriteAreListedInTheWarnings)
{
    ManagerPtr manager{FbxManager::Create()};
    FbxScene *scene = FbxScene::Create(manager.get(), "");
    // A writable object beside the two others; the count of two below shows that it raises no
    // warning.
    quadMesh(scene, "Kept");
    // What the reader makes of a NURBS curve or an LOD group: attributes of no writable kind.
    FbxNode *curveNode = FbxNode::Create(scene, "CurveNode");
    curveNode->SetNodeAttribute(FbxGeometry::Create(scene, "Curve"));
    scene->GetRootNode()->AddChild(curveNode);
    FbxNode *lodNode = FbxNode::Create(scene, "LodNode");
    lodNode->SetNodeAttribute(FbxNodeAttribute::Create(scene, "Lod"));
    scene->GetRootNode()->AddChild(lodNode);

    TempFile file("dropped");
    FbxExporter *exporter = FbxExporter::Create(manager.get(), "");
    ASSERT_TRUE(exporter->Initialize(file.path().c_str()));
    ASSERT_TRUE(exporter->Export(scene)) << exporter->GetLastErrorString();
    const std::vector<std::string> &warnings = exporter->GetWarnings();
    // One warning for each attribute that was left out, in the order their nodes were added. Each
    // names the node, so a user can find the place in the scene.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("'CurveNode'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("'Curve'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("'LodNode'"), std::string::npos) << warnings[1];

    // A scene of writable objects only gives none, also on a second export.
    curveNode->SetNodeAttribute(nullptr);
    lodNode->SetNodeAttribute(nullptr);
    ASSERT_TRUE(exporter->Export(scene));
    // Each Export starts its list afresh. If it appended, the two warnings of the first export
    // would still be here.
    EXPECT_TRUE(exporter->GetWarnings().empty());
}

} // namespace
