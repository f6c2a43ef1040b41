// Value types: matrix layout and composition, decomposition, quaternions, time rounding.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "fbx/math/fbx_color.hpp"
#include "fbx/math/fbx_matrix.hpp"
#include "fbx/math/fbx_rotation_order.hpp"
#include "fbx/math/fbx_time.hpp"

using namespace fbx;

namespace {

// Checks the math value types against hand-computed answers and round trips. Matrices are built
// from translation, rotation and scale, then multiplied, inverted and taken apart, and quaternions
// are held to the same results as the matrices. Times are checked down to the single tick,
// including the saturated ends of the 64-bit range. This vector overload compares three components
// and leaves the fourth out.
void expectNear(const FbxVector4 &a, const FbxVector4 &b, double eps = 1e-9)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], eps) << "component " << i;
}

void expectNear(const FbxAMatrix &a, const FbxAMatrix &b, double eps = 1e-9)
{
    // All four rows and columns count here, so a wrong translation in row 3 fails as well as a
    // wrong rotation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], eps) << "element " << r << "," << c;
}

} // namespace

TEST(MathMatrix, LayoutIsRowVectorWithTranslationInRowThree)
{
    // 90 degrees about Z maps +X to +Y; translation is stored in row 3.
    FbxAMatrix m(FbxVector4(10, 20, 30), FbxVector4(0, 0, 90), FbxVector4(2, 2, 2));
    EXPECT_DOUBLE_EQ(m[3][0], 10);
    EXPECT_DOUBLE_EQ(m[3][1], 20);
    EXPECT_DOUBLE_EQ(m[3][2], 30);
    EXPECT_NEAR(m[0][1], 2.0, 1e-12);   // row 0 is the image of X: (0, 2, 0)
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0), then moved to (10, 22, 30).
    expectNear(m.MultT(FbxVector4(1, 0, 0)), FbxVector4(10, 22, 30));
}

TEST(MathMatrix, ProductAppliesRightOperandFirst)
{
    const FbxAMatrix parent(FbxVector4(5, 0, 0), FbxVector4(0, 0, 90), FbxVector4(1, 1, 1));
    const FbxAMatrix child(FbxVector4(1, 0, 0), FbxVector4(0, 0, 0), FbxVector4(1, 1, 1));
    // child offset along parent's X, which the parent turned onto Y
    expectNear((parent * child).GetT(), FbxVector4(5, 1, 0));
    const FbxVector4 p(0.5, -2, 3);
    // The child takes p to (1.5, -2, 3), and the parent turns that to (2, 1.5, 3) and moves it to
    // (7, 1.5, 3). The product has to give the same point in one step.
    expectNear((parent * child).MultT(p), parent.MultT(child.MultT(p)));
}

TEST(MathMatrix, EulerXYZAppliesXFirst)
{
    // X then Y by 90: +Y -> +Z (about X) -> -X (about Y)
    const FbxAMatrix m(FbxVector4(0, 0, 0), FbxVector4(90, 90, 0), FbxVector4(1, 1, 1));
    // The input tells the two orders apart. With Y first, +Y would stay put and the turn about X
    // would then leave it on +Z, not on +X.
    const FbxVector4 y = m.MultT(FbxVector4(0, 1, 0));
    EXPECT_NEAR(y[0], 1.0, 1e-12);   // +Z about Y by 90 gives +X
    EXPECT_NEAR(y[1], 0.0, 1e-12);
    EXPECT_NEAR(y[2], 0.0, 1e-12);
}

TEST(MathMatrix, DecomposesTRSIncludingMirror)
{
    struct Case { FbxVector4 t, r, s; };
    // The Y angles 20, 45 and -60 stay inside plus or minus 90, so GetR can return the same triple
    // and not an equivalent one.
    const Case cases[] = {
        {{1, 2, 3}, {10, 20, 30}, {1, 2, 3}},
        {{-4, 0, 7}, {-170, 45, 100}, {0.5, 0.5, 0.5}},
        {{0, 0, 0}, {30, -60, 15}, {-2, -2, -2}},   // mirrored: sign lands on all three
    };
    for (const Case &c : cases) {
        const FbxAMatrix m(c.t, c.r, c.s);
        expectNear(m.GetT(), c.t);
        expectNear(m.GetR(), c.r);
        expectNear(m.GetS(), c.s);
        // Rebuilding from the parts checks that they fit together, first through the Euler angles
        // and then through the quaternion.
        expectNear(FbxAMatrix(m.GetT(), m.GetR(), m.GetS()), m);
        FbxAMatrix q;
        q.SetTQS(m.GetT(), m.GetQ(), m.GetS());
        expectNear(q, m);
    }
}

