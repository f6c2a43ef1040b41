// Object-layer operations over the evaluation code: transforms of real files, axis conversion,
// layer baking and smoothing.
#include "scene_import_support.hpp"

#include "fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Runs scene-level evaluation on imported files and on small scenes built in memory. The file
// tests compare world positions after an axis conversion, and evaluated channels with the keys
// that drive them. The built scenes have answers that can be worked out by hand: the blend of two
// layers and the crease between two quads. This helper compares three components with a tolerance
// that grows with the expected value.
void expectNear(const fbx::FbxVector4 &a, const fbx::FbxVector4 &b, double tol, const std::string &what)
{
    // Below magnitude 1 the tolerance is absolute. Above it, the tolerance scales: an expected 200
    // with 1e-4 allows a difference of 0.02.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tol * std::max(1.0, std::fabs(a[i]))) << what << " component " << i;
}

// The same scene exported Y-up and Z-up: converting the Z-up one gives the Y-up world positions.
TEST(SceneEvaluation, ZUpSceneConvertedToYUpMatchesTheYUpExport)
{
    const auto yPath = ORVO_FIXTURE("blender/hierarchy.fbx");
    const auto zPath = ORVO_FIXTURE("blender/hierarchy_zup.fbx");
    ORVO_REQUIRE_FIXTURE(yPath);
    ORVO_REQUIRE_FIXTURE(zPath);
    auto y = fbx_test::importFile(yPath.string());
    auto z = fbx_test::importFile(zPath.string());
    ASSERT_TRUE(y->ok && z->ok);
    int sign = 0;
    // Confirms that the second file really is Z-up, since otherwise the conversion would have
    // nothing to do and the comparison would prove little.
    ASSERT_EQ(z->scene->GetGlobalSettings().GetAxisSystem().GetUpVector(sign), fbx::FbxAxisSystem::eZAxis);
    ASSERT_TRUE(fbx::FbxConvertScene(*z->scene, y->scene->GetGlobalSettings().GetAxisSystem()));
    EXPECT_EQ(z->scene->GetGlobalSettings().GetAxisSystem(), y->scene->GetGlobalSettings().GetAxisSystem());
    int compared = 0;
    // Index 0 is the root node, which is skipped. The others are matched by name, so the two files
    // may list them in different orders.
    for (int i = 1; i < y->scene->GetNodeCount(); ++i) {
        fbx::FbxNode *a = y->scene->GetNode(i);
        fbx::FbxNode *b = z->scene->FindNodeByName(a->GetName());
        ASSERT_TRUE(b) << a->GetName();
        // A point one unit along local X, through the whole chain, lands at the same place.
        const fbx::FbxVector4 p(1, 0.5, 0.25);
        expectNear(a->EvaluateGlobalTransform().MultT(p), b->EvaluateGlobalTransform().MultT(p), 1e-4, a->GetName());
        ++compared;
    }
    // A fixed count keeps the loop from passing on a scene that lost nodes.
    EXPECT_EQ(compared, 19);
}

TEST(SceneEvaluation, AnimatedTranslationEvaluatesThroughTheCurrentStack)
{
    const auto path = ORVO_FIXTURE("blender/armature_skin_anim.fbx");
    ORVO_REQUIRE_FIXTURE(path);
    auto imported = fbx_test::importFile(path.string());
    ASSERT_TRUE(imported->ok);
    fbx::FbxScene &s = *imported->scene;
    fbx::FbxAnimStack *stack = s.GetCurrentAnimationStack();
    ASSERT_TRUE(stack);
    // The evaluator has to know the stack before values are asked for at a time, because the
    // curves are found through it.
    s.GetAnimationEvaluator()->SetContext(stack);
    auto *layer = stack->GetMember<fbx::FbxAnimLayer>(0);
    ASSERT_TRUE(layer);
    // Every moving rotation or translation channel of a node: at a key time the evaluated
    // local value is that key's value.
    int checked = 0;
    for (int n = 0; n < layer->GetMemberCount<fbx::FbxAnimCurveNode>(); ++n) {
        fbx::FbxAnimCurveNode *cn = layer->GetMember<fbx::FbxAnimCurveNode>(n);
        // A curve node drives the property it is connected to, so the destination gives both the
        // channel name and the node that owns it.
        const fbx::FbxProperty p = cn->GetDstProperty(0);
        auto *node = p.GetFbxObject() ? p.GetFbxObject()->As<fbx::FbxNode>() : nullptr;
        const std::string name = p.GetName();
        if (!node || (name != "Lcl Rotation" && name != "Lcl Translation"))
            continue;
        for (unsigned c = 0; c < 3; ++c) {
            const fbx::FbxAnimCurve *curve = cn->GetCurve(c);
            // With at least three keys the index count / 2 is neither the first nor the last: 3
            // keys give 1.
            if (!curve || curve->KeyGetCount() < 3)
                continue;
            const int k = curve->KeyGetCount() / 2;
            const fbx::FbxNodeTransformInputs in = node->GetTransformInputs(curve->KeyGetTime(k));
            const fbx::FbxVector4 &v = name == "Lcl Rotation" ? in.rotation : in.translation;
            EXPECT_NEAR(v[static_cast<int>(c)], curve->KeyGetValue(k), 1e-4) << node->GetName() << " " << name;
            // Static evaluation ignores curves.
            EXPECT_EQ(node->GetTransformInputs().rotation[0], node->FindProperty("Lcl Rotation").Get<fbx::FbxDouble3>()[0]);
            ++checked;
        }
    }
    // Without this, a file in which no channel passed the filters would count as a success.
    EXPECT_GT(checked, 0);
}

