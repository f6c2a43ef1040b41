// Read, write in every version and encoding, read again: the same objects, names, properties
// and values; and Assimp reads what we wrote with the same counts and positions.
#include "assimp_summary.hpp"

#include "fixtures.hpp"

#include <assimp/Importer.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// One export setting: the version name for SetFileExportVersion and the writer index for
// Initialize. The name doubles as a key for FileVersionOfName and as part of the trace message, so
// it must be spelled as the exporter knows it.
struct Target
{
    const char *version;
    int writer;
};
// The four versions, newest first, for the binary writer and then for the text writer. A row added
// here is run on each fixture of the RoundTrip suite.
constexpr Target kTargets[] = {
    {"FBX201300", fbx::FbxIOPluginRegistry::kBinaryWriter}, {"FBX201200", fbx::FbxIOPluginRegistry::kBinaryWriter},
    {"FBX201100", fbx::FbxIOPluginRegistry::kBinaryWriter}, {"FBX201000", fbx::FbxIOPluginRegistry::kBinaryWriter},
    {"FBX201300", fbx::FbxIOPluginRegistry::kAsciiWriter},  {"FBX201200", fbx::FbxIOPluginRegistry::kAsciiWriter},
    {"FBX201100", fbx::FbxIOPluginRegistry::kAsciiWriter},  {"FBX201000", fbx::FbxIOPluginRegistry::kAsciiWriter},
};

// The process id keeps test processes that run side by side from writing the same file: stem
// "hierarchy" in process 4321 gives "hierarchy_4321.fbx". Within one process the same stem gives
// the same path again, so a caller finishes with one file before it writes the next.
std::string tempPath(const std::string &stem)
{
    return (std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(getpid()) + ".fbx")).string();
}

// Writes the scene with one target's writer and version, using a new exporter from the scene's own
// manager. On failure `error` receives the exporter's status text.
bool exportScene(fbx::FbxScene &scene, const std::string &path, const Target &t, std::string &error)
{
    auto *exporter = fbx::FbxExporter::Create(scene.GetFbxManager(), "");
    // The chain stops at the first step that fails, so Export does not run after a refused path,
    // writer or version, and the status read below still tells of the step that failed.
    const bool ok = exporter->Initialize(path.c_str(), t.writer) && exporter->SetFileExportVersion(t.version) &&
                    exporter->Export(&scene);
    // Copied into the caller's string before Destroy, because the text comes from the exporter's
    // own status.
    error = exporter->GetStatus().GetErrorString();
    exporter->Destroy();
    return ok;
}

// Compares the first `n` values, with the tolerance scaled by the value in `a` but not below `tol`
// itself. With 1e-6, a value of 500 may be off by 0.0005 and a value of 0.2 by 0.000001. Both
// sequences must hold at least `n` values. The first mismatch ends this helper, while its caller
// carries on.
template <class A, class B> void expectNearAll(const A &a, const B &b, std::size_t n, double tol, const char *what)
{
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_NEAR(a[i], b[i], tol * std::max(1.0, std::fabs(static_cast<double>(a[i])))) << what << " " << i;
}

// `tol` is relative: our own files keep every digit; other writers' text files keep about six.
void expectSameProperties(const fbx::FbxObject &a, const fbx::FbxObject &b, double tol)
{
    // The partner in `b` is looked up by name, so the two objects may hold their properties in a
    // different order.
    for (auto p = a.GetFirstProperty(); p.IsValid(); p = a.GetNextProperty(p)) {
        const fbx::FbxProperty q = b.FindProperty(p.GetName());
        // A fatal check, because the lines below read through the property's data. It ends the
        // walk for this object.
        ASSERT_TRUE(q.IsValid()) << a.GetName() << "." << p.GetName();
        const fbx::FbxPropertyData &x = *p.Data(), &y = *q.Data();
        EXPECT_EQ(x.type, y.type) << a.GetName() << "." << p.GetName();
        const fbx::EFbxType t = x.type.GetType();
        // Whole-number kinds must match exactly. A relative tolerance of 1e-6 would let 5,000,000
        // differ by 5, which is wrong for a time or an enum index.
        if (t == fbx::eFbxBool || t == fbx::eFbxInt || t == fbx::eFbxEnum || t == fbx::eFbxTime || t == fbx::eFbxLongLong) {
            EXPECT_EQ(x.integer, y.integer) << a.GetName() << "." << p.GetName();
        }
        // All four numbers are compared whatever the type is, so slots that a type does not use
        // must agree as well.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(x.number[i], y.number[i], tol * std::max(1.0, std::fabs(x.number[i]))) << a.GetName() << "." << p.GetName();
        EXPECT_EQ(x.text, y.text) << a.GetName() << "." << p.GetName();
        EXPECT_EQ(x.EnumItems(), y.EnumItems()) << a.GetName() << "." << p.GetName();
        // The mask picks out the user-defined bit; the other flags may differ between the two
        // scenes.
        EXPECT_EQ(x.flags & fbx::FbxPropertyFlags::eUserDefined, y.flags & fbx::FbxPropertyFlags::eUserDefined);
    }
}

