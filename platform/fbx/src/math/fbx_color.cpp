/*
 * Holds a colour as four doubles that can be set together, range-checked or reached by index.
 */
#include "fbx/math/fbx_color.hpp"

namespace fbx {

void FbxColor::Set(double red, double green, double blue, double alpha)
{
    mRed = red;
    mGreen = green;
    mBlue = blue;
    mAlpha = alpha;
}

// Both bounds are inclusive, and NaN fails because its comparisons are false.
bool FbxColor::IsValid() const
{
    auto unit = [](double v) { return v >= 0.0 && v <= 1.0; };
    return unit(mRed) && unit(mGreen) && unit(mBlue) && unit(mAlpha);
}

// Every index other than 0, 1 and 2 reaches alpha, so no index fails.
double &FbxColor::operator[](int i)
{
    switch (i) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    default: return mAlpha;
    }
}

// Borrows the non-const overload, which only selects a member and writes nothing.
const double &FbxColor::operator[](int i) const { return const_cast<FbxColor &>(*this)[i]; }

} // namespace fbx
