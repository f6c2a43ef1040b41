/*
 * Implements arithmetic for four-component and two-component vectors. For FbxVector4 the operators
 * and equality work on all four components, while lengths, products and the zero test use x, y and
 * z only. Compound and derived operations build on the simpler ones, so a change to DotProduct
 * also reaches Length, Distance and Normalize.
 */
#include "fbx/math/fbx_vector.hpp"

#include <cmath>
#include <functional>

namespace fbx {

namespace {

// Applies one operation to matching components, w included, so the operators below differ only in
// the functor they pass.
template <typename Op>
FbxVector4 each(const FbxVector4 &a, const FbxVector4 &b, Op op)
{
    return {op(a[0], b[0]), op(a[1], b[1]), op(a[2], b[2]), op(a[3], b[3])};
}

// The scalar is always the right operand, which matters for subtraction and division.
template <typename Op>
FbxVector4 each(const FbxVector4 &a, double s, Op op)
{
    return {op(a[0], s), op(a[1], s), op(a[2], s), op(a[3], s)};
}

} // namespace

void FbxVector4::Set(double x, double y, double z, double w)
{
    mData[0] = x;
    mData[1] = y;
    mData[2] = z;
    mData[3] = w;
}

FbxVector4 FbxVector4::operator-() const { return {-mData[0], -mData[1], -mData[2], -mData[3]}; }
FbxVector4 FbxVector4::operator+(double v) const { return each(*this, v, std::plus<>()); }
FbxVector4 FbxVector4::operator-(double v) const { return each(*this, v, std::minus<>()); }
// w is scaled as well: (1, 2, 3, 1) times -1 ends with w = -1. Code that needs w = 1 must set it
// again.
FbxVector4 FbxVector4::operator*(double v) const { return each(*this, v, std::multiplies<>()); }
// There is no check for zero, so callers that may hold a zero divisor test it first.
FbxVector4 FbxVector4::operator/(double v) const { return each(*this, v, std::divides<>()); }
FbxVector4 FbxVector4::operator+(const FbxVector4 &v) const { return each(*this, v, std::plus<>()); }
FbxVector4 FbxVector4::operator-(const FbxVector4 &v) const { return each(*this, v, std::minus<>()); }
FbxVector4 FbxVector4::operator*(const FbxVector4 &v) const { return each(*this, v, std::multiplies<>()); }
FbxVector4 FbxVector4::operator/(const FbxVector4 &v) const { return each(*this, v, std::divides<>()); }
FbxVector4 &FbxVector4::operator+=(const FbxVector4 &v) { return *this = *this + v; }
FbxVector4 &FbxVector4::operator-=(const FbxVector4 &v) { return *this = *this - v; }
FbxVector4 &FbxVector4::operator*=(double v) { return *this = *this * v; }
FbxVector4 &FbxVector4::operator/=(double v) { return *this = *this / v; }

// The comparison is exact and includes w, so two vectors with the same x, y and z can still
// differ.
bool FbxVector4::operator==(const FbxVector4 &v) const
{
    return mData[0] == v[0] && mData[1] == v[1] && mData[2] == v[2] && mData[3] == v[3];
}

// w is left out: (1, 2, 3, 1) with itself gives 14, not 15.
double FbxVector4::DotProduct(const FbxVector4 &v) const
{
    return mData[0] * v[0] + mData[1] * v[1] + mData[2] * v[2];
}

// Right-handed, so X cross Y gives Z. Swapping the operands flips the sign.
FbxVector4 FbxVector4::CrossProduct(const FbxVector4 &v) const
{
    return {mData[1] * v[2] - mData[2] * v[1], mData[2] * v[0] - mData[0] * v[2],
            mData[0] * v[1] - mData[1] * v[0]};
}

double FbxVector4::SquareLength() const { return DotProduct(*this); }
double FbxVector4::Length() const { return std::sqrt(SquareLength()); }

// The difference also covers w, but Length ignores it.
double FbxVector4::Distance(const FbxVector4 &v) const
{
    FbxVector4 d = *this - v;
    return d.Length();
}

// Returns the length from before the division, so a caller can recognise a zero vector, which is
// left unchanged. (3, 4, 0) becomes (0.6, 0.8, 0) and returns 5. w is not touched.
double FbxVector4::Normalize()
{
    const double len = Length();
    if (len > 0.0) {
        mData[0] /= len;
        mData[1] /= len;
        mData[2] /= len;
    }
    return len;
}

// Each component is tested separately against an inclusive tolerance, not the length as a whole.
bool FbxVector4::IsZero(double tolerance) const
{
    return std::fabs(mData[0]) <= tolerance && std::fabs(mData[1]) <= tolerance && std::fabs(mData[2]) <= tolerance;
}

// Lets the number stand on the left, with the same result.
FbxVector4 operator*(double s, const FbxVector4 &v) { return v * s; }

void FbxVector2::Set(double x, double y)
{
    mData[0] = x;
    mData[1] = y;
}

FbxVector2 FbxVector2::operator+(const FbxVector2 &v) const { return {mData[0] + v[0], mData[1] + v[1]}; }
FbxVector2 FbxVector2::operator-(const FbxVector2 &v) const { return {mData[0] - v[0], mData[1] - v[1]}; }
FbxVector2 FbxVector2::operator*(double v) const { return {mData[0] * v, mData[1] * v}; }
bool FbxVector2::operator==(const FbxVector2 &v) const { return mData[0] == v[0] && mData[1] == v[1]; }
double FbxVector2::DotProduct(const FbxVector2 &v) const { return mData[0] * v[0] + mData[1] * v[1]; }
double FbxVector2::Length() const { return std::sqrt(DotProduct(*this)); }

} // namespace fbx