// Pairs the objects of type T by index, so their order in the scene is part of what must survive
// the round trip.
template <class T> void expectSameObjects(const fbx::FbxScene &a, const fbx::FbxScene &b, double tol)
{
    // Fatal, so that the index below stays in range for `b` too.
    ASSERT_EQ(a.GetSrcObjectCount<T>(), b.GetSrcObjectCount<T>()) << T::ClassId.GetName();
    for (int i = 0; i < a.GetSrcObjectCount<T>(); ++i) {
        const T *x = a.GetSrcObject<T>(i);
        const T *y = b.GetSrcObject<T>(i);
        EXPECT_EQ(x->Name(), y->Name()) << T::ClassId.GetName();
        // T may be a base class such as FbxNodeAttribute, so the concrete class is compared too: a
        // camera that came back as a light would fail here.
        EXPECT_STREQ(x->GetClassId().GetName(), y->GetClassId().GetName());
        expectSameProperties(*x, *y, tol);
    }
}

// Compares names and properties type by type first, then what lies outside the properties: the
// node tree, mesh data, skin weights and matrices, animation keys, shapes and scene settings. The
// default tolerance suits files we wrote ourselves; a caller with another writer's text files
// passes a wider one.
void expectSameScene(const fbx::FbxScene &a, const fbx::FbxScene &b, double tol = 1e-6)
{
    expectSameObjects<fbx::FbxNode>(a, b, tol);
    expectSameObjects<fbx::FbxNodeAttribute>(a, b, tol);
    expectSameObjects<fbx::FbxSurfaceMaterial>(a, b, tol);
    expectSameObjects<fbx::FbxTexture>(a, b, tol);
    expectSameObjects<fbx::FbxAnimStack>(a, b, tol);
    expectSameObjects<fbx::FbxAnimCurveNode>(a, b, tol);
    expectSameObjects<fbx::FbxBlendShapeChannel>(a, b, tol);
    for (int i = 0; i < a.GetNodeCount(); ++i) {
        const fbx::FbxNode *x = a.GetNode(i), *y = b.GetNode(i);
        // The scenes hold separate objects, so parents are matched by name and not by pointer. A
        // node without a parent counts as the empty name.
        EXPECT_EQ(x->GetParent() ? x->GetParent()->Name() : "", y->GetParent() ? y->GetParent()->Name() : "");
        EXPECT_EQ(x->GetMaterialCount(), y->GetMaterialCount());
        EXPECT_EQ(x->GetNodeAttributeCount(), y->GetNodeAttributeCount());
    }
    for (int i = 0; i < a.GetSrcObjectCount<fbx::FbxMesh>(); ++i) {
        const auto *x = a.GetSrcObject<fbx::FbxMesh>(i), *y = b.GetSrcObject<fbx::FbxMesh>(i);
        // This assertion sits directly in expectSameScene, so a mismatch ends the whole scene
        // comparison before the loop could read past the points of `y`.
        ASSERT_EQ(x->GetControlPointsCount(), y->GetControlPointsCount());
        for (int v = 0; v < x->GetControlPointsCount(); ++v)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(x->GetControlPoints()[v][k], y->GetControlPoints()[v][k], tol * std::max(1.0, std::fabs(x->GetControlPoints()[v][k])));
        ASSERT_EQ(x->GetPolygonVertexCount(), y->GetPolygonVertexCount());
        // This form of std::equal takes no end for the second range and reads as many values from
        // `y` as `x` has, which is why the counts are asserted first. Vertex indices must match
        // exactly.
        EXPECT_TRUE(std::equal(x->GetPolygonVertices(), x->GetPolygonVertices() + x->GetPolygonVertexCount(), y->GetPolygonVertices()));
        EXPECT_EQ(x->GetPolygonCount(), y->GetPolygonCount());
        EXPECT_EQ(x->GetMeshEdgeCount(), y->GetMeshEdgeCount());
        EXPECT_EQ(x->GetLayerCount(), y->GetLayerCount());
        // For these kinds of layer element the count, names and mapping modes must agree. The
        // count is asserted so that `e` is a valid index in both meshes.
        for (auto type : {fbx::FbxLayerElement::eNormal, fbx::FbxLayerElement::eUV, fbx::FbxLayerElement::eVertexColor,
                          fbx::FbxLayerElement::eMaterial, fbx::FbxLayerElement::eSmoothing, fbx::FbxLayerElement::eTangent}) {
            ASSERT_EQ(x->GetElementCount(type), y->GetElementCount(type)) << type;
            for (int e = 0; e < x->GetElementCount(type); ++e) {
                EXPECT_STREQ(x->GetElement(type, e)->GetName(), y->GetElement(type, e)->GetName());
                EXPECT_EQ(x->GetElement(type, e)->GetMappingMode(), y->GetElement(type, e)->GetMappingMode());
            }
        }
        if (x->GetElementUVCount()) {
            // The direct array is read as a flat run of numbers, so both coordinates of a UV pass
            // through the same loop.
            const auto &u = x->GetElementUV(0)->GetDirectArray().Scalars(), &v = y->GetElementUV(0)->GetDirectArray().Scalars();
            ASSERT_EQ(u.size(), v.size());
            expectNearAll(u, v, u.size(), tol, "uv");
        }
        EXPECT_EQ(x->GetDeformerCount(), y->GetDeformerCount());
    }
    ASSERT_EQ(a.GetSrcObjectCount<fbx::FbxCluster>(), b.GetSrcObjectCount<fbx::FbxCluster>());
    for (int i = 0; i < a.GetSrcObjectCount<fbx::FbxCluster>(); ++i) {
        const auto *x = a.GetSrcObject<fbx::FbxCluster>(i), *y = b.GetSrcObject<fbx::FbxCluster>(i);
        ASSERT_EQ(x->GetControlPointIndicesCount(), y->GetControlPointIndicesCount());
        expectNearAll(x->GetControlPointWeights(), y->GetControlPointWeights(), x->GetControlPointIndicesCount(), tol, "weight");
        fbx::FbxAMatrix mx, my;
        x->GetTransformLinkMatrix(mx);
        y->GetTransformLinkMatrix(my);
        // The matrix is compared row by row, four numbers at a time, with the tolerance scaled to
        // each number.
        for (int r = 0; r < 4; ++r)
            expectNearAll(mx[r], my[r], 4, tol, "link matrix");
        // A cluster may have no link; it then counts as the empty name, so a link lost on one side
        // shows as a difference.
        EXPECT_EQ(x->GetLink() ? x->GetLink()->Name() : "", y->GetLink() ? y->GetLink()->Name() : "");
    }
    ASSERT_EQ(a.GetSrcObjectCount<fbx::FbxAnimCurve>(), b.GetSrcObjectCount<fbx::FbxAnimCurve>());
    for (int i = 0; i < a.GetSrcObjectCount<fbx::FbxAnimCurve>(); ++i) {
        const auto &x = a.GetSrcObject<fbx::FbxAnimCurve>(i)->Keys(), &y = b.GetSrcObject<fbx::FbxAnimCurve>(i)->Keys();
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t k = 0; k < x.size(); ++k) {
            // Key times and flags are exact, while the value gets the tolerance: a key that moves
            // by a single time unit is a failure.
            EXPECT_EQ(x[k].GetTime(), y[k].GetTime());
            // The 1.0f is needed because std::max wants both arguments of one type, and the key
            // value is a float.
            EXPECT_NEAR(x[k].GetValue(), y[k].GetValue(), tol * std::max(1.0f, std::fabs(x[k].GetValue())));
            EXPECT_EQ(x[k].GetFlags(), y[k].GetFlags());
        }
    }
    for (int i = 0; i < a.GetSrcObjectCount<fbx::FbxShape>(); ++i) {
        const auto *x = a.GetSrcObject<fbx::FbxShape>(i), *y = b.GetSrcObject<fbx::FbxShape>(i);
        ASSERT_EQ(x->GetControlPointsCount(), y->GetControlPointsCount());
        for (int v = 0; v < x->GetControlPointsCount(); ++v)
            EXPECT_NEAR(x->GetControlPoints()[v][2], y->GetControlPoints()[v][2], tol * std::max(1.0, std::fabs(x->GetControlPoints()[v][2])));
    }
    EXPECT_EQ(a.GetPoseCount(), b.GetPoseCount());
    // A scene may have no current animation stack; both sides must then lack one, or have stacks
    // of the same name.
    EXPECT_EQ(a.GetCurrentAnimationStack() ? a.GetCurrentAnimationStack()->Name() : "",
              b.GetCurrentAnimationStack() ? b.GetCurrentAnimationStack()->Name() : "");
    const auto &ga = a.GetGlobalSettings(), &gb = b.GetGlobalSettings();
    EXPECT_EQ(ga.GetAxisSystem(), gb.GetAxisSystem());
    EXPECT_EQ(ga.GetSystemUnit(), gb.GetSystemUnit());
    EXPECT_EQ(ga.GetTimeMode(), gb.GetTimeMode());
}

