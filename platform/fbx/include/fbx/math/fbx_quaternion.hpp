// Rotation quaternion (x, y, z, w), identity by default.
//
//   fbx::FbxQuaternion q = m.GetQ();
//   fbx::FbxQuaternion r = a * b;         // rotation b first, then a (as matrices a * b)
//   r.Normalize();
//
// The product is Hamilton's; it composes like FbxAMatrix's product, so
// (a * b) as a matrix equals a's matrix times b's matrix.
#pragma once

#include "fbx/math/fbx_vector.hpp"

namespace fbx {

class FbxQuaternion {
public:
    double mData[4] = {0.0, 0.0, 0.0, 1.0};

    FbxQuaternion() = default;
    FbxQuaternion(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}
    // Rotation of `degrees` about `axis` (need not be unit length).
    FbxQuaternion(const FbxVector4 &axis, double degrees);

    double &operator[](int i) { return mData[i]; }
    const double &operator[](int i) const { return mData[i]; }
    double GetAt(int i) const { return mData[i]; }
    void SetAt(int i, double v) { mData[i] = v; }
    void Set(double x, double y, double z, double w = 1.0);

    FbxQuaternion operator-() const;
    FbxQuaternion operator+(const FbxQuaternion &q) const;
    FbxQuaternion operator-(const FbxQuaternion &q) const;
    FbxQuaternion operator*(const FbxQuaternion &q) const;
    FbxQuaternion operator*(double s) const;
    FbxQuaternion &operator*=(const FbxQuaternion &q);
    bool operator==(const FbxQuaternion &q) const;
    bool operator!=(const FbxQuaternion &q) const { return !(*this == q); }

    double DotProduct(const FbxQuaternion &q) const;
    double Length() const;
    double SquareLength() const;
    // Unit length; the zero quaternion stays zero.
    void Normalize();
    void Conjugate();
    // Conjugate over squared norm; the zero quaternion stays zero.
    void Inverse();
    FbxQuaternion Inversed() const;
    // Shortest-path spherical interpolation from this (t = 0) to q (t = 1).
    FbxQuaternion Slerp(const FbxQuaternion &q, double t) const;

    // Euler XYZ angles in degrees (X applied first) to and from this rotation.
    void ComposeSphericalXYZ(const FbxVector4 &euler);
    FbxVector4 DecomposeSphericalXYZ() const;
};

} // namespace fbx
