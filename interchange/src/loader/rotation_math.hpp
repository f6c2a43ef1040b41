// Rotations between XYZ Euler angles, quaternions (x, y, z, w) and FBX affine matrices.
//
//   fbx::FbxVector4 q = EulerToQuaternion(0.1, 0.2, 0.3);   // radians in
//   fbx::FbxVector4 e = QuaternionToEuler(q);                // radians out, w = 0
//   fbx::FbxVector4 d = MatrixToEuler(m);                    // degrees out, w = 0
#pragma once

#include <fbx/fbx.hpp>

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

fbx::FbxVector4 EulerToQuaternion(double x, double y, double z);
fbx::FbxVector4 QuaternionToEuler(const fbx::FbxVector4 &q);
fbx::FbxVector4 MatrixToEuler(const fbx::FbxAMatrix &m);
// Hamilton product a × b, and the inverse (conjugate over the squared norm; zero stays zero).
fbx::FbxVector4 QuaternionProduct(const fbx::FbxVector4 &a, const fbx::FbxVector4 &b);
fbx::FbxVector4 QuaternionInverse(const fbx::FbxVector4 &q);
fbx::FbxVector4 QuaternionNormalize(const fbx::FbxVector4 &q);