TEST(SceneEvaluation, BakingTwoLayersLeavesOneWithTheBlendedValues)
{
    // The manager owns the objects created below, so the raw pointers are valid only while m
    // lives.
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *scene = fbx::FbxScene::Create(m.get(), "");
    auto *node = fbx::FbxNode::Create(scene, "n");
    scene->GetRootNode()->AddChild(node);
    auto *stack = fbx::FbxAnimStack::Create(scene, "Take");
    auto *base = fbx::FbxAnimLayer::Create(scene, "Base");
    auto *extra = fbx::FbxAnimLayer::Create(scene, "Extra");
    stack->AddMember(base);
    stack->AddMember(extra);
    // The weight is a percentage, so this layer adds half of its value.
    extra->FindProperty("Weight").Set(50.0);
    fbx::FbxProperty t = node->FindProperty("Lcl Translation");
    const fbx::FbxTime second(fbx::FbxTime::kTicksPerSecond);
    for (auto [layer, value] : {std::pair{base, 2.0f}, std::pair{extra, 4.0f}}) {
        fbx::FbxAnimCurve *c = t.GetCurve(layer, "X", true);
        ASSERT_TRUE(c);
        for (fbx::FbxTime k : {fbx::FbxTime(0), second}) {
            // KeyAdd makes the key and returns its index, which KeySet then needs to fill in the
            // value and interpolation.
            const int i = c->KeyAdd(k);
            c->KeySet(i, k, value, fbx::FbxAnimCurveDef::eInterpolationLinear);
        }
    }
    // The step is a quarter of a second, so sampling from 0 to 1 second gives the 5 keys counted
    // below. The result lands on the base layer.
    ASSERT_TRUE(stack->BakeLayers(scene->GetAnimationEvaluator(), fbx::FbxTime(0), second, second / fbx::FbxTime(4)));
    ASSERT_EQ(stack->GetMemberCount<fbx::FbxAnimLayer>(), 1);
    fbx::FbxAnimCurve *baked = t.GetCurve(base, "X");
    ASSERT_TRUE(baked);
    EXPECT_EQ(baked->KeyGetCount(), 5);
    EXPECT_NEAR(baked->Evaluate(second / fbx::FbxTime(2)), 2.0 + 0.5 * 4.0, 1e-5); // additive at half weight
}

TEST(SceneEvaluation, SmoothingFromNormalsMarksTheCreaseOfABentStrip)
{
    fbx_test::ManagerPtr m{fbx::FbxManager::Create()};
    auto *mesh = fbx::FbxMesh::Create(m.get(), "strip");
    mesh->InitControlPoints(6);
    // The first four points form a flat quad. Points 4 and 5 rise by 1 in Z over 1 in X, so the
    // second quad tilts by 45 degrees along the shared edge 1-2.
    const double pts[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}, {2, 1, 1}};
    for (int i = 0; i < 6; ++i)
        mesh->SetControlPointAt(fbx::FbxVector4(pts[i][0], pts[i][1], pts[i][2]), i);
    for (auto poly : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{1, 4, 5, 2}}) {
        mesh->BeginPolygon();
        for (int v : poly)
            mesh->AddPolygon(v);
        mesh->EndPolygon();
    }
    auto *normals = mesh->CreateElementNormal();
    normals->SetMappingMode(fbx::FbxLayerElement::eByPolygonVertex);
    const fbx::FbxVector4 up(0, 0, 1, 0), slanted(-0.7071, 0, 0.7071, 0);
    // Normals are stored per polygon corner in the order the polygons were added, so the first
    // four belong to the flat quad and the next four to the tilted one.
    for (int i = 0; i < 4; ++i)
        normals->GetDirectArray().Add(up);
    for (int i = 0; i < 4; ++i)
        normals->GetDirectArray().Add(slanted);
    fbx::FbxGeometryConverter converter(m.get());
    ASSERT_TRUE(converter.ComputeEdgeSmoothingFromNormals(mesh));
    const auto *smoothing = mesh->GetElementSmoothing(0);
    ASSERT_TRUE(smoothing);
    // One smoothing value per mesh edge, which is what lets an edge index be used as an index into
    // the array below.
    ASSERT_EQ(smoothing->GetDirectArray().GetCount(), mesh->GetMeshEdgeCount());
    bool reversed;
    const int crease = mesh->GetMeshEdgeIndex(1, 2, reversed);
    ASSERT_GE(crease, 0);
    // The two quads carry different normals at points 1 and 2, so their shared edge is hard and
    // holds 0.
    EXPECT_EQ(smoothing->GetDirectArray().GetAt(crease), 0);
    // The conversion rewrites the same element in place, so the smoothing pointer now reads one
    // value per polygon. Polygons on either side of a hard edge must not share a value.
    ASSERT_TRUE(converter.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
    EXPECT_EQ(smoothing->GetMappingMode(), fbx::FbxLayerElement::eByPolygon);
    EXPECT_NE(smoothing->GetDirectArray().GetAt(0), smoothing->GetDirectArray().GetAt(1));
}

} // namespace
