// Axis systems, their conversions and scene-conversion of a root child; system units.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "fbx/eval/fbx_axis_system.hpp"
#include "fbx/eval/fbx_system_unit.hpp"

using namespace fbx;

namespace {

// Seven named systems plus two built by hand, which add a negative up axis and a negative front
// parity, one right-handed and one left-handed. The pair test and the round trip both loop over
// this table, so an entry added here is covered by both.
const FbxAxisSystem kPredefined[] = {FbxAxisSystem::MayaZUp, FbxAxisSystem::MayaYUp, FbxAxisSystem::Max,
                                     FbxAxisSystem::Motionbuilder, FbxAxisSystem::OpenGL, FbxAxisSystem::DirectX,
                                     FbxAxisSystem::Lightwave,
                                     // and some that only a file would give
                                     FbxAxisSystem(-FbxAxisSystem::eYAxis, FbxAxisSystem::eParityEven, FbxAxisSystem::eRightHanded),
                                     FbxAxisSystem(FbxAxisSystem::eXAxis, -FbxAxisSystem::eParityOdd, FbxAxisSystem::eLeftHanded)};

// Compares x, y and z only. The fourth component is left out, so a difference there goes
// unnoticed.
void expectVector(const FbxVector4 &a, const FbxVector4 &b, const char *what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], 1e-12) << what << " component " << i;
}

} // namespace

TEST(EvalAxisSystem, ConversionsMapUpAndFrontBetweenEveryPair)
{
    // The loops also pair a system with itself, where the conversion must leave the axes as they
    // are.
    for (const FbxAxisSystem &from : kPredefined) {
        for (const FbxAxisSystem &to : kPredefined) {
            const FbxAMatrix r = from.GetConversionRotation(to);
            SCOPED_TRACE(testing::Message() << "up " << from.ToFileAxes().up << " -> " << to.ToFileAxes().up);
            // A transpose that undoes the matrix shows perpendicular unit axes, and a determinant
            // of +1 then rules out a mirror. Both must hold even between systems of different
            // handedness.
            EXPECT_TRUE((r * r.Transpose()).IsIdentity(1e-12));
            EXPECT_NEAR(r.Determinant(), 1.0, 1e-12);
            // Right is not checked for the rotation. Once up and front are placed, a rotation has
            // no freedom left, so between a right-handed and a left-handed system it sends right
            // to the opposite of the target's right.
            expectVector(r.MultT(from.UpDirection()), to.UpDirection(), "rotation: up");
            expectVector(r.MultT(from.FrontDirection()), to.FrontDirection(), "rotation: front");

            const FbxAMatrix m = from.GetConversionMatrix(to);
            expectVector(m.MultT(from.UpDirection()), to.UpDirection(), "basis: up");
            expectVector(m.MultT(from.FrontDirection()), to.FrontDirection(), "basis: front");
            expectVector(m.MultT(from.RightDirection()), to.RightDirection(), "basis: right");
            // Carrying up, front and right together onto a system of the other handedness takes a
            // mirror, hence -1 there.
            EXPECT_NEAR(m.Determinant(), from.GetCoorSystem() == to.GetCoorSystem() ? 1.0 : -1.0, 1e-12);
        }
    }
}