// The parameter is a fixture path relative to the fixture folder. The suite needs no shared
// set-up, so the class is empty.
class RoundTrip : public testing::TestWithParam<const char *>
{
};

// Imports the fixture once, then writes it for each target, reads the file back and compares. Each
// export starts from the first import and not from the previous file, so a loss in one target
// cannot pass on to the next.
TEST_P(RoundTrip, EveryVersionAndEncodingReadsBackTheSameScene)
{
    const auto path = ORVO_FIXTURE(GetParam());
    ORVO_REQUIRE_FIXTURE(path);
    auto original = fbx_test::importFile(path.string());
    ASSERT_TRUE(original->ok) << original->error;
    // Assimp leaks memory on blend shapes (which the sanitizer run reports), and reads FBX
    // 2011 (7100) and later only: those files are checked by our reader alone.
    const bool crossRead = original->scene->GetSrcObjectCount<fbx::FbxBlendShape>() == 0;
    // An Assimp importer owns the scene it returns, so this one stands outside the loop and keeps
    // `source` valid for all targets.
    Assimp::Importer sourceReader;
    const aiScene *source = crossRead ? sourceReader.ReadFile(path.string(), 0) : nullptr;
    // Passes without a source scene when no cross read is planned. Beyond this line, `crossRead`
    // means that `source` is not null.
    ASSERT_TRUE(source || !crossRead);
    for (const Target &t : kTargets) {
        SCOPED_TRACE(std::string(t.version) + (t.writer == fbx::FbxIOPluginRegistry::kAsciiWriter ? " ascii" : " binary"));
        const std::string out = tempPath(path.stem().string());
        std::string error;
        ASSERT_TRUE(exportScene(*original->scene, out, t, error)) << error;
        auto again = fbx_test::importFile(out);
        ASSERT_TRUE(again->ok) << again->error;
        int major, minor, revision;
        again->importer->GetFileVersion(major, minor, revision);
        // Major and minor are folded into one number: 7 and 1 give 7 * 1000 + 1 * 100 = 7100, the
        // number of FBX201100. The revision is left out.
        EXPECT_EQ(major * 1000 + minor * 100, static_cast<int>(fbx::FbxIOPluginRegistry::FileVersionOfName(t.version)));
        // The text after << is evaluated on failure alone, so front() is not called on an empty
        // list.
        EXPECT_TRUE(again->importer->GetWarnings().empty()) << again->importer->GetWarnings().front();
        expectSameScene(*original->scene, *again->scene);

        // FBX201000 is file version 7000, below what Assimp reads. The temporary file is removed
        // on this path too.
        if (!crossRead || std::string_view(t.version) == "FBX201000") {
            std::remove(out.c_str());
            continue;
        }
        Assimp::Importer reference;
        const aiScene *read = reference.ReadFile(out, 0);
        ASSERT_TRUE(read) << reference.GetErrorString();
        // Our side is summed from the original scene and not from the scene read back. A writer
        // mistake that our own reader happens to undo would therefore still show here.
        const fbx_test::Summary ours = fbx_test::ours(*original->scene), theirs = fbx_test::assimp(*read);
        EXPECT_EQ(ours.polygons, theirs.polygons);
        EXPECT_EQ(ours.corners, theirs.corners);
        EXPECT_EQ(ours.bones, theirs.bones);
        EXPECT_EQ(ours.animations, theirs.animations);
        // Compared inside EXPECT_TRUE, so a failure prints a short message and not both sets of
        // positions.
        EXPECT_TRUE(ours.positions == theirs.positions) << "positions differ";
        // These counts are checked against Assimp's reading of the source file, so both sides are
        // counted by the same rules.
        EXPECT_EQ(read->mNumMaterials, source->mNumMaterials);
        EXPECT_EQ(read->mNumCameras, source->mNumCameras);
        EXPECT_EQ(read->mNumLights, source->mNumLights);
        std::remove(out.c_str());
    }
}

