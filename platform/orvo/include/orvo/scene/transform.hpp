// 4x4 matrices in the host's layout: rows, points as row vectors, translation in row 4.
//
//   Matrix4 m = scaleMatrix({2, 2, 2}) * rotationMatrix({0, 0, pi / 2}, RotationOrder::XYZ)
//             * translationMatrix({1, 0, 0});          // scale, then rotate, then move
//   Vec3 p = transformPoint({1, 0, 0}, m);            // (1, 2, 0)
//
// A product applies its left factor first. Angles are radians; an order names the axis
// applied first (XYZ: X, then Y, then Z).
#pragma once

#include <array>

#include "orvo/scene/mesh.hpp"

namespace orvo::scene {

enum class RotationOrder : int { XYZ = 0, XZY = 1, YXZ = 2, YZX = 3, ZXY = 4, ZYX = 5 };

struct Matrix4 {
    std::array<std::array<double, 4>, 4> m{};

    static Matrix4 identity();
    Matrix4 operator*(const Matrix4 &right) const;
};

Matrix4 translationMatrix(const Vec3 &offset);
Matrix4 scaleMatrix(const Vec3 &factors);
// Orders outside 0..5 count as XYZ.
Matrix4 rotationMatrix(const Vec3 &radians, RotationOrder order);
// Throws ZR_E_INVALID for a singular matrix.
Matrix4 inverse(const Matrix4 &matrix);
Vec3 transformPoint(const Vec3 &point, const Matrix4 &matrix);

} // namespace orvo::scene
