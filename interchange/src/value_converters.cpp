/*
 * Stateless arithmetic: two curve converters of one signature, two roughness formulas that undo
 * each other, and a quaternion to Euler conversion that handles the poles separately.
 */
#include "value_converters.hpp"

#include <cmath>

double KeepValue(double value, double)
{
    return value;
}

double ScaleValue(double value, double factor)
{
    return value * factor;
}

double ShininessToRoughness(double value, double)
{
    return 1.0 - (std::log2(value) - 2.0) / 10.0;
}

double RoughnessToShininess(double value, double)
{
    return std::exp2((1.0 - value) * 10.0 + 2.0);
}

void QuaternionToEuler(const double quaternion[4], double euler[4])
{
    const double x = quaternion[0], y = quaternion[1], z = quaternion[2], w = quaternion[3];
    const double n = x * x + y * y + z * z + w * w;
    // t / n is minus half the sine of the Y angle, so 0.499 means a sine of 0.998, about 86.4
    // degrees; below it the argument of asin stays within range.
    const double t = x * z - y * w;
    euler[3] = 0.0;
    // At the poles of Y the other two angles share one axis: put it all in X.
    if (t > 0.499 * n || t < -0.499 * n) {
        euler[0] = 2.0 * std::atan2(x, w);
        euler[1] = t > 0.0 ? -kHalfPi : kHalfPi;
        euler[2] = 0.0;
        return;
    }
    euler[0] = std::atan2(2.0 * (y * z + x * w), w * w - x * x - y * y + z * z);
    euler[1] = -std::asin(2.0 * t / n);
    euler[2] = std::atan2(2.0 * (x * y + z * w), x * x - y * y - z * z + w * w);
}
