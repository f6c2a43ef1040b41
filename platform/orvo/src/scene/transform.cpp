/*
 * Builds and combines 4x4 matrices for row vectors: a point multiplies from the left and the
 * translation sits in the last row. A product therefore applies its left factor first, which the
 * rotation orders rely on. The inverse comes from elimination on a copy, and the input matrix
 * stays unchanged.
 */
#include "orvo/scene/transform.hpp"

#include <cmath>
#include <utility>

#include "orvo/scene/scene_error.hpp"

namespace orvo::scene {

Matrix4 Matrix4::identity()
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1.0;
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4 &b) const
{
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

Matrix4 translationMatrix(const Vec3 &t)
{
    Matrix4 r = Matrix4::identity();
    for (int i = 0; i < 3; ++i)
        r.m[3][i] = t[i];
    return r;
}

Matrix4 scaleMatrix(const Vec3 &s)
{
    Matrix4 r = Matrix4::identity();
    for (int i = 0; i < 3; ++i)
        r.m[i][i] = s[i];
    return r;
}

namespace {

// Rotation about one axis in row-vector form: the axis after `axis` turns toward the one after it.
Matrix4 axisRotation(int axis, double angle)
{
    Matrix4 r = Matrix4::identity();
    // For axis 0 this gives a = 1 and b = 2, so a quarter turn sends Y to Z; for axis 2 it wraps
    // round to 0 and 1, sending X to Y.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double c = std::cos(angle), s = std::sin(angle);
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}

} // namespace

Matrix4 rotationMatrix(const Vec3 &radians, RotationOrder order)
{
    // Each row lists the axes in the order they are applied: entry 1 turns about X, then Z, then
    // Y. The angles stay indexed by axis, so the order changes the sequence and not which angle
    // belongs to which axis.
    static constexpr int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int o = static_cast<int>(order);
    // A number outside 0 to 5 falls back to entry 0, XYZ.
    const int *axes = kAxes[(o >= 0 && o < 6) ? o : 0];
    return axisRotation(axes[0], radians[axes[0]]) * axisRotation(axes[1], radians[axes[1]]) *
           axisRotation(axes[2], radians[axes[2]]);
}

Matrix4 inverse(const Matrix4 &matrix)
{
    Matrix4 a = matrix, r = Matrix4::identity();
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Picks the row with the largest entry in this column, which avoids dividing by zero and
        // limits rounding errors.
        for (int row = col + 1; row < 4; ++row)
            if (std::abs(a.m[row][col]) > std::abs(a.m[pivot][col]))
                pivot = row;
        if (std::abs(a.m[pivot][col]) < 1e-300)
            fail(ZR_E_INVALID);
        // Each row step is done on both matrices, so when `a` has become the identity, `r` holds
        // the inverse.
        std::swap(a.m[pivot], a.m[col]);
        std::swap(r.m[pivot], r.m[col]);
        const double scale = 1.0 / a.m[col][col];
        for (int j = 0; j < 4; ++j) {
            a.m[col][j] *= scale;
            r.m[col][j] *= scale;
        }
        for (int row = 0; row < 4; ++row)
            if (row != col && a.m[row][col] != 0.0) {
                // The factor is saved first because the loop overwrites the entry it comes from.
                const double f = a.m[row][col];
                for (int j = 0; j < 4; ++j) {
                    a.m[row][j] -= f * a.m[col][j];
                    r.m[row][j] -= f * r.m[col][j];
                }
            }
    }
    return r;
}

Vec3 transformPoint(const Vec3 &p, const Matrix4 &matrix)
{
    Vec3 out{};
    // The point counts as having a fourth component of 1, so the last row is added in full. The
    // fourth column is not read, and there is no perspective divide.
    for (int j = 0; j < 3; ++j)
        out[j] = p[0] * matrix.m[0][j] + p[1] * matrix.m[1][j] + p[2] * matrix.m[2][j] + matrix.m[3][j];
    return out;
}

} // namespace orvo::scene
