// Scalar aliases shared by the whole component, and the small fixed-size tuples that
// properties hold (FbxDouble2/3/4).
//
//   fbx::FbxDouble3 t(1.0, 2.0, 3.0);
//   double y = t[1];
#pragma once

#include <cstdint>

namespace fbx {

using FbxBool = bool;
using FbxChar = char;
using FbxInt = int32_t;
using FbxUInt = uint32_t;
using FbxLongLong = int64_t;
using FbxULongLong = uint64_t;
using FbxFloat = float;
using FbxDouble = double;

// A plain tuple of N doubles; value semantics, zero by default.
template <int N>
struct FbxDoubleTuple {
    double mData[N] = {};

    double &operator[](int i) { return mData[i]; }
    const double &operator[](int i) const { return mData[i]; }
    bool operator==(const FbxDoubleTuple &) const = default;
};

struct FbxDouble2 : FbxDoubleTuple<2> {
    FbxDouble2() = default;
    FbxDouble2(double x, double y) { mData[0] = x; mData[1] = y; }
};

struct FbxDouble3 : FbxDoubleTuple<3> {
    FbxDouble3() = default;
    FbxDouble3(double x, double y, double z) { mData[0] = x; mData[1] = y; mData[2] = z; }
};

struct FbxDouble4 : FbxDoubleTuple<4> {
    FbxDouble4() = default;
    FbxDouble4(double x, double y, double z, double w) { mData[0] = x; mData[1] = y; mData[2] = z; mData[3] = w; }
};

} // namespace fbx
