// Node transforms: the pivot chain, rotation space, inherit types and the geometric transform.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "fbx/eval/node_transform.hpp"
#include "fbx/eval/pivot_set.hpp"

using namespace fbx;

namespace {

void expectPoint(const FbxVector4 &got, double x, double y, double z, double eps = 1e-9)
{
    EXPECT_NEAR(got[0], x, eps);
    EXPECT_NEAR(got[1], y, eps);
    EXPECT_NEAR(got[2], z, eps);
}

FbxVector4 rotateXYZ(const FbxVector4 &p, const FbxVector4 &euler)
{
    return FbxAMatrix(FbxVector4(0, 0, 0), euler, FbxVector4(1, 1, 1)).MultT(p);
}

} // namespace

TEST(EvalNodeTransform, PivotsAndOffsetsMoveTheCentres)
{
    // Each case names a point and where the chain must put it, worked out by hand.
    struct Case { const char *what; FbxNodeTransformInputs in; FbxVector4 p, expected; };
    std::vector<Case> cases;
    {
        FbxNodeTransformInputs in;
        in.rotation = FbxVector4(0, 0, 90);
        in.rotationPivot = FbxVector4(1, 0, 0);
        cases.push_back({"rotation about its pivot", in, {0, 0, 0}, {1, -1, 0}});
    }
    {
        FbxNodeTransformInputs in;
        in.scaling = FbxVector4(2, 2, 2);
        in.scalingPivot = FbxVector4(1, 0, 0);
        cases.push_back({"scale about its pivot", in, {0, 0, 0}, {-1, 0, 0}});
    }
    {
        FbxNodeTransformInputs in;
        in.translation = FbxVector4(10, 0, 0);
        in.rotationOffset = FbxVector4(0, 5, 0);
        in.scalingOffset = FbxVector4(0, 0, 3);
        in.rotation = FbxVector4(0, 0, 90);
        // scaling offset is applied before the rotation, so it turns with it: (0,0,3) stays on Z
        cases.push_back({"offsets", in, {1, 0, 0}, {10, 6, 3}});
    }
    {
        FbxNodeTransformInputs in;
        in.translation = FbxVector4(1, 2, 3);
        in.rotation = FbxVector4(0, 90, 0);
        in.rotationPivot = FbxVector4(0, 0, 1);
        in.scaling = FbxVector4(3, 1, 1);
        in.scalingPivot = FbxVector4(1, 0, 0);
        // scale about (1,0,0): (2,0,0) -> (4,0,0); rotate Y90 about (0,0,1): (4,0,-1) -> (-1,0,-4) -> (-1,0,-3)
        cases.push_back({"both pivots", in, {2, 0, 0}, {0, 2, 0}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const FbxVector4 got = FbxEvaluateLocalTransform(c.in).MultT(c.p);
        expectPoint(got, c.expected[0], c.expected[1], c.expected[2]);
    }
}

TEST(EvalNodeTransform, RotationSpaceAppliesOnlyWhenActive)
{
    FbxNodeTransformInputs in;
    in.rotation = FbxVector4(90, 0, 0);
    in.preRotation = FbxVector4(0, 0, 90);
    in.postRotation = FbxVector4(0, 90, 0);
    const FbxVector4 p(1, 2, 3);

    in.rotationActive = true;
    // post-rotation is undone first, then the rotation, then the pre-rotation
    const FbxVector4 expected = rotateXYZ(rotateXYZ(rotateXYZ(p, FbxVector4(0, -90, 0)), in.rotation), in.preRotation);
    expectPoint(FbxEvaluateLocalTransform(in).MultT(p), expected[0], expected[1], expected[2]);

    const FbxVector4 plain = rotateXYZ(p, in.rotation);
    for (bool limitOnly : {false, true}) {
        in.rotationActive = !limitOnly;
        in.rotationSpaceForLimitOnly = limitOnly;
        expectPoint(FbxEvaluateLocalTransform(in).MultT(p), plain[0], plain[1], plain[2]);
    }
}

TEST(EvalNodeTransform, RotationOrderAppliesFirstNamedAxisFirst)
{
    FbxNodeTransformInputs in;
    in.rotation = FbxVector4(90, 0, 90);
    in.rotationOrder = eEulerZYX;
    in.rotationActive = true;
    // Z first: X -> Y, then X by 90: Y -> Z
    expectPoint(FbxEvaluateLocalTransform(in).MultT(FbxVector4(1, 0, 0)), 0, 0, 1);
    // inactive: the order is ignored, X first: X stays, then Z by 90: X -> Y
    in.rotationActive = false;
    expectPoint(FbxEvaluateLocalTransform(in).MultT(FbxVector4(1, 0, 0)), 0, 1, 0);
}

TEST(EvalNodeTransform, InheritTypesTreatParentScaleDifferently)
{
    FbxNodeTransformInputs parent;
    parent.scaling = FbxVector4(2, 1, 1);
    FbxNodeTransformInputs child;
    child.translation = FbxVector4(1, 1, 0);
    child.rotation = FbxVector4(0, 0, 90);
    const FbxAMatrix parentGlobal = FbxEvaluateLocalTransform(parent);

    const struct { EFbxInheritType type; FbxVector4 expected; } cases[] = {
        {eInheritRSrs, {2, 2, 0}},   // child X -> Y, parent stretch on X misses it
        {eInheritRrSs, {2, 3, 0}},   // parent scale taken on the child's own axes, before its rotation
        {eInheritRrs, {2, 2, 0}},    // no parent scale at all, translation still scaled
    };
    for (const auto &c : cases) {
        child.inheritType = c.type;
        const FbxAMatrix global = FbxEvaluateGlobalTransform(child, parentGlobal, parent.scaling);
        SCOPED_TRACE(testing::Message() << "inherit " << c.type);
        expectPoint(global.GetT(), 2, 1, 0);
        expectPoint(global.MultT(FbxVector4(1, 0, 0)), c.expected[0], c.expected[1], c.expected[2]);
    }

    // A rotated child under a stretched parent: only RSrs shears.
    child.rotation = FbxVector4(0, 0, 45);
    for (EFbxInheritType type : {eInheritRSrs, eInheritRrSs, eInheritRrs}) {
        child.inheritType = type;
        const FbxAMatrix g = FbxEvaluateGlobalTransform(child, parentGlobal, parent.scaling);
        const double dot = g.GetRow(0).DotProduct(g.GetRow(1));
        if (type == eInheritRSrs)
            EXPECT_GT(std::fabs(dot), 0.1);
        else
            EXPECT_NEAR(dot, 0.0, 1e-12) << type;
    }
}

TEST(EvalNodeTransform, RrsDropsOnlyTheDirectParentsScale)
{
    FbxNodeTransformInputs grand, parent, child;
    grand.scaling = FbxVector4(3, 3, 3);
    parent.scaling = FbxVector4(2, 2, 2);
    child.inheritType = eInheritRrs;
    const std::vector<FbxNodeTransformInputs> chain = {grand, parent, child};
    expectPoint(FbxEvaluateGlobalTransform(chain).GetS(), 3, 3, 3);
}

TEST(EvalNodeTransform, GeometricTransformStaysOutOfTheHierarchy)
{
    FbxNodeTransformInputs parent, child;
    parent.translation = FbxVector4(1, 0, 0);
    parent.geometricTranslation = FbxVector4(0, 100, 0);
    parent.geometricRotation = FbxVector4(0, 0, 90);
    parent.geometricScaling = FbxVector4(5, 5, 5);
    child.translation = FbxVector4(0, 0, 1);
    const std::vector<FbxNodeTransformInputs> chain = {parent, child};
    expectPoint(FbxEvaluateGlobalTransform(chain).GetT(), 1, 0, 1);
    expectPoint(FbxEvaluateLocalTransform(parent).GetT(), 1, 0, 0);
    // geometry vertex (1,0,0): scaled, turned onto Y, lifted, then placed by the node
    const FbxAMatrix vertexToWorld = FbxEvaluateLocalTransform(parent) * FbxEvaluateGeometricTransform(parent);
    expectPoint(vertexToWorld.MultT(FbxVector4(1, 0, 0)), 1, 105, 0);
}

TEST(EvalPivotSet, FlagsFollowValuesAndPropertiesRoundTrip)
{
    FbxNodeTransformInputs in;
    in.rotationPivot = FbxVector4(0, 1, 0);
    in.postRotation = FbxVector4(0, 0, -90);
    in.rotationOrder = eEulerYXZ;
    FbxNodePivots pivots;
    pivots.FromInputs(eSourcePivot, in);
    const FbxPivotSet &src = pivots.Get(eSourcePivot);
    EXPECT_TRUE(src.HasRPivot());
    EXPECT_TRUE(src.HasPostRotation());
    EXPECT_FALSE(src.HasROffset() || src.HasPreRotation() || src.HasSOffset() || src.HasSPivot());
    EXPECT_FALSE(pivots.Get(eDestinationPivot).HasRPivot());

    // A value set after the read reaches the properties on refresh; zero clears its flag.
    pivots.Get(eSourcePivot).SetPreRotation(FbxVector4(10, 0, 0));
    pivots.Get(eSourcePivot).SetRotationPivot(FbxVector4(0, 0, 0));
    FbxNodeTransformInputs out;
    pivots.ToInputs(eSourcePivot, out);
    EXPECT_EQ(out.preRotation, FbxVector4(10, 0, 0));
    EXPECT_EQ(out.postRotation, FbxVector4(0, 0, -90));
    EXPECT_EQ(out.rotationOrder, eEulerYXZ);
    EXPECT_FALSE(pivots.Get(eSourcePivot).HasRPivot());
}