// The last argument turns each path into a test name, since GoogleTest does not accept the slashes
// and dots of a path there.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip,
                         testing::Values("blender/armature_skin_anim.fbx", "blender/camera_lights_anim.fbx",
                                         "blender/hierarchy.fbx", "blender/mesh_attributes_embedded_textures.fbx",
                                         "blender/shape_keys_anim.fbx", "other-writers/a6_armature_skin_anim_from_glb.fbx",
                                         "other-writers/a6_hierarchy_from_glb_ascii.fbx"),
                         [](const auto &info) { return fbx_test::testNameOf(info.param); });

// Another writer's binary and text copies of one scene read as the same scene.
TEST(EncodingParity, BinaryAndTextCopiesGiveTheSameScene)
{
    // Each stem names a pair of files: the binary copy, and the text copy with "_ascii" added.
    for (const char *stem : {"a6_armature_skin_anim_from_glb", "a6_camera_lights_anim_from_glb", "a6_hierarchy_from_glb",
                             "a6_shape_keys_anim_from_glb"}) {
        SCOPED_TRACE(stem);
        const auto binary = ORVO_FIXTURE(std::string("other-writers/") + stem + ".fbx");
        const auto text = ORVO_FIXTURE(std::string("other-writers/") + stem + "_ascii.fbx");
        ORVO_REQUIRE_FIXTURE(binary);
        ORVO_REQUIRE_FIXTURE(text);
        auto a = fbx_test::importFile(binary.string());
        auto b = fbx_test::importFile(text.string());
        ASSERT_TRUE(a->ok && b->ok);
        // Six digits need the wider tolerance. 123.456789 written as 123.457 is off by 0.00021; a
        // tolerance of 1e-6 allows about 0.00012 and would fail, while 1e-4 allows about 0.012.
        expectSameScene(*a->scene, *b->scene, 1e-4);
    }
}