TEST(MathMatrix, InverseUndoesAndSingularIsSafe)
{
    const FbxAMatrix m(FbxVector4(3, -1, 2), FbxVector4(20, 40, -60), FbxVector4(1, 3, 0.25));
    EXPECT_TRUE((m * m.Inverse()).IsIdentity(1e-12));
    EXPECT_TRUE((m.Inverse() * m).IsIdentity(1e-12));
    // A zero Y scale makes the determinant zero, so no true inverse exists. The test asks only for
    // finite elements and does not fix their values.
    const FbxAMatrix flat(FbxVector4(1, 1, 1), FbxVector4(0, 0, 0), FbxVector4(1, 0, 1));
    const FbxAMatrix inv = flat.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_TRUE(std::isfinite(inv[r][c]));

    // The 0.5 in the fourth column makes this more than an affine matrix, so all 16 elements
    // matter to the inverse. Its determinant is 8, well away from singular.
    const FbxMatrix general(1, 2, 0, 0.5, 0, 1, 0, 0, 3, 0, 1, 0, 4, 5, 6, 1);
    const FbxMatrix id = general * general.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(id[r][c], r == c ? 1.0 : 0.0, 1e-12);
}

TEST(MathMatrix, GeneralMatrixElementsSeparateShear)
{
    FbxMatrix m(FbxAMatrix(FbxVector4(1, 2, 3), FbxVector4(0, 30, 0), FbxVector4(2, 3, 4)));
    FbxVector4 t, shear, s;
    FbxQuaternion q;
    // Starting at 0 means the later check for 1.0 passes only if GetElements wrote the sign.
    double sign = 0;
    m.GetElements(t, q, shear, s, sign);
    expectNear(t, FbxVector4(1, 2, 3));
    expectNear(s, FbxVector4(2, 3, 4));
    expectNear(shear, FbxVector4(0, 0, 0));
    EXPECT_EQ(sign, 1.0);
    expectNear(q.DecomposeSphericalXYZ(), FbxVector4(0, 30, 0));
}

TEST(MathQuaternion, ProductMatchesMatrixProductAndInverse)
{
    FbxQuaternion a, b;
    a.ComposeSphericalXYZ(FbxVector4(30, 0, 0));
    b.ComposeSphericalXYZ(FbxVector4(0, 0, 50));
    FbxAMatrix ma, mb, mab;
    ma.SetQ(a);
    mb.SetQ(b);
    // The quaternion product has to follow the matrix rule: b, the turn about Z, acts first, and
    // a, the turn about X, acts second.
    mab.SetQ(a * b);
    expectNear(mab, ma * mb);

    FbxQuaternion n(0, 0, 0.5, 0.5);   // not unit
    // The squared length of n is 0.5. The conjugate alone would give w = 0.5 here, so w = 1 shows
    // that the inverse divides by the squared length.
    const FbxQuaternion one = n * n.Inversed();
    EXPECT_NEAR(one[3], 1.0, 1e-12);
    EXPECT_NEAR(one[2], 0.0, 1e-12);
    // A zero quaternion has no length to divide by, so both calls have to leave it as it is
    // instead of filling it with NaN.
    FbxQuaternion zero(0, 0, 0, 0);
    zero.Inverse();
    zero.Normalize();
    EXPECT_EQ(zero, FbxQuaternion(0, 0, 0, 0));
}

TEST(MathQuaternion, SlerpHalfway)
{
    const FbxQuaternion a;
    const FbxQuaternion b(FbxVector4(0, 1, 0), 90);
    // The default quaternion serves as no rotation, so halfway to 90 degrees about Y is 45.
    expectNear(a.Slerp(b, 0.5).DecomposeSphericalXYZ(), FbxVector4(0, 45, 0));
    // the short way round even when the quaternions are on opposite hemispheres
    expectNear(a.Slerp(b * -1.0, 0.5).DecomposeSphericalXYZ(), FbxVector4(0, 45, 0));
}

