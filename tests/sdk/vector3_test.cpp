// The three-component vectors: tolerance, ordering, normalising, interpolation and text.
#include <zrsdk/vector3.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

ZrResult ThrownCode(const std::function<void()> &f)
{
    try {
        f();
    } catch (const CZrResult &failure) {
        return failure.code;
    }
    return ZR_OK;
}

TEST(Vector3, ToleranceAndDifferTellNumbersApartRelativeToTheirSize)
{
    EXPECT_EQ(Tolerance(0), 1e-10);
    EXPECT_EQ(Tolerance(3360000), 1.0);
    EXPECT_EQ(Tolerance(-3360000), 1.0);
    const struct {
        double a, b;
        bool differ;
    } cases[] = {
        {1, 1 + 1e-7, false}, {1, 1 + 1e-6, true}, {0, 1e-11, false}, {0, 1e-9, true},
        {3360000, 3360000.5, false}, {std::nan(""), 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Differ(c.a, c.b), c.differ) << c.a << " " << c.b;
    // The first pair that differs decides the order.
    const double a[] = {1, 5, 0}, b[] = {1 + 1e-9, 4, 0};
    EXPECT_FALSE(TripleLess(a, b));
    EXPECT_TRUE(TripleLess(b, a));
    const float fa[] = {1, 2, 3};
    EXPECT_FALSE(TripleLess(fa, fa));
}

TEST(Vector3, NormalisingDividingAndIndexingRefuseWhatTheyCannotDo)
{
    CZrVector3d v(3, 0, 4);
    EXPECT_EQ(v.Normalize(), ZR_OK);
    EXPECT_TRUE(v.NearlyEqual({0.6, 0, 0.8}, 1e-12));
    CZrVector3d zero;
    EXPECT_EQ(zero.Normalize(), ZR_E_FAILED);
    EXPECT_EQ(zero, CZrVector3d());
    // Scaling by the largest component keeps tiny and huge vectors from under- or overflowing.
    CZrVector3d tiny(1e-200, 0, 1e-200), huge(1e200, 1e200, 0);
    EXPECT_EQ(tiny.Normalize(), ZR_OK);
    EXPECT_EQ(huge.Normalize(), ZR_OK);
    EXPECT_NEAR(tiny.Length(), 1.0, 1e-12);
    EXPECT_NEAR(huge.Length(), 1.0, 1e-12);

    EXPECT_EQ(ThrownCode([] { (void)CZrVector3d().Normalized(); }), ZR_E_INVALID);
    EXPECT_EQ(ThrownCode([] { (void)(CZrVector3d(1, 2, 3) / 0.0); }), ZR_E_INVALID);
    EXPECT_EQ(ThrownCode([] { (void)(CZrVector3d(1, 2, 3) / 1e-300); }), ZR_OK);
    EXPECT_EQ(ThrownCode([] { (void)CZrVector3f(1, 2, 3)[3]; }), ZR_E_OUTOFRANGE);
    EXPECT_EQ(CZrVector3f(1, 2, 3)[2], 3.0f);
    EXPECT_NE(CZrVector3d(std::nan(""), 0, 0), CZrVector3d(std::nan(""), 0, 0));
}

TEST(Vector3, ProductsExtremesTransformsAndText)
{
    const CZrVector3d x(1, 0, 0), y(0, 1, 0);
    EXPECT_EQ(x.Cross(y), CZrVector3d(0, 0, 1));
    EXPECT_EQ(x.Triple(y, CZrVector3d(0, 0, 1)), 1.0);
    EXPECT_NEAR(x.Angle(y), M_PI / 2, 1e-12);
    EXPECT_EQ(CZrVector3d(1, 5, 5).LargestIndex(), 1);   // ties go to the earlier
    EXPECT_EQ(CZrVector3d(2, 1, 1).SmallestIndex(), 2);  // ties go to the later
    EXPECT_EQ(CZrVector3d(-7, 1, 2).LargestAbsIndex(), 0);
    // Row vector times a row-major matrix whose fourth row is the translation.
    const double m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    EXPECT_EQ(CZrVector3d(1, 2, 3).Transformed(m), CZrVector3d(8, 21, 33));
    EXPECT_EQ(CZrVector3f(1, 2, 3).Transformed(m), CZrVector3f(8, 21, 33));
    EXPECT_EQ(CZrVector3d(1, 0.5, -2).Text(), "[1,0.5,-2]");
    EXPECT_EQ(CZrVector3d(x).Lerp(CZrVector3d(3, 0, 0), 0.5), CZrVector3d(2, 0, 0));
}

TEST(Vector3, SphericalInterpolationTurnsByTheFractionAndScalesLinearly)
{
    const CZrVector3d a(1, 0, 0);
    const CZrVector3d half = a.Slerp({0, 2, 0}, 0.5);
    EXPECT_NEAR(half.Length(), 1.5, 1e-12);
    EXPECT_NEAR(half.x, half.y, 1e-12);
    EXPECT_EQ(a.Slerp({-1, 0, 0}, 0.3), a);   // opposite: no plane to turn in
    EXPECT_TRUE(a.Slerp({2, 0, 0}, 0.5).NearlyEqual({1.5, 0, 0}, 1e-12));
    const CZrVector3f f = CZrVector3f(1, 0, 0).Slerp({0, 2, 0}, 0.5);
    EXPECT_NEAR(f.Length(), 1.5, 1e-6);
}

} // namespace