// Checks the refusals through return values and the status text; no scene is exported here.
TEST(Exporter, RefusesUnknownVersionsWritersAndFolders)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *exporter = fbx::FbxExporter::Create(m.get(), "");
    EXPECT_FALSE(exporter->SetFileExportVersion("FBX201400"));
    // Version names are matched with their case, so the lower-case spelling is refused.
    EXPECT_FALSE(exporter->SetFileExportVersion("fbx201300"));
    EXPECT_TRUE(exporter->SetFileExportVersion("FBX201000"));
    // The accepted name is turned into the file version number, and this works before Initialize
    // has been called.
    EXPECT_EQ(exporter->GetFileExportVersion(), 7000);
    // The missing folder is reported by Initialize already, before any Export, and the message
    // names the path.
    EXPECT_FALSE(exporter->Initialize("/no/such/folder/out.fbx", 0));
    EXPECT_NE(std::string(exporter->GetStatus().GetErrorString()).find("/no/such/folder"), std::string::npos);
    // The folder exists this time, so it is the writer index that is refused: 7 lies outside the
    // two formats counted below.
    EXPECT_FALSE(exporter->Initialize(tempPath("x").c_str(), 7));
    const fbx::FbxIOPluginRegistry &r = *m->GetIOPluginRegistry();
    ASSERT_EQ(r.GetWriterFormatCount(), 2);
    EXPECT_NE(std::string(r.GetWriterFormatDescription(0)).find("binary"), std::string::npos);
    EXPECT_EQ(std::string(r.GetWriterFormatDescription(1)).find("binary"), std::string::npos);
    // The version list ends with a null pointer: four names from newest to oldest at 0 to 3, then
    // null at 4. Callers can walk it without a count.
    const char *const *names = r.GetWritableVersions(1);
    EXPECT_STREQ(names[0], "FBX201300");
    EXPECT_STREQ(names[3], "FBX201000");
    EXPECT_EQ(names[4], nullptr);
}

} // namespace