TEST(MathTime, SecondsRoundAwayFromZeroThenTruncate)
{
    struct Case { double seconds; FbxLongLong ticks; };
    const Case cases[] = {
        {0.0, 0},
        {1.0, 46186158000LL},
        {-1.0, -46186158000LL},
        {1.0 / 24.0, 1924423250LL},
        {1.0 / 30.0, 1539538600LL},
        {1.0 / 60.0, 769769300LL},         // a sampling step at 60 fps
        {1.4, 64660621200LL},              // product 64660621199.99999: the nudge saves a tick
        {-1.4, -64660621200LL},
        {1.0 / 180.0, 256589766LL},        // 256589766.67: truncated, not rounded
        {1e-13, 0},                        // 0.0046 ticks +0.005 stays below one tick
        {2.2e-13, 0},                      // 0.01016 + 0.005 truncates to 0
    };
    for (const Case &c : cases) {
        FbxTime t;
        // The nudge of 0.005 tick follows the sign of the input. For -1.4 it has to be subtracted,
        // or cutting -64660621199.99999 toward zero would lose a tick.
        t.SetSecondDouble(c.seconds);
        EXPECT_EQ(t.Get(), c.ticks) << c.seconds;
    }
    FbxTime huge;
    // A double this large does not fit in 64 bits, and converting it straight to an integer is
    // undefined in C++, so it has to be caught first. NaN has no usable tick count and becomes 0.
    huge.SetSecondDouble(1e300);
    EXPECT_EQ(huge, FBXSDK_TIME_INFINITE);
    huge.SetSecondDouble(std::nan(""));
    EXPECT_EQ(huge.Get(), 0);
    EXPECT_EQ(FBXSDK_TIME_INFINITE.Get(), 0x7FFFFFFFFFFFFFFFLL);
}

TEST(MathTime, FramesAndModes)
{
    FbxTime t;
    // 48 frames at 24 per second are 2 seconds, which is 60 frames at 30 per second.
    t.SetFrame(48, FbxTime::eFrames24);
    EXPECT_EQ(t.Get(), 2 * FbxTime::kTicksPerSecond);
    EXPECT_EQ(t.GetFrameCount(FbxTime::eFrames30), 60);
    // With eCustom the third argument supplies the rate: 7 frames at 14 per second are 0.5 second.
    t.SetFrame(7, FbxTime::eCustom, 14.0);
    EXPECT_DOUBLE_EQ(t.GetSecondDouble(), 0.5);
    // Every nominal rate finds its stored mode code; 29.97 has three modes and takes the first.
    const struct { double fps; int mode; } rates[] = {
        {23.976, 13}, {24, 11}, {25, 10}, {29.97, 7}, {30, 6}, {48, 5}, {50, 4}, {59.94, 17},
        {60, 3}, {72, 16}, {96, 15}, {100, 2}, {120, 1}, {12.5, 14},
    };
    for (const auto &r : rates) {
        EXPECT_EQ(FbxTime::ConvertFrameRateToTimeMode(r.fps, 1e-6), r.mode) << r.fps;
        // The custom mode has no rate of its own, so a rate such as 12.5, which maps to it, cannot
        // be read back from the mode.
        if (r.mode != FbxTime::eCustom) {
            EXPECT_DOUBLE_EQ(FbxTime::GetFrameRate(static_cast<FbxTime::EMode>(r.mode)), r.fps);
        }
    }
    EXPECT_EQ(FbxTime::GetFrameRate(FbxTime::eCustom), 0.0);
    // A mode value outside the enum also gives 0, so a caller that divides by the rate has to test
    // for zero.
    EXPECT_EQ(FbxTime::GetFrameRate(static_cast<FbxTime::EMode>(99)), 0.0);
}

