// 4x4 matrices as the FBX SDK lays them out: row-vector convention, translation in row 3.
//
//   fbx::FbxAMatrix local(T, R, S);         // R: Euler XYZ degrees, X applied first
//   fbx::FbxAMatrix global = parentGlobal * local;   // parent on the left
//   fbx::FbxVector4 p = global.MultT(fbx::FbxVector4(1, 0, 0));
//   fbx::FbxVector4 r = global.GetR();      // back to Euler XYZ degrees
//
// `mData[r][c]` is the stored element; a point transforms as the row p * mData. The product
// a * b means "apply b, then a", which is the stored b times the stored a.
// FbxAMatrix holds an affine transform (translation, rotation, scale); FbxMatrix is general.
#pragma once

#include "fbx/math/fbx_quaternion.hpp"
#include "fbx/math/fbx_vector.hpp"

namespace fbx {

class FbxMatrix;

class FbxAMatrix {
public:
    FbxVector4 mData[4];

    FbxAMatrix();   // identity
    FbxAMatrix(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s);

    FbxVector4 &operator[](int r) { return mData[r]; }
    const FbxVector4 &operator[](int r) const { return mData[r]; }
    double Get(int r, int c) const { return mData[r][c]; }
    FbxVector4 GetRow(int r) const { return mData[r]; }
    FbxVector4 GetColumn(int c) const;
    void SetRow(int r, const FbxVector4 &row) { mData[r] = row; }
    void SetColumn(int c, const FbxVector4 &column);

    void SetIdentity();
    bool IsIdentity(double threshold = 1e-12) const;

    void SetT(const FbxVector4 &t);
    void SetR(const FbxVector4 &r);   // keeps translation, drops scale
    void SetQ(const FbxQuaternion &q); // keeps translation, drops scale
    void SetS(const FbxVector4 &s);   // keeps translation, drops rotation
    void SetTRS(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s);
    void SetTQS(const FbxVector4 &t, const FbxQuaternion &q, const FbxVector4 &s);

    FbxVector4 GetT() const;
    // Euler XYZ degrees of the rotation part, scale removed.
    FbxVector4 GetR() const;
    FbxQuaternion GetQ() const;
    // Row lengths; all three negated when the matrix mirrors, so T * R * S rebuilds it.
    FbxVector4 GetS() const;

    double Determinant() const;
    // A singular matrix (zero scale) answers identity rather than infinities.
    FbxAMatrix Inverse() const;
    FbxAMatrix Transpose() const;

    FbxAMatrix operator*(const FbxAMatrix &m) const;
    FbxAMatrix &operator*=(const FbxAMatrix &m);
    FbxAMatrix operator*(double s) const;
    bool operator==(const FbxAMatrix &m) const;
    bool operator!=(const FbxAMatrix &m) const { return !(*this == m); }

    FbxVector4 MultT(const FbxVector4 &v) const;   // point: rotation, scale and translation
    FbxVector4 MultR(const FbxVector4 &v) const;   // rotation only
    FbxVector4 MultS(const FbxVector4 &v) const;   // scale each component by GetS()
    FbxQuaternion MultQ(const FbxQuaternion &q) const;   // GetQ() * q
};

class FbxMatrix {
public:
    FbxVector4 mData[4];

    FbxMatrix();   // identity
    FbxMatrix(const FbxAMatrix &m);
    FbxMatrix(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s);
    FbxMatrix(double m00, double m01, double m02, double m03,
              double m10, double m11, double m12, double m13,
              double m20, double m21, double m22, double m23,
              double m30, double m31, double m32, double m33);

    FbxVector4 &operator[](int r) { return mData[r]; }
    const FbxVector4 &operator[](int r) const { return mData[r]; }
    double Get(int r, int c) const { return mData[r][c]; }
    void Set(int r, int c, double v) { mData[r][c] = v; }
    FbxVector4 GetRow(int r) const { return mData[r]; }
    FbxVector4 GetColumn(int c) const;
    void SetRow(int r, const FbxVector4 &row) { mData[r] = row; }
    void SetColumn(int c, const FbxVector4 &column);

    void SetIdentity();
    void SetTRS(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s);
    void SetTQS(const FbxVector4 &t, const FbxQuaternion &q, const FbxVector4 &s);
    // Translation, rotation, shear and scale of an affine matrix; sign is -1 when it mirrors.
    void GetElements(FbxVector4 &t, FbxQuaternion &q, FbxVector4 &shear, FbxVector4 &s, double &sign) const;
    void GetElements(FbxVector4 &t, FbxVector4 &r, FbxVector4 &shear, FbxVector4 &s, double &sign) const;

    double Determinant() const;
    // General inverse; a singular matrix answers the zero matrix.
    FbxMatrix Inverse() const;
    FbxMatrix Transpose() const;

    FbxMatrix operator*(const FbxMatrix &m) const;
    FbxMatrix &operator*=(const FbxMatrix &m);
    FbxMatrix operator+(const FbxMatrix &m) const;
    FbxMatrix operator-(const FbxMatrix &m) const;
    bool operator==(const FbxMatrix &m) const;
    bool operator!=(const FbxMatrix &m) const { return !(*this == m); }
    bool operator==(const FbxAMatrix &m) const;

    // Full homogeneous product, then divided by w when w is non-zero.
    FbxVector4 MultNormalize(const FbxVector4 &v) const;
    // The affine part as an FbxAMatrix (projective row ignored).
    FbxAMatrix ToAMatrix() const;
};

} // namespace fbx
