// Axis systems: which way is up, which way faces the viewer (front) and the handedness.
//
//   fbx::FbxAxisSystem file;
//   std::string problem;
//   if (!fbx::FbxAxisSystem::FromFileAxes({1, 1, 2, 1, 0, 1}, file, &problem)) warn(problem);
//   int sign = 0;
//   if (file.GetUpVector(sign) == fbx::FbxAxisSystem::eZAxis) ...
//   fbx::FbxAMatrix r = file.GetConversionRotation(fbx::FbxAxisSystem::MayaYUp);
//
// Up and front are signed axes; front is given by parity: of the two axes that are not up,
// even parity picks the first (X before Y before Z), odd the second. The right-hand ("coord")
// axis follows: right = up x front when right-handed, front x up when left-handed.
#pragma once

#include <string>

#include "fbx/eval/node_transform.hpp"

namespace fbx {

// The six "UpAxis"/"FrontAxis"/"CoordAxis" global settings and their signs (axes 0 X, 1 Y, 2 Z).
struct FbxFileAxes {
    int up = 1, upSign = 1;
    int front = 2, frontSign = 1;
    int coord = 0, coordSign = 1;

    bool operator==(const FbxFileAxes &) const = default;
};

class FbxAxisSystem {
public:
    enum EUpVector { eXAxis = 1, eYAxis = 2, eZAxis = 3 };
    enum EFrontVector { eParityEven = 1, eParityOdd = 2 };
    enum ECoordSystem { eRightHanded = 0, eLeftHanded = 1 };
    enum EPreDefinedAxisSystem { eMayaZUp = 0, eMayaYUp, eMax, eMotionBuilder, eOpenGL, eDirectX, eLightwave };

    static const FbxAxisSystem MayaZUp;
    static const FbxAxisSystem MayaYUp;
    static const FbxAxisSystem Max;
    static const FbxAxisSystem Motionbuilder;
    static const FbxAxisSystem OpenGL;
    static const FbxAxisSystem DirectX;
    static const FbxAxisSystem Lightwave;

    constexpr FbxAxisSystem() = default;   // Y up, odd front parity, right-handed
    // A negative up or front value (e.g. -eZAxis) points that axis the other way; values that
    // name no axis fall back to the default's.
    constexpr FbxAxisSystem(int up, int front, ECoordSystem coord)
        : mUp(up >= -eZAxis && up <= eZAxis && up != 0 ? up : int(eYAxis)),
          mFront(front == eParityEven || front == -eParityEven || front == eParityOdd || front == -eParityOdd
                     ? front
                     : int(eParityOdd)),
          mCoord(coord == eLeftHanded ? eLeftHanded : eRightHanded)
    {
    }
    explicit FbxAxisSystem(EPreDefinedAxisSystem predefined);

    EUpVector GetUpVector(int &sign) const;
    EFrontVector GetFrontVector(int &sign) const;
    ECoordSystem GetCoorSystem() const { return mCoord; }

    // Unit vectors of the three directions in this system's coordinates.
    FbxVector4 UpDirection() const;
    FbxVector4 FrontDirection() const;
    FbxVector4 RightDirection() const;

    // Change of coordinates: p in this system becomes MultT(p) in `target`. A mirror (det -1)
    // when the handedness differs.
    FbxAMatrix GetConversionMatrix(const FbxAxisSystem &target) const;
    // The rotation that carries this system's up and front onto the target's; handedness is
    // left as it is, as scene conversion does.
    FbxAMatrix GetConversionRotation(const FbxAxisSystem &target) const;

    // Reads the global settings' axes; false (and `out` untouched) when they do not name three
    // different axes with signs of +-1.
    static bool FromFileAxes(const FbxFileAxes &axes, FbxAxisSystem &out, std::string *problem = nullptr);
    FbxFileAxes ToFileAxes() const;

    bool operator==(const FbxAxisSystem &o) const;
    bool operator!=(const FbxAxisSystem &o) const { return !(*this == o); }

private:
    int mUp = eYAxis;        // signed EUpVector
    int mFront = eParityOdd; // signed EFrontVector
    ECoordSystem mCoord = eRightHanded;
};

// Constant-initialised, so other static objects may copy them safely. Z-up systems face the
// viewer along -Y (so +X is right); Y-up ones along +Z, with +X right when right-handed and -X
// when left-handed.
inline constexpr FbxAxisSystem FbxAxisSystem::MayaZUp{eZAxis, -eParityOdd, eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::MayaYUp{eYAxis, eParityOdd, eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Max{eZAxis, -eParityOdd, eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Motionbuilder{eYAxis, eParityOdd, eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::OpenGL{eYAxis, eParityOdd, eRightHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::DirectX{eYAxis, eParityOdd, eLeftHanded};
inline constexpr FbxAxisSystem FbxAxisSystem::Lightwave{eYAxis, eParityOdd, eLeftHanded};

// What scene conversion does to one child of the root: new local = rotation * old local.
// The rotation goes into the pre-rotation (switching the rotation space on, with XYZ order and no
// pre/post rotation when it was off, which evaluates the same), the translation is rotated and the
// rotation offset absorbs the pivot's move, so rotation and scale curves stay valid.
// Answers false (inputs untouched) when `rotation` is not a rotation.
bool FbxApplyAxisRotationToRootChild(const FbxAMatrix &rotation, FbxNodeTransformInputs &in);

// For a rotation that only permutes and negates axes (every predefined conversion): target
// channel i = sign[i] * source channel source[i]. Translation curves move to their new channel
// this way, flipped with FbxScaleCurveValues(keys, -1) where the sign is negative.
bool FbxAxisChannelMap(const FbxAMatrix &rotation, int source[3], double sign[3]);

} // namespace fbx
