// Key-value converters and the quaternion conversion shared by import and export.
#include "value_converters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(ValueConverters, AnswerTheirTable)
{
    struct Case {
        KeyValueConverter convert;
        double value, factor, expected;
    };
    const Case cases[] = {
        {KeepValue, 3.25, 7.0, 3.25},
        {ScaleValue, 50.0, 0.01, 0.5},
        {ScaleValue, -2.0, 3.0, -6.0},
        {ShininessToRoughness, 4.0, 0.0, 1.0},
        {ShininessToRoughness, 64.0, 0.0, 0.6},
        {ShininessToRoughness, 4096.0, 0.0, 0.0},
        {RoughnessToShininess, 1.0, 0.0, 4.0},
        {RoughnessToShininess, 0.6, 0.0, 64.0},
        {RoughnessToShininess, 0.0, 0.0, 4096.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(c.convert(c.value, c.factor), c.expected, 1e-9) << c.value << ", " << c.factor;
    // Specular exponents not above 0 have no roughness; callers must filter them.
    EXPECT_FALSE(std::isfinite(ShininessToRoughness(0.0)));
}

TEST(QuaternionToEuler, TurnsQuaternionsIntoXyzAngles)
{
    const double s = std::sqrt(0.5);
    const double pi = std::numbers::pi;
    struct Case {
        double q[4];
        double euler[3];
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0}},
        {{s, 0, 0, s}, {pi / 2, 0, 0}},
        {{0, 0, s, s}, {0, 0, pi / 2}},
        {{0, 0.2588190451, 0, 0.9659258263}, {0, pi / 6, 0}},
        // Quarter turns about Y reach the poles: the rotation is folded into X.
        {{0, s, 0, s}, {0, pi / 2, 0}},
        {{0, -s, 0, s}, {0, -pi / 2, 0}},
        // Unnormalised input gives the same angles.
        {{0, 0, 2 * s, 2 * s}, {0, 0, pi / 2}},
    };
    for (const Case &c : cases) {
        double euler[4] = {9, 9, 9, 9};
        QuaternionToEuler(c.q, euler);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(euler[axis], c.euler[axis], 1e-9) << c.q[0] << ' ' << c.q[1] << ' ' << c.q[2] << ' ' << c.q[3];
        EXPECT_EQ(euler[3], 0.0);
    }
}

} // namespace