TEST(EvalAxisSystem, FileAxesRoundTripAndPredefinedMeanings)
{
    FbxAxisSystem read;
    // The numbers are pairs of axis index and sign for up, front and right: 1,1 is +Y, 2,1 is +Z
    // and 0,1 is +X.
    ASSERT_TRUE(FbxAxisSystem::FromFileAxes({1, 1, 2, 1, 0, 1}, read));   // Maya Y-up
    EXPECT_EQ(read, FbxAxisSystem::MayaYUp);
    ASSERT_TRUE(FbxAxisSystem::FromFileAxes({2, 1, 1, -1, 0, 1}, read));  // Blender: Z up, front -Y
    int sign = 0;
    EXPECT_EQ(read.GetUpVector(sign), FbxAxisSystem::eZAxis);
    EXPECT_EQ(sign, 1);
    // Front is held as a choice between the two axes that up leaves free. With Z up these are X
    // and Y, and Y is the odd one.
    EXPECT_EQ(read.GetFrontVector(sign), FbxAxisSystem::eParityOdd);
    EXPECT_EQ(sign, -1);
    // Handedness follows from the three axes: up cross front is Z x -Y = +X, which matches the
    // right axis given, so the system is right-handed.
    EXPECT_EQ(read.GetCoorSystem(), FbxAxisSystem::eRightHanded);
    EXPECT_EQ(read, FbxAxisSystem::Max);
    ASSERT_TRUE(FbxAxisSystem::FromFileAxes({1, 1, 2, 1, 0, -1}, read));  // right axis flipped
    EXPECT_EQ(read, FbxAxisSystem::DirectX);
    // The right-hand axis of each predefined system.
    const struct { FbxAxisSystem system; FbxVector4 right; } rights[] = {
        {FbxAxisSystem::MayaZUp, {1, 0, 0}}, {FbxAxisSystem::MayaYUp, {1, 0, 0}}, {FbxAxisSystem::Max, {1, 0, 0}},
        {FbxAxisSystem::Motionbuilder, {1, 0, 0}}, {FbxAxisSystem::OpenGL, {1, 0, 0}},
        {FbxAxisSystem::DirectX, {-1, 0, 0}}, {FbxAxisSystem::Lightwave, {-1, 0, 0}},
    };
    for (const auto &r : rights)
        expectVector(r.system.RightDirection(), r.right, "right axis");

    EXPECT_EQ(FbxAxisSystem(FbxAxisSystem::eMayaYUp), FbxAxisSystem::MayaYUp);
    // Equality goes by the axes, not by the name a system was made under.
    EXPECT_EQ(FbxAxisSystem::MayaZUp, FbxAxisSystem::Max);
    EXPECT_NE(FbxAxisSystem::MayaYUp, FbxAxisSystem::MayaZUp);
    for (const FbxAxisSystem &s : kPredefined) {
        FbxAxisSystem back;
        ASSERT_TRUE(FbxAxisSystem::FromFileAxes(s.ToFileAxes(), back));
        EXPECT_EQ(back, s);
    }
}

TEST(EvalAxisSystem, RejectsFileAxesThatNameNoSystem)
{
    // In order: up and front on the same axis, an axis index above 2, a negative index, a sign of
    // zero, and front and right on the same axis.
    const FbxFileAxes bad[] = {{1, 1, 1, 1, 0, 1}, {3, 1, 2, 1, 0, 1}, {-1, 1, 2, 1, 0, 1}, {1, 0, 2, 1, 0, 1}, {2, 1, 0, 1, 0, 1}};
    for (const FbxFileAxes &a : bad) {
        // Preset to a known system so that the last check can show a refused read leaves the
        // output untouched.
        FbxAxisSystem out = FbxAxisSystem::Lightwave;
        std::string problem;
        EXPECT_FALSE(FbxAxisSystem::FromFileAxes(a, out, &problem));
        EXPECT_FALSE(problem.empty());
        EXPECT_EQ(out, FbxAxisSystem::Lightwave);
    }
}

TEST(EvalAxisSystem, RootChildConversionPremultipliesTheLocalMatrix)
{
    // Pivots, an offset, pre- and post-rotation and a non-default order are set together, because
    // a conversion that turned just the translation and rotation would pass on a plain node and
    // fail here.
    FbxNodeTransformInputs animated;
    animated.translation = FbxVector4(1, 2, 3);
    animated.rotation = FbxVector4(10, 20, 30);
    animated.scaling = FbxVector4(1, 2, 3);
    animated.rotationOffset = FbxVector4(0.5, 0, 0);
    animated.rotationPivot = FbxVector4(0, 1, -1);
    animated.scalingPivot = FbxVector4(2, 0, 0);
    animated.preRotation = FbxVector4(0, 45, 0);
    animated.postRotation = FbxVector4(5, 0, 0);
    animated.rotationOrder = eEulerZXY;
    for (bool active : {true, false}) {
        FbxNodeTransformInputs in = animated;
        // An inactive node ignores its pre-rotation, post-rotation and order, so in the second
        // pass the values set above must not leak into the converted result.
        in.rotationActive = active;
        const FbxAMatrix r = FbxAxisSystem::MayaZUp.GetConversionRotation(FbxAxisSystem::MayaYUp);
        // Taken before the call below, which rewrites the inputs in place.
        const FbxAMatrix expected = r * FbxEvaluateLocalTransform(in);
        ASSERT_TRUE(FbxApplyAxisRotationToRootChild(r, in));
        const FbxAMatrix got = FbxEvaluateLocalTransform(in);
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got[row][c], expected[row][c], 1e-9) << "active " << active;
        // Rotation and scale values are kept, so their curves need no change.
        EXPECT_EQ(in.rotation, animated.rotation);
        EXPECT_EQ(in.scaling, animated.scaling);
    }
    // Z-up to Y-up on a plain node: a quarter turn back about X in the pre-rotation.
    FbxNodeTransformInputs plain;
    plain.translation = FbxVector4(1, 2, 3);
    ASSERT_TRUE(FbxApplyAxisRotationToRootChild(FbxAxisSystem::Max.GetConversionRotation(FbxAxisSystem::MayaYUp), plain));
    expectVector(plain.preRotation, FbxVector4(-90, 0, 0), "pre-rotation");
    // A turn of -90 about X takes (x, y, z) to (x, z, -y), so (1, 2, 3) becomes (1, 3, -2).
    expectVector(plain.translation, FbxVector4(1, 3, -2), "translation");
    // The flag has to be on afterwards, or the pre-rotation just written would have no effect.
    EXPECT_TRUE(plain.rotationActive);

    FbxNodeTransformInputs in;
    // Y-up right-handed to left-handed gives a matrix with determinant -1. Euler angles cannot
    // express a mirror, so the call must refuse it.
    const FbxAMatrix mirror = FbxAxisSystem::MayaYUp.GetConversionMatrix(FbxAxisSystem::DirectX);
    EXPECT_FALSE(FbxApplyAxisRotationToRootChild(mirror, in));
}

