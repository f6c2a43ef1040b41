#include "rotation_math.hpp"

#include <cmath>

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Euler angles of a quaternion with the gimbal poles taken at t = ±0.499 of the norm.
fbx::FbxVector4 EulerOf(double x, double y, double z, double w)
{
    const double t = x * z - y * w;
    const double s = x * x + y * y + z * z + w * w;
    if (t > 0.499 * s)
        return {2 * std::atan2(x, w), -kHalfPi, 0, 0};
    if (t < -0.499 * s)
        return {2 * std::atan2(x, w), kHalfPi, 0, 0};
    return {std::atan2(2 * (y * z + x * w), w * w - x * x - y * y + z * z), -std::asin(2 * t / s),
            std::atan2(2 * (x * y + z * w), x * x - y * y - z * z + w * w), 0};
}

} // namespace

fbx::FbxVector4 EulerToQuaternion(double x, double y, double z)
{
    double s[3] = {std::sin(x / 2), std::sin(y / 2), std::sin(z / 2)};
    double c[3] = {std::cos(x / 2), std::cos(y / 2), std::cos(z / 2)};
    // Exact zeros at the quarter turns keep composed rotations free of rounding noise.
    for (int i = 0; i < 3; ++i) {
        if (c[i] == 1.0 || c[i] == -1.0)
            s[i] = 0;
        else if (s[i] == 1.0 || s[i] == -1.0)
            c[i] = 0;
    }
    return {s[0] * c[1] * c[2] - c[0] * s[1] * s[2], c[0] * s[1] * c[2] + s[0] * c[1] * s[2],
            c[0] * c[1] * s[2] - s[0] * s[1] * c[2], c[0] * c[1] * c[2] + s[0] * s[1] * s[2]};
}

fbx::FbxVector4 QuaternionToEuler(const fbx::FbxVector4 &q) { return EulerOf(q[0], q[1], q[2], q[3]); }

fbx::FbxVector4 MatrixToEuler(const fbx::FbxAMatrix &m)
{
    const fbx::FbxQuaternion q = m.GetQ();
    fbx::FbxVector4 e = EulerOf(q[0], q[1], q[2], q[3]);
    return {e[0] * kRadToDeg, e[1] * kRadToDeg, e[2] * kRadToDeg, 0};
}

fbx::FbxVector4 QuaternionProduct(const fbx::FbxVector4 &a, const fbx::FbxVector4 &b)
{
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

fbx::FbxVector4 QuaternionInverse(const fbx::FbxVector4 &q)
{
    const double n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    if (n == 0)
        return {0, 0, 0, 0};
    return {-q[0] / n, -q[1] / n, -q[2] / n, q[3] / n};
}

fbx::FbxVector4 QuaternionNormalize(const fbx::FbxVector4 &q)
{
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (n == 0)
        return q;
    return {q[0] / n, q[1] / n, q[2] / n, q[3] / n};
}
