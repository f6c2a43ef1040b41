/*
 * Converts between Euler angles in degrees and rotation matrices for each supported axis order. A
 * table gives the order in which axes are applied, and one general formula serves all orders by
 * permuting indices and flipping signs. FbxRotationOrder remembers an order and forwards to the
 * free functions.
 */
#include "fbx/math/fbx_rotation_order.hpp"

#include <cmath>

#include "rotation_math.hpp"

namespace fbx {

namespace {

// Axis sequences in the order they are applied; an odd permutation of X, Y, Z flips the
// signs in the decomposition below.
constexpr int kAxes[7][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}, {0, 1, 2}};
// Indexed by order like kAxes, and the two must stay in step.
constexpr bool kEven[7] = {true, false, true, false, true, false, true};

// Below this cosine of the middle angle the first and last axes coincide.
constexpr double kGimbalCosine = 1e-7;

} // namespace

EFbxRotationOrder FbxRotationOrderFromInt(int value)
{
    return value >= eEulerXYZ && value <= eSphericXYZ ? static_cast<EFbxRotationOrder>(value) : eEulerXYZ;
}

void FbxRotationOrderAxes(EFbxRotationOrder order, int axes[3])
{
    // Out-of-range orders become XYZ before they can index the table.
    const int o = FbxRotationOrderFromInt(order);
    for (int k = 0; k < 3; ++k)
        axes[k] = kAxes[o][k];
}

FbxAMatrix FbxEulerToMatrix(const FbxVector4 &euler, EFbxRotationOrder order)
{
    int a[3];
    FbxRotationOrderAxes(order, a);
    // The axis applied first is the rightmost factor. Angles are looked up by axis, so euler[0] is
    // about X in every order.
    const detail::Mat3 c = detail::axisRotation(a[2], euler[a[2]]) * detail::axisRotation(a[1], euler[a[1]])
                         * detail::axisRotation(a[0], euler[a[0]]);
    FbxAMatrix m;
    detail::toStored(c, m.mData);
    return m;
}

FbxVector4 FbxMatrixToEuler(const FbxAMatrix &matrix, EFbxRotationOrder order)
{
    int a[3];
    FbxRotationOrderAxes(order, a);
    const int i = a[0], j = a[1], k = a[2];
    const double s = kEven[FbxRotationOrderFromInt(order)] ? 1.0 : -1.0;
    // Scale is divided out first, so the entries below are plain sines and cosines.
    const auto &m = detail::rotationPart(matrix.mData).m;

    double first = 0.0, middle = 0.0, last = 0.0;
    // This is never negative, which confines the middle angle to -90 through 90 degrees and picks
    // one of the two possible solutions.
    const double cosMiddle = std::hypot(m[i][i], m[j][i]);
    middle = std::atan2(-s * m[k][i], cosMiddle);
    if (cosMiddle > kGimbalCosine) {
        first = std::atan2(s * m[k][j], m[k][k]);
        last = std::atan2(s * m[j][i], m[i][i]);
    } else {
        // Only a combination of the outer angles can be recovered here, so the last stays 0 and
        // the first takes all of it. In XYZ order, (30, 90, 10) comes back as (20, 90, 0).
        first = std::atan2(-s * m[j][k], m[j][j]);
    }
    FbxVector4 euler;
    euler[i] = first * detail::kRadToDeg;
    euler[j] = middle * detail::kRadToDeg;
    euler[k] = last * detail::kRadToDeg;
    return euler;
}

FbxRotationOrder::FbxRotationOrder(EFbxRotationOrder order) { SetOrder(order); }

void FbxRotationOrder::SetOrder(EFbxRotationOrder order)
{
    // The accepted range ends at ZYX, so the spherical order is stored as plain XYZ, which has the
    // same axis sequence.
    mOrder = order >= eEulerXYZ && order <= eEulerZYX ? order : eEulerXYZ;
}

void FbxRotationOrder::V2M(FbxAMatrix &matrix, const FbxVector4 &euler) const
{
    matrix = FbxEulerToMatrix(euler, mOrder);
}

void FbxRotationOrder::M2V(FbxVector4 &euler, const FbxAMatrix &matrix) const
{
    euler = FbxMatrixToEuler(matrix, mOrder);
}

} // namespace fbx