TEST(MathTime, ArithmeticSaturatesInsteadOfOverflowing)
{
    const FbxTime big = FBXSDK_TIME_INFINITE;
    const FbxTime small = FBXSDK_TIME_MINUS_INFINITE;
    EXPECT_EQ(big + FbxTime(1), big);
    EXPECT_EQ((big - small).Get(), 0x7FFFFFFFFFFFFFFFLL);
    // The smallest 64-bit value is written as minus the largest, minus 1, because its magnitude
    // does not fit in a signed literal.
    EXPECT_EQ((small - big).Get(), -0x7FFFFFFFFFFFFFFFLL - 1);
    EXPECT_EQ((big * 3).Get(), 0x7FFFFFFFFFFFFFFFLL);
    EXPECT_EQ((small * 2).Get(), -0x7FFFFFFFFFFFFFFFLL - 1);
    // The smallest value has no positive counterpart, so negating it, or dividing it by -1, would
    // overflow and is held at the largest value instead.
    EXPECT_EQ((-FbxTime(-0x7FFFFFFFFFFFFFFFLL - 1)).Get(), 0x7FFFFFFFFFFFFFFFLL);
    EXPECT_EQ((FbxTime(-0x7FFFFFFFFFFFFFFFLL - 1) / FbxTime(-1)).Get(), 0x7FFFFFFFFFFFFFFFLL);
    EXPECT_EQ((FbxTime(10) / FbxTime(0)).Get(), 0);
    EXPECT_EQ((FbxTime(7) - FbxTime(10)).Get(), -3);
    EXPECT_EQ(big.GetFrameCount(FbxTime::eCustom, 1e300), 0x7FFFFFFFFFFFFFFFLL);
    EXPECT_EQ(FbxTime(5).GetFrameCount(FbxTime::eCustom, std::numeric_limits<double>::infinity()), 0x7FFFFFFFFFFFFFFFLL);
    // Zero times infinity is NaN, not infinity, so this case gives 0 where the line before it
    // saturates.
    EXPECT_EQ(FbxTime(0).GetFrameCount(FbxTime::eCustom, std::numeric_limits<double>::infinity()), 0);
    FbxTimeSpan wide(small, big);
    EXPECT_EQ(wide.GetDuration(), big);
}

TEST(MathTime, SpanDurationAndSetOperations)
{
    // The start lies after the stop. Duration is the absolute length, the signed form and the
    // direction keep the order, and IsInside accepts times between the ends either way round.
    const FbxTimeSpan reversed(FbxTime(100), FbxTime(40));
    EXPECT_EQ(reversed.GetDuration(), FbxTime(60));
    EXPECT_EQ(reversed.GetSignedDuration(), FbxTime(-60));
    EXPECT_EQ(reversed.GetDirection(), -1);
    EXPECT_TRUE(reversed.IsInside(FbxTime(50)));
    FbxTimeSpan a(FbxTime(0), FbxTime(10));
    EXPECT_EQ(a.Intersect(FbxTimeSpan(FbxTime(5), FbxTime(20))), FbxTimeSpan(FbxTime(5), FbxTime(10)));
    // Spans that do not meet give a default span, not one with its ends swapped.
    EXPECT_EQ(a.Intersect(FbxTimeSpan(FbxTime(11), FbxTime(20))), FbxTimeSpan());
    // The union changes a in place, taking the earlier start -5 and the later stop 10.
    a.UnionAssignment(FbxTimeSpan(FbxTime(-5), FbxTime(3)));
    EXPECT_EQ(a, FbxTimeSpan(FbxTime(-5), FbxTime(10)));
}

TEST(MathColor, ChannelsAndValidity)
{
    FbxColor c(0.2, 0.4, 0.6);
    EXPECT_EQ(c[3], 1.0);
    EXPECT_TRUE(c.IsValid());
    // Writing through the index changes the named member too. A channel of 1.5 is stored
    // unclamped, and only IsValid reports it.
    c[1] = 1.5;
    EXPECT_EQ(c.mGreen, 1.5);
    EXPECT_FALSE(c.IsValid());
}

TEST(MathQuaternion, MatrixQuaternionFollowsTheXYZHalfAngleFormula)
{
    // Closed form of Rz * Ry * Rx from half-angle sines and cosines; GetQ and ComposeSphericalXYZ
    // must agree with it, sign included (w kept non-negative).
    const FbxVector4 angles[] = {{10, 20, 30}, {-120, 45, 170}, {0, 89, 0}, {179, -30, -60}};
    for (const FbxVector4 &e : angles) {
        // This factor turns degrees into half-angle radians in one step: pi / 180 / 2.
        const double d = 3.14159265358979323846 / 360.0;
        const double sx = std::sin(e[0] * d), cx = std::cos(e[0] * d);
        const double sy = std::sin(e[1] * d), cy = std::cos(e[1] * d);
        const double sz = std::sin(e[2] * d), cz = std::cos(e[2] * d);
        FbxQuaternion expected(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz, cx * cy * sz - sx * sy * cz,
                               cx * cy * cz + sx * sy * sz);
        // A quaternion and its negation are the same rotation, so one sign has to be chosen before
        // comparing components. The angles {-120, 45, 170} give w near -0.29 and take this branch.
        if (expected[3] < 0)
            expected = -expected;
        FbxAMatrix m;
        m.SetR(e);
        FbxQuaternion composed;
        composed.ComposeSphericalXYZ(e);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(m.GetQ()[i], expected[i], 1e-12) << i;
            EXPECT_NEAR(composed[i], expected[i], 1e-12) << i;
        }
    }
}
