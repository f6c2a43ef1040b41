/*
 * Describes a coordinate system by a signed up axis, a signed front parity and a handedness, and
 * converts between such systems. Direction vectors are derived from these three values, and the
 * conversion matrices are built from the directions of source and target. FromFileAxes and
 * ToFileAxes translate to and from explicit axis numbers and signs. The two free functions use a
 * resulting matrix: one folds it into a node's transform inputs, the other reduces it to a swap
 * and sign change of channels.
 */
#include "fbx/eval/fbx_axis_system.hpp"

#include <cmath>
#include <cstdlib>

namespace fbx {

namespace {

FbxVector4 axisVector(int axis, double sign)
{
    FbxVector4 v(0, 0, 0);
    v[axis] = sign;
    return v;
}

// Zero counts as positive.
int sign(int v) { return v < 0 ? -1 : 1; }

// The front axis (0..2) for an up axis (0..2) and a parity.
int frontAxis(int up, int parity)
{
    // The two axes other than up, in ascending order; even parity takes the lower. With Y up (1)
    // they are X (0) and Z (2), so even means X and odd means Z.
    const int first = up == 0 ? 1 : 0;
    const int second = up == 2 ? 1 : 2;
    return parity == FbxAxisSystem::eParityEven ? first : second;
}

// Column-form matrix whose columns are a, b, c, stored as FbxAMatrix rows.
FbxAMatrix fromColumns(const FbxVector4 &a, const FbxVector4 &b, const FbxVector4 &c)
{
    FbxAMatrix m;
    m.SetRow(0, FbxVector4(a[0], a[1], a[2], 0));
    m.SetRow(1, FbxVector4(b[0], b[1], b[2], 0));
    m.SetRow(2, FbxVector4(c[0], c[1], c[2], 0));
    return m;
}

} // namespace

FbxAxisSystem::FbxAxisSystem(EPreDefinedAxisSystem predefined)
{
    const FbxAxisSystem *const kTable[] = {&ZUp, &YUp, &ZUp, &YUp, &OpenGL, &DirectX, &DirectX};
    // Values outside the table use the eYUp entry.
    const int n = static_cast<int>(predefined);
    *this = *kTable[n >= 0 && n < 7 ? n : int(eYUp)];
}

FbxAxisSystem::EUpVector FbxAxisSystem::GetUpVector(int &s) const
{
    // mUp is the axis number plus one, times its sign, so that axis 0 can carry a sign too: -2 is
    // Y pointing down.
    s = sign(mUp);
    return static_cast<EUpVector>(std::abs(mUp));
}

FbxAxisSystem::EFrontVector FbxAxisSystem::GetFrontVector(int &s) const
{
    s = sign(mFront);
    return static_cast<EFrontVector>(std::abs(mFront));
}

FbxVector4 FbxAxisSystem::UpDirection() const { return axisVector(std::abs(mUp) - 1, sign(mUp)); }

FbxVector4 FbxAxisSystem::FrontDirection() const
{
    return axisVector(frontAxis(std::abs(mUp) - 1, std::abs(mFront)), sign(mFront));
}

FbxVector4 FbxAxisSystem::RightDirection() const
{
    const FbxVector4 up = UpDirection(), front = FrontDirection();
    // With Y up and Z front, right-handed gives Y x Z = +X and left-handed gives Z x Y = -X.
    return mCoord == eRightHanded ? up.CrossProduct(front) : front.CrossProduct(up);
}

FbxAMatrix FbxAxisSystem::GetConversionMatrix(const FbxAxisSystem &target) const
{
    // p = r R_s + u U_s + f F_s in this system, the same r, u, f on the target's directions.
    const FbxAMatrix source = fromColumns(RightDirection(), UpDirection(), FrontDirection());
    const FbxAMatrix dest = fromColumns(target.RightDirection(), target.UpDirection(), target.FrontDirection());
    // The source directions are orthonormal, so the transpose is the inverse. If the handedness
    // differs the result contains a mirror: with equal up Y and front Z it is diag(-1, 1, 1).
    return dest * source.Transpose();
}

FbxAMatrix FbxAxisSystem::GetConversionRotation(const FbxAxisSystem &target) const
{
    // Both frames built right-handed from up and front, so the map between them is a rotation.
    const FbxVector4 us = UpDirection(), fs = FrontDirection();
    const FbxVector4 ut = target.UpDirection(), ft = target.FrontDirection();
    const FbxAMatrix source = fromColumns(us.CrossProduct(fs), us, fs);
    const FbxAMatrix dest = fromColumns(ut.CrossProduct(ft), ut, ft);
    // mCoord plays no part here. From Z up, -Y front to Y up, Z front, a point (x, y, z) becomes
    // (x, z, -y). For systems of equal handedness this equals GetConversionMatrix.
    return dest * source.Transpose();
}

// Returns false with out untouched when the axes are not usable; problem may be null.
bool FbxAxisSystem::FromFileAxes(const FbxFileAxes &a, FbxAxisSystem &out, std::string *problem)
{
    auto fail = [&](const char *text) {
        if (problem)
            *problem = text;
        return false;
    };
    const auto validAxis = [](int axis) { return axis >= 0 && axis <= 2; };
    const auto validSign = [](int s) { return s == 1 || s == -1; };
    if (!validAxis(a.up) || !validAxis(a.front) || !validAxis(a.coord))
        return fail("axis numbers must be 0, 1 or 2");
    if (a.up == a.front || a.up == a.coord || a.front == a.coord)
        return fail("up, front and coordinate axes must differ");
    if (!validSign(a.upSign) || !validSign(a.frontSign) || !validSign(a.coordSign))
        return fail("axis signs must be 1 or -1");

    // Front is known to differ from up by now, so if it is not the even axis it must be the odd
    // one.
    const int parity = frontAxis(a.up, eParityEven) == a.front ? eParityEven : eParityOdd;
    const FbxVector4 up = axisVector(a.up, a.upSign), front = axisVector(a.front, a.frontSign);
    const FbxVector4 right = axisVector(a.coord, a.coordSign);
    // The triple product of three distinct unit axes is 1 or -1. Up +Y, front +Z and right +X give
    // 1, right-handed; flipping the right axis gives -1.
    const ECoordSystem coord = up.CrossProduct(front).DotProduct(right) > 0 ? eRightHanded : eLeftHanded;
    out = FbxAxisSystem((a.up + 1) * a.upSign, parity * a.frontSign, coord);
    return true;
}

FbxFileAxes FbxAxisSystem::ToFileAxes() const
{
    FbxFileAxes a;
    a.up = std::abs(mUp) - 1;
    a.upSign = sign(mUp);
    a.front = frontAxis(a.up, std::abs(mFront));
    a.frontSign = sign(mFront);
    // The three axis numbers add up to 0 + 1 + 2 = 3, so up 1 and front 2 leave 0.
    a.coord = 3 - a.up - a.front;
    a.coordSign = RightDirection()[a.coord] < 0 ? -1 : 1;
    return a;
}

bool FbxAxisSystem::operator==(const FbxAxisSystem &o) const
{
    return mUp == o.mUp && mFront == o.mFront && mCoord == o.mCoord;
}

bool FbxApplyAxisRotationToRootChild(const FbxAMatrix &rotation, FbxNodeTransformInputs &in)
{
    const FbxAMatrix r = [&] {
        FbxAMatrix m = rotation;
        // Without this, MultT below would shift the vectors as well as turn them.
        m.SetT(FbxVector4(0, 0, 0));
        return m;
    }();
    const FbxVector4 s = r.GetS();
    // Scale or shear cannot be held by a pre-rotation, so such a matrix is refused before any
    // input is changed.
    if (std::fabs(s[0] - 1) > 1e-9 || std::fabs(s[1] - 1) > 1e-9 || std::fabs(s[2] - 1) > 1e-9
        || !(r * r.Transpose()).IsIdentity(1e-9))
        return false;

    if (!FbxUsesRotationSpace(in)) {
        // Same evaluation as before, now with a rotation space to hold the conversion.
        in.rotationOrder = eEulerXYZ;
        // Cleared so that switching the rotation space on brings in no stored angles that had no
        // effect before.
        in.preRotation = FbxVector4(0, 0, 0);
        in.postRotation = FbxVector4(0, 0, 0);
        in.rotationSpaceForLimitOnly = false;
        in.rotationActive = true;
    }
    // r * T(t) * T(o) * T(p) = T(r t) * T(r o + r p - p) * T(p) * r
    const FbxVector4 pivot = in.rotationPivot;
    in.translation = r.MultT(in.translation);
    // The pivot stays put and the offset makes up the difference. With r mapping (x, y, z) to (x,
    // z, -y), pivot (0, 0, 10) and no offset, the new offset is (0, 10, -10).
    const FbxVector4 offset = r.MultT(in.rotationOffset) + r.MultT(pivot) - pivot;
    in.rotationOffset = FbxVector4(offset[0], offset[1], offset[2]);
    // Multiplying from the left puts the conversion outside the node's own rotation, whose values
    // stay as they are.
    const FbxAMatrix pre = r * FbxEulerToMatrix(in.preRotation, eEulerXYZ);
    in.preRotation = FbxMatrixToEuler(pre, eEulerXYZ);
    return true;
}

// Succeeds when each target axis is one source axis, possibly negated. Mapping (x, y, z) to (x, z,
// -y) gives source {0, 2, 1} and sign {1, 1, -1}. After a false return the arrays may be partly
// filled.
bool FbxAxisChannelMap(const FbxAMatrix &rotation, int source[3], double sign[3])
{
    // Column form: target i = sum_j M[i][j] source j, and stored rows are columns, so M[i][j] = row j, element i.
    for (int i = 0; i < 3; ++i) {
        int found = -1;
        for (int j = 0; j < 3; ++j) {
            const double v = rotation[j][i];
            if (std::fabs(std::fabs(v) - 1.0) < 1e-9) {
                if (found >= 0)
                    return false;
                found = j;
                sign[i] = v > 0 ? 1.0 : -1.0;
            } else if (std::fabs(v) > 1e-9) {
                // An entry between 0 and 1 in size would mix several source channels into one.
                return false;
            }
        }
        if (found < 0)
            return false;
        source[i] = found;
    }
    return true;
}

} // namespace fbx
