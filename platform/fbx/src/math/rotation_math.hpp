// 3x3 rotation helpers in column-vector form (v' = C v), shared by the matrix, quaternion
// and rotation-order code. FbxAMatrix stores the transpose of C.
#pragma once

#include "fbx/math/fbx_matrix.hpp"

namespace fbx::detail {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

struct Mat3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

Mat3 operator*(const Mat3 &a, const Mat3 &b);

// Rotation about one axis (0 X, 1 Y, 2 Z) by an angle in degrees.
Mat3 axisRotation(int axis, double degrees);

Mat3 quaternionToMat3(const FbxQuaternion &q);
// The unit quaternion of a rotation matrix (Shepperd's method, stable for every angle).
FbxQuaternion mat3ToQuaternion(const Mat3 &c);

// The 3x3 part of a stored matrix as column-vector form, and back (translation untouched).
Mat3 fromStored(const FbxVector4 rows[4]);
void toStored(const Mat3 &c, FbxVector4 rows[4]);

// The rotation left after dividing out GetS()-style signed row lengths.
Mat3 rotationPart(const FbxVector4 rows[4]);
FbxVector4 signedRowScale(const FbxVector4 rows[4]);

} // namespace fbx::detail
