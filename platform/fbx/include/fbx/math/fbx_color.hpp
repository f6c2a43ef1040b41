// RGBA colour with double channels; alpha defaults to 1.
//
//   fbx::FbxColor c(0.8, 0.8, 0.8);
//   if (c.IsValid()) ...                  // every channel within [0, 1]
#pragma once

#include "fbx/math/fbx_types.hpp"

namespace fbx {

class FbxColor {
public:
    double mRed = 0.0;
    double mGreen = 0.0;
    double mBlue = 0.0;
    double mAlpha = 1.0;

    FbxColor() = default;
    // Stores the channels unclamped, so 1.5 stays 1.5.
    FbxColor(double red, double green, double blue, double alpha = 1.0)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    explicit FbxColor(const FbxDouble3 &rgb, double alpha = 1.0) : FbxColor(rgb[0], rgb[1], rgb[2], alpha) {}
    // Alpha comes from the fourth component, so a default FbxDouble4 gives alpha 0, whereas
    // FbxColor() gives 1.
    explicit FbxColor(const FbxDouble4 &rgba) : FbxColor(rgba[0], rgba[1], rgba[2], rgba[3]) {}

    // Omitting alpha passes 1, not the current alpha.
    void Set(double red, double green, double blue, double alpha = 1.0);
    bool IsValid() const;
    double &operator[](int i);
    const double &operator[](int i) const;
    // Compares all four channels exactly, with no tolerance; a NaN channel makes a colour unequal
    // to itself.
    bool operator==(const FbxColor &) const = default;
};

} // namespace fbx
