// 4x4 matrices in the host's layout: rows, points as row vectors, translation in row 4.
//
//   Matrix4 m = scale_matrix({2, 2, 2}) * rotation_matrix({0, 0, pi / 2}, RotationOrder::XYZ)
//             * translation_matrix({1, 0, 0});          // scale, then rotate, then move
//   Vec3 p = transform_point({1, 0, 0}, m);            // (1, 2, 0)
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

Matrix4 translation_matrix(const Vec3 &offset);
Matrix4 scale_matrix(const Vec3 &factors);
// Orders outside 0..5 count as XYZ.
Matrix4 rotation_matrix(const Vec3 &radians, RotationOrder order);
// Throws ZR_E_INVALID for a singular matrix.
Matrix4 inverse(const Matrix4 &matrix);
Vec3 transform_point(const Vec3 &point, const Matrix4 &matrix);

} // namespace orvo::scene
