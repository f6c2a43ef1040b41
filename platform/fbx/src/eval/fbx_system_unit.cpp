/*
 * A unit's size is its scale factor times its multiplier; conversion divides one size by the
 * other.
 */
#include "fbx/eval/fbx_system_unit.hpp"

#include <cmath>

namespace fbx {

double FbxSystemUnit::GetConversionFactorTo(const FbxSystemUnit &target) const
{
    const double from = mScaleFactor * mMultiplier;
    const double to = target.mScaleFactor * target.mMultiplier;
    const double f = from / to;
    // A zero, infinite or NaN ratio becomes 1, leaving values unscaled.
    return std::isfinite(f) && f != 0.0 ? f : 1.0;
}

bool FbxSystemUnit::operator==(const FbxSystemUnit &o) const
{
    return std::fabs(mScaleFactor - o.mScaleFactor) < 1e-6 && std::fabs(mMultiplier - o.mMultiplier) < 1e-6;
}

} // namespace fbx
