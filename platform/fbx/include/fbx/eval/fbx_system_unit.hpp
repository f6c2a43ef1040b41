// System units: centimetres per unit (the global settings' "UnitScaleFactor") and a multiplier.
//
//   fbx::FbxSystemUnit file(unitScaleFactor);
//   if (file == fbx::FbxSystemUnit::m) ...                  // equal within 1e-6 on both numbers
//   double f = file.GetConversionFactorTo(fbx::FbxSystemUnit::cm);   // file lengths -> cm
#pragma once

namespace fbx {

class FbxSystemUnit {
public:
    static const FbxSystemUnit mm;
    static const FbxSystemUnit cm;
    static const FbxSystemUnit dm;
    static const FbxSystemUnit m;
    static const FbxSystemUnit km;
    static const FbxSystemUnit Inch;
    static const FbxSystemUnit Foot;
    static const FbxSystemUnit Yard;
    static const FbxSystemUnit Mile;

    constexpr explicit FbxSystemUnit(double scaleFactor = 1.0, double multiplier = 1.0)
        : mScaleFactor(scaleFactor), mMultiplier(multiplier) {}

    double GetScaleFactor() const { return mScaleFactor; }
    double GetMultiplier() const { return mMultiplier; }

    // Target units per unit of this one; 1 when either side has no size (hostile settings).
    double GetConversionFactorTo(const FbxSystemUnit &target) const;
    double GetConversionFactorFrom(const FbxSystemUnit &source) const { return source.GetConversionFactorTo(*this); }

    bool operator==(const FbxSystemUnit &o) const;
    bool operator!=(const FbxSystemUnit &o) const { return !(*this == o); }

private:
    double mScaleFactor;
    double mMultiplier;
};

// Constant-initialised, so other static objects may copy them safely.
inline constexpr FbxSystemUnit FbxSystemUnit::mm{0.1};
inline constexpr FbxSystemUnit FbxSystemUnit::cm{1.0};
inline constexpr FbxSystemUnit FbxSystemUnit::dm{10.0};
inline constexpr FbxSystemUnit FbxSystemUnit::m{100.0};
inline constexpr FbxSystemUnit FbxSystemUnit::km{100000.0};
inline constexpr FbxSystemUnit FbxSystemUnit::Inch{2.54};
inline constexpr FbxSystemUnit FbxSystemUnit::Foot{30.48};
inline constexpr FbxSystemUnit FbxSystemUnit::Yard{91.44};
inline constexpr FbxSystemUnit FbxSystemUnit::Mile{160934.4};

} // namespace fbx
