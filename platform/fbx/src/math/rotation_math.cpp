/*
 * Supplies the rotation arithmetic shared by the matrix, quaternion and Euler code. Mat3
 * multiplies column vectors, while the matrix classes store rows, so fromStored and toStored
 * transpose between the two. Scale is measured from the stored rows and removed before a rotation
 * is read from them.
 */
#include "rotation_math.hpp"

#include <cmath>

namespace fbx::detail {

// b acts before a on a column vector.
Mat3 operator*(const Mat3 &a, const Mat3 &b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

Mat3 axisRotation(int axis, double degrees)
{
    const double a = degrees * kDegToRad;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // u and v are the next two axes in cyclic order, which gives the right signs for each axis.
    // For Y, u is 2 and v is 0, so the minus sign falls on m[2][0].
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    // The diagonal entry of the turning axis is not written below, so this relies on a new Mat3
    // being the identity.
    Mat3 r;
    r.m[u][u] = c;
    r.m[u][v] = -s;
    r.m[v][u] = s;
    r.m[v][v] = c;
    return r;
}

Mat3 quaternionToMat3(const FbxQuaternion &q)
{
    FbxQuaternion n = q;
    // The formulas hold only at unit length. A zero quaternion stays zero here and produces the
    // identity matrix.
    n.Normalize();
    const double x = n[0], y = n[1], z = n[2], w = n[3];
    Mat3 r;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - z * w);
    r.m[0][2] = 2 * (x * z + y * w);
    r.m[1][0] = 2 * (x * y + z * w);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - x * w);
    r.m[2][0] = 2 * (x * z - y * w);
    r.m[2][1] = 2 * (y * z + x * w);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

FbxQuaternion mat3ToQuaternion(const Mat3 &c)
{
    const auto &m = c.m;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    FbxQuaternion q;
    // Each branch takes the root for a component that is clearly not zero, because the others are
    // divided by s, four times that component. A half turn about Z has trace -1 and reaches the
    // last branch, where s is 4 and z is 1.
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q.Set((m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25 * s);
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q.Set(0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s);
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q.Set((m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s);
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q.Set((m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s, (m[1][0] - m[0][1]) / s);
    }
    // One sign for each rotation keeps results comparable.
    if (q[3] < 0.0)
        q = -q;
    // Removes the length error left by rounding or by a matrix that is not quite orthogonal.
    q.Normalize();
    return q;
}

// Reads only the first three rows and columns, so callers may leave the fourth row unset.
Mat3 fromStored(const FbxVector4 rows[4])
{
    Mat3 c;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            c.m[col][r] = rows[r][col];
    return c;
}

void toStored(const Mat3 &c, FbxVector4 rows[4])
{
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col)
            rows[r][col] = c.m[col][r];
        // Clears the fourth column for the rotation rows. Row 3, with the translation, is not
        // touched.
        rows[r][3] = 0.0;
    }
}

static double det3(const FbxVector4 rows[4])
{
    return rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1])
         - rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0])
         + rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
}

FbxVector4 signedRowScale(const FbxVector4 rows[4])
{
    // A negative determinant shows mirroring but not which axis was flipped, so the sign goes on
    // all three scales.
    const double sign = det3(rows) < 0.0 ? -1.0 : 1.0;
    return {sign * rows[0].Length(), sign * rows[1].Length(), sign * rows[2].Length()};
}

Mat3 rotationPart(const FbxVector4 rows[4])
{
    const FbxVector4 s = signedRowScale(rows);
    FbxVector4 unit[4];
    // Dividing by a negative scale also undoes the mirroring. A collapsed row has no direction, so
    // the matching unit axis stands in for it. Shear is not removed here, unlike in
    // FbxMatrix::GetElements.
    for (int r = 0; r < 3; ++r)
        unit[r] = s[r] != 0.0 ? rows[r] / s[r] : FbxVector4(r == 0, r == 1, r == 2, 0);
    return fromStored(unit);
}

} // namespace fbx::detail
