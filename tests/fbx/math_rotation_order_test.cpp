// Euler orders: composition per order and decomposition back, also at gimbal lock.
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "fbx/math/fbx_rotation_order.hpp"

using namespace fbx;

namespace {

// Checks that Euler angles become matrices in the sequence each order names, and that decomposing
// a matrix gives angles which rebuild it. Tests that reach the gimbal poles compare matrices and
// not angles, because there many angle triples describe one rotation. Tests that stay away from
// the poles compare the angles themselves. The array feeds the loops over orders, and the random
// sweep picks from it with a modulus of 7, so its length and that modulus have to change together.
constexpr EFbxRotationOrder kOrders[] = {eEulerXYZ, eEulerXZY, eEulerYZX, eEulerYXZ, eEulerZXY, eEulerZYX, eSphericXYZ};

FbxAMatrix axis(int a, double deg)
{
    FbxVector4 e(0, 0, 0);
    e[a] = deg;
    return FbxAMatrix(FbxVector4(0, 0, 0), e, FbxVector4(1, 1, 1));
}

void expectSameMatrix(const FbxAMatrix &a, const FbxAMatrix &b, double eps, const char *what)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], eps) << what << " element " << r << "," << c;
}

} // namespace

TEST(MathRotationOrder, EachOrderComposesSingleAxisRotationsInItsSequence)
{
    // The first-named axis is applied first, so it is the rightmost factor.
    const FbxVector4 e(25, -40, 70);
    const FbxAMatrix x = axis(0, e[0]), y = axis(1, e[1]), z = axis(2, e[2]);
    // For eEulerXZY the product is y * z * x, so a vector is turned about X, then Z, then Y. The
    // spherical order is expected to give the same matrix as eEulerXYZ.
    const struct { EFbxRotationOrder order; FbxAMatrix expected; } cases[] = {
        {eEulerXYZ, z * y * x}, {eEulerXZY, y * z * x}, {eEulerYZX, x * z * y},
        {eEulerYXZ, z * x * y}, {eEulerZXY, y * x * z}, {eEulerZYX, x * y * z},
        {eSphericXYZ, z * y * x},
    };
    for (const auto &c : cases)
        expectSameMatrix(FbxEulerToMatrix(e, c.order), c.expected, 1e-12, "order");
}

TEST(MathRotationOrder, RoundTripInEveryOrderIncludingGimbalLock)
{
    const FbxVector4 angles[] = {
        {10, 20, 30}, {-170, 80, 95}, {179, -89.9, -179}, {0, 0, 0},
        {30, 90, 40}, {-60, -90, 25}, {90, 90, 90}, {45, 89.99999999, 10},
    };
    for (EFbxRotationOrder order : kOrders) {
        for (const FbxVector4 &e : angles) {
            const FbxAMatrix m = FbxEulerToMatrix(e, order);
            const FbxVector4 back = FbxMatrixToEuler(m, order);
            int a[3];
            FbxRotationOrderAxes(order, a);
            // a[1] is the axis turned second. Decomposition keeps that angle within 90 degrees of
            // zero, so an input of -170 on it comes back as a different triple for the same
            // rotation.
            EXPECT_LE(std::fabs(back[a[1]]), 90.0 + 1e-9);
            SCOPED_TRACE(testing::Message() << "order " << order << " angles " << e[0] << " " << e[1] << " " << e[2]);
            expectSameMatrix(FbxEulerToMatrix(back, order), m, 1e-9, "round trip");
        }
    }
}

TEST(MathRotationOrder, RecoversTheSameAnglesAwayFromGimbal)
{
    // All three angles lie inside plus or minus 90, so whichever axis an order turns second, the
    // decomposed triple is the input itself.
    const FbxVector4 e(12.5, -33, 71);
    for (EFbxRotationOrder order : kOrders) {
        const FbxVector4 back = FbxMatrixToEuler(FbxEulerToMatrix(e, order), order);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], e[i], 1e-9) << "order " << order;
    }
}

TEST(MathRotationOrder, DecompositionIgnoresScaleAndTranslation)
{
    FbxAMatrix m = FbxEulerToMatrix(FbxVector4(10, 50, -20), eEulerZXY);
    // The scale is the rightmost factor and acts first, the translation acts last. The scale is
    // uniform, so it lengthens the axes without tilting them.
    m = FbxAMatrix(FbxVector4(7, 8, 9), FbxVector4(0, 0, 0), FbxVector4(1, 1, 1)) * m
      * FbxAMatrix(FbxVector4(0, 0, 0), FbxVector4(0, 0, 0), FbxVector4(3, 3, 3));
    const FbxVector4 back = FbxMatrixToEuler(m, eEulerZXY);
    EXPECT_NEAR(back[0], 10, 1e-9);
    EXPECT_NEAR(back[1], 50, 1e-9);
    EXPECT_NEAR(back[2], -20, 1e-9);
}

TEST(MathRotationOrder, OrderObjectKeepsTwiceTheStoredValue)
{
    // Stored values 1 to 5 double, while 6, -1 and 42 all end at code 0.
    const struct { int stored; int code; } cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}, {6, 0}, {-1, 0}, {42, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FbxRotationOrder(FbxRotationOrderFromInt(c.stored)).GetInternalCode(), c.code) << c.stored;

    FbxRotationOrder yzx(eEulerYZX);
    FbxAMatrix m;
    yzx.V2M(m, FbxVector4(5, 15, 25));
    FbxVector4 e;
    yzx.M2V(e, m);
    EXPECT_NEAR(e[1], 15, 1e-9);
}

TEST(MathRotationOrder, RandomSweepRebuildsEveryMatrix)
{
    // Random angles, a share of them pinned near the gimbal poles where the branches switch.
    std::mt19937 rng(20261221);
    std::uniform_real_distribution<double> angle(-180.0, 180.0);
    std::uniform_real_distribution<double> nearPole(-1e-6, 1e-6);
    for (int n = 0; n < 3000; ++n) {
        FbxVector4 e(angle(rng), angle(rng), angle(rng));
        // The periods 7, 5 and 2 share no factor, so within 70 rounds each order meets both the
        // +90 and the -90 pole.
        const EFbxRotationOrder order = kOrders[n % 7];
        if (n % 5 == 0) {
            int a[3];
            FbxRotationOrderAxes(order, a);
            e[a[1]] = (n % 2 ? 90.0 : -90.0) + nearPole(rng);
        }
        const FbxAMatrix m = FbxEulerToMatrix(e, order);
        const FbxAMatrix back = FbxEulerToMatrix(FbxMatrixToEuler(m, order), order);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(back[r][c], m[r][c], 1e-7) << "order " << order << " angles " << e[0] << " " << e[1] << " " << e[2];
    }
}
