/*
 * Turns radian angles about X, then Y, then Z into a quaternion by half-angle sines and cosines,
 * and a matrix's rotation into degrees by way of its quaternion.
 */
#include "rotation_math.hpp"

#include <cmath>

fbx::FbxQuaternion EulerToQuaternion(double x, double y, double z)
{
    double s[3] = {std::sin(x / 2), std::sin(y / 2), std::sin(z / 2)};
    double c[3] = {std::cos(x / 2), std::cos(y / 2), std::cos(z / 2)};
    // Exact zeros at the quarter turns keep composed rotations free of rounding noise.
    for (int i = 0; i < 3; ++i) {
        // At x = pi the computed cosine is about 6e-17 beside a sine of 1, so it becomes 0.
        if (c[i] == 1.0 || c[i] == -1.0)
            s[i] = 0;
        else if (s[i] == 1.0 || s[i] == -1.0)
            c[i] = 0;
    }
    return {s[0] * c[1] * c[2] - c[0] * s[1] * s[2], c[0] * s[1] * c[2] + s[0] * c[1] * s[2],
            c[0] * c[1] * s[2] - s[0] * s[1] * c[2], c[0] * c[1] * c[2] + s[0] * s[1] * s[2]};
}

fbx::FbxVector4 MatrixToEuler(const fbx::FbxAMatrix &m)
{
    double e[4];
    QuaternionToEuler(m.GetQ().mData, e);
    return {e[0] * kRadToDeg, e[1] * kRadToDeg, e[2] * kRadToDeg, 0};
}
