// Pure value conversions shared by the FBX loader and saver.
//
//   KeyValueConverter convert = ScaleValue;
//   double weight = convert(key, 0.01);          // blend-shape percent to a fraction
//   double rough = ShininessToRoughness(64.0);   // 0.6
//   double euler[4];
//   QuaternionToEuler(q, euler);                 // XYZ radians, euler[3] = 0
//
// ShininessToRoughness has no finite answer for values not above 0: callers filter those.
#pragma once

#include <numbers>

// Applied to every key value of a converted curve, with the curve's factor.
using KeyValueConverter = double (*)(double value, double factor);

inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline constexpr double kRadToDeg = 180.0 / std::numbers::pi;
inline constexpr double kHalfPi = std::numbers::pi / 2.0;

// Lens focal lengths come in millimetres and stay lens sizes: metres whatever the file's
// unit or import scale, like the film.
inline constexpr double kMillimetresToMetres = 0.001;

double KeepValue(double value, double factor);
double ScaleValue(double value, double factor);
// FBX specular exponent to the host's roughness, and back.
double ShininessToRoughness(double value, double factor = 0.0);
double RoughnessToShininess(double value, double factor = 0.0);

// Quaternion (x, y, z, w), not necessarily unit, to XYZ Euler angles in radians; the fourth
// output is 0. Near the poles of Y the rotation is folded into X.
void QuaternionToEuler(const double quaternion[4], double euler[4]);
