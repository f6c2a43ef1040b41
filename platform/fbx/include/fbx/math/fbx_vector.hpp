// Vectors of doubles: FbxVector2 (UVs) and FbxVector4 (points, directions, Euler angles).
//
//   fbx::FbxVector4 p(1, 2, 3);           // w defaults to 1
//   double len = p.Length();              // x, y, z only
//   fbx::FbxVector4 n = a.CrossProduct(b);
//
// Arithmetic operators act on all components (w included); length, dot and cross
// products use x, y, z only.
#pragma once

#include "fbx/math/fbx_types.hpp"

namespace fbx {

class FbxVector4 {
public:
    double mData[4] = {0.0, 0.0, 0.0, 1.0};

    FbxVector4() = default;
    FbxVector4(double x, double y, double z, double w = 1.0) : mData{x, y, z, w} {}
    FbxVector4(const FbxDouble3 &v) : mData{v[0], v[1], v[2], 1.0} {}
    FbxVector4(const FbxDouble4 &v) : mData{v[0], v[1], v[2], v[3]} {}

    explicit operator FbxDouble3() const { return {mData[0], mData[1], mData[2]}; }
    explicit operator FbxDouble4() const { return {mData[0], mData[1], mData[2], mData[3]}; }

    double &operator[](int i) { return mData[i]; }
    const double &operator[](int i) const { return mData[i]; }
    void Set(double x, double y, double z, double w = 1.0);

    FbxVector4 operator-() const;
    FbxVector4 operator+(double v) const;
    FbxVector4 operator-(double v) const;
    FbxVector4 operator*(double v) const;
    FbxVector4 operator/(double v) const;
    FbxVector4 operator+(const FbxVector4 &v) const;
    FbxVector4 operator-(const FbxVector4 &v) const;
    FbxVector4 operator*(const FbxVector4 &v) const;
    FbxVector4 operator/(const FbxVector4 &v) const;
    FbxVector4 &operator+=(const FbxVector4 &v);
    FbxVector4 &operator-=(const FbxVector4 &v);
    FbxVector4 &operator*=(double v);
    FbxVector4 &operator/=(double v);
    bool operator==(const FbxVector4 &v) const;
    bool operator!=(const FbxVector4 &v) const { return !(*this == v); }

    double DotProduct(const FbxVector4 &v) const;
    FbxVector4 CrossProduct(const FbxVector4 &v) const;
    double Length() const;
    double SquareLength() const;
    double Distance(const FbxVector4 &v) const;
    // Scales x, y, z to unit length and answers the old length; a zero vector stays zero.
    double Normalize();
    bool IsZero(double tolerance = 0.0) const;
};

FbxVector4 operator*(double s, const FbxVector4 &v);

class FbxVector2 {
public:
    double mData[2] = {0.0, 0.0};

    FbxVector2() = default;
    FbxVector2(double x, double y) : mData{x, y} {}
    FbxVector2(const FbxDouble2 &v) : mData{v[0], v[1]} {}

    double &operator[](int i) { return mData[i]; }
    const double &operator[](int i) const { return mData[i]; }
    void Set(double x, double y);

    FbxVector2 operator+(const FbxVector2 &v) const;
    FbxVector2 operator-(const FbxVector2 &v) const;
    FbxVector2 operator*(double v) const;
    bool operator==(const FbxVector2 &v) const;
    bool operator!=(const FbxVector2 &v) const { return !(*this == v); }

    double DotProduct(const FbxVector2 &v) const;
    double Length() const;
};

} // namespace fbx
