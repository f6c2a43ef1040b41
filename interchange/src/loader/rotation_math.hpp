// Rotations between XYZ Euler angles, quaternions and FBX affine matrices; quaternions back to
// angles go through QuaternionToEuler of the value converters.
//
//   fbx::FbxQuaternion q = EulerToQuaternion(0.1, 0.2, 0.3);   // radians in
//   fbx::FbxVector4 d = MatrixToEuler(m);                      // degrees out, w = 0
#pragma once

#include "../value_converters.hpp"

#include <fbx/fbx.hpp>

fbx::FbxQuaternion EulerToQuaternion(double x, double y, double z);
fbx::FbxVector4 MatrixToEuler(const fbx::FbxAMatrix &m);
