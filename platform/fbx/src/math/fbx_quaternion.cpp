/*
 * Does quaternion arithmetic on components held as x, y, z, w, with angles given in degrees. In a
 * product the right operand acts first, as with the matrices. Euler conversions pass through the
 * rotation matrix helpers, so they share the matrix classes' axis order and signs.
 */
#include "fbx/math/fbx_quaternion.hpp"

#include <cmath>

#include "fbx/math/fbx_rotation_order.hpp"
#include "rotation_math.hpp"

namespace fbx {

// Half the angle goes into the components: 90 degrees about Z gives (0, 0, 0.7071, 0.7071). The
// axis need not have unit length, but a zero axis defines no rotation and leaves the members at
// their defaults.
FbxQuaternion::FbxQuaternion(const FbxVector4 &axis, double degrees)
{
    FbxVector4 a = axis;
    if (a.Normalize() == 0.0)
        return;
    const double half = 0.5 * degrees * detail::kDegToRad;
    const double s = std::sin(half);
    Set(a[0] * s, a[1] * s, a[2] * s, std::cos(half));
}

void FbxQuaternion::Set(double x, double y, double z, double w)
{
    mData[0] = x;
    mData[1] = y;
    mData[2] = z;
    mData[3] = w;
}

FbxQuaternion FbxQuaternion::operator-() const { return {-mData[0], -mData[1], -mData[2], -mData[3]}; }

FbxQuaternion FbxQuaternion::operator+(const FbxQuaternion &q) const
{
    return {mData[0] + q[0], mData[1] + q[1], mData[2] + q[2], mData[3] + q[3]};
}

FbxQuaternion FbxQuaternion::operator-(const FbxQuaternion &q) const { return *this + (-q); }

// The cross terms change sign when the operands are swapped, so order matters.
FbxQuaternion FbxQuaternion::operator*(const FbxQuaternion &q) const
{
    const double ax = mData[0], ay = mData[1], az = mData[2], aw = mData[3];
    const double bx = q[0], by = q[1], bz = q[2], bw = q[3];
    return {aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz};
}

FbxQuaternion FbxQuaternion::operator*(double s) const
{
    return {mData[0] * s, mData[1] * s, mData[2] * s, mData[3] * s};
}

FbxQuaternion &FbxQuaternion::operator*=(const FbxQuaternion &q) { return *this = *this * q; }

bool FbxQuaternion::operator==(const FbxQuaternion &q) const
{
    return mData[0] == q[0] && mData[1] == q[1] && mData[2] == q[2] && mData[3] == q[3];
}

double FbxQuaternion::DotProduct(const FbxQuaternion &q) const
{
    return mData[0] * q[0] + mData[1] * q[1] + mData[2] * q[2] + mData[3] * q[3];
}

double FbxQuaternion::SquareLength() const { return DotProduct(*this); }
double FbxQuaternion::Length() const { return std::sqrt(SquareLength()); }

// A zero quaternion is left as it is, which avoids a division by zero.
void FbxQuaternion::Normalize()
{
    const double len = Length();
    if (len > 0.0)
        *this = *this * (1.0 / len);
}

// Reverses the rotation, but equals the inverse only at unit length; Inverse handles other
// lengths.
void FbxQuaternion::Conjugate()
{
    mData[0] = -mData[0];
    mData[1] = -mData[1];
    mData[2] = -mData[2];
}

void FbxQuaternion::Inverse()
{
    // Dividing the conjugate by the squared length makes the product with the original 1. For (0,
    // 0, 0, 2), n is 4 and the result has w = 0.5. Zero has no inverse and stays unchanged.
    const double n = SquareLength();
    if (n == 0.0)
        return;
    Conjugate();
    *this = *this * (1.0 / n);
}

FbxQuaternion FbxQuaternion::Inversed() const
{
    FbxQuaternion q = *this;
    q.Inverse();
    return q;
}

FbxQuaternion FbxQuaternion::Slerp(const FbxQuaternion &q, double t) const
{
    FbxQuaternion b = q;
    double cosine = DotProduct(b);
    // A quaternion and its negative are the same rotation, so flipping one when the dot product is
    // negative makes the blend take the shorter arc.
    if (cosine < 0.0) {
        b = -b;
        cosine = -cosine;
    }
    double wa = 1.0 - t;
    double wb = t;
    // Nearly parallel: the linear blend is exact enough and avoids dividing by ~0.
    if (cosine < 0.9999) {
        const double angle = std::acos(cosine);
        const double s = std::sin(angle);
        // Sine weights give constant turning speed. When the two are 90 degrees apart as 4D
        // vectors and t is 0.5, both weights are about 0.7071.
        wa = std::sin((1.0 - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    FbxQuaternion r = *this * wa + b * wb;
    // The linear blend cuts inside the unit sphere, so its length has to be restored.
    r.Normalize();
    return r;
}

void FbxQuaternion::ComposeSphericalXYZ(const FbxVector4 &euler)
{
    *this = detail::mat3ToQuaternion(detail::axisRotation(2, euler[2]) * detail::axisRotation(1, euler[1])
                                     * detail::axisRotation(0, euler[0]));
}

FbxVector4 FbxQuaternion::DecomposeSphericalXYZ() const
{
    // SetQ normalises on the way to a matrix, so this quaternion need not have unit length.
    FbxAMatrix m;
    m.SetQ(*this);
    return FbxMatrixToEuler(m, eEulerXYZ);
}

} // namespace fbx