TEST(EvalAxisSystem, TranslationChannelsOfAPermutingRotation)
{
    const FbxAMatrix r = FbxAxisSystem::MayaZUp.GetConversionRotation(FbxAxisSystem::MayaYUp);
    int source[3];
    double sign[3];
    // For output channel i, source[i] is the input channel it comes from and sign[i] its sign.
    // Here that is x from x, y from z, and z from -y. Three different values in t make a swapped
    // channel show.
    ASSERT_TRUE(FbxAxisChannelMap(r, source, sign));
    const FbxVector4 t(1, 2, 3);
    const FbxVector4 moved = r.MultT(t);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(moved[i], sign[i] * t[source[i]]);
    // A turn of 30 degrees about Z mixes X and Y, so no single source channel exists for either.
    EXPECT_FALSE(FbxAxisChannelMap(FbxEulerToMatrix(FbxVector4(0, 0, 30), eEulerXYZ), source, sign));
}

TEST(EvalSystemUnit, FactorsAndTolerantEquality)
{
    const struct { FbxSystemUnit unit; double cm; } table[] = {
        {FbxSystemUnit::mm, 0.1}, {FbxSystemUnit::cm, 1}, {FbxSystemUnit::dm, 10}, {FbxSystemUnit::m, 100},
        {FbxSystemUnit::km, 100000}, {FbxSystemUnit::Inch, 2.54}, {FbxSystemUnit::Foot, 30.48},
        {FbxSystemUnit::Yard, 91.44}, {FbxSystemUnit::Mile, 160934.4},
    };
    // The scale factor is the unit's size in centimetres, so it equals the conversion factor to cm
    // as long as the multiplier is 1.
    for (const auto &row : table) {
        EXPECT_EQ(row.unit.GetScaleFactor(), row.cm);
        EXPECT_EQ(row.unit.GetMultiplier(), 1.0);
        EXPECT_DOUBLE_EQ(row.unit.GetConversionFactorTo(FbxSystemUnit::cm), row.cm);
    }
    EXPECT_DOUBLE_EQ(FbxSystemUnit::m.GetConversionFactorTo(FbxSystemUnit::Inch), 100 / 2.54);
    // The multiplier counts in conversion: 1 cm times 2 is 2 cm.
    EXPECT_DOUBLE_EQ(FbxSystemUnit(1, 2).GetConversionFactorTo(FbxSystemUnit::cm), 2.0);
    // A difference of 0.0000009 still counts as equal and 0.000002 does not, so the tolerance lies
    // between them. The multiplier is compared too, as the third check shows.
    EXPECT_EQ(FbxSystemUnit(100.0000009), FbxSystemUnit::m);
    EXPECT_NE(FbxSystemUnit(100.000002), FbxSystemUnit::m);
    EXPECT_NE(FbxSystemUnit(100, 1.00001), FbxSystemUnit::m);
    // A unit of no size converts by 1 rather than by infinity.
    EXPECT_EQ(FbxSystemUnit(0).GetConversionFactorTo(FbxSystemUnit::cm), 1.0);
    // Here the zero size is the divisor.
    EXPECT_EQ(FbxSystemUnit::cm.GetConversionFactorTo(FbxSystemUnit(0)), 1.0);
}
