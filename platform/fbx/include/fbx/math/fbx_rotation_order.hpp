// Euler rotation orders and the conversions between Euler angles (degrees) and matrices.
//
//   fbx::FbxRotationOrder order(fbx::eEulerZXY);
//   fbx::FbxAMatrix m;  order.V2M(m, fbx::FbxVector4(10, 20, 30));
//   fbx::FbxVector4 e;  order.M2V(e, m);              // (10, 20, 30) back
//
// "XYZ" means X is applied first, then Y, then Z. Spheric XYZ evaluates as Euler XYZ.
// The decomposition keeps the middle angle in [-90, 90]; at gimbal lock it puts the whole
// remaining rotation on the first axis and 0 on the last.
#pragma once

#include "fbx/math/fbx_matrix.hpp"

namespace fbx {

// The values of the "RotationOrder" enumeration property.
enum EFbxRotationOrder {
    eEulerXYZ = 0,
    eEulerXZY = 1,
    eEulerYZX = 2,
    eEulerYXZ = 3,
    eEulerZXY = 4,
    eEulerZYX = 5,
    eSphericXYZ = 6,
};

// Maps a stored property value to an order; anything out of range is Euler XYZ.
EFbxRotationOrder FbxRotationOrderFromInt(int value);

// The three axes (0 X, 1 Y, 2 Z) of an order in the order they are applied.
void FbxRotationOrderAxes(EFbxRotationOrder order, int axes[3]);

// Rotation matrix of Euler angles in degrees applied in the given order.
FbxAMatrix FbxEulerToMatrix(const FbxVector4 &euler, EFbxRotationOrder order);
// Euler angles in degrees of the rotation part (scale removed) of m in the given order.
FbxVector4 FbxMatrixToEuler(const FbxAMatrix &m, EFbxRotationOrder order);

// The SDK's rotation-order object. It is built from "RotationOrder" 0 to 5 (other
// values count as 0) and keeps twice that value as its internal code.
class FbxRotationOrder {
public:
    explicit FbxRotationOrder(EFbxRotationOrder order = eEulerXYZ);

    EFbxRotationOrder GetOrder() const { return mOrder; }
    void SetOrder(EFbxRotationOrder order);
    int GetInternalCode() const { return 2 * static_cast<int>(mOrder); }

    void V2M(FbxAMatrix &matrix, const FbxVector4 &euler) const;
    void M2V(FbxVector4 &euler, const FbxAMatrix &matrix) const;

private:
    EFbxRotationOrder mOrder;
};

} // namespace fbx
