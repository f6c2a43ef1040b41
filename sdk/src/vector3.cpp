/*
 * Implements a three-part vector for float and double, with comparisons that allow for rounding.
 * Differ decides whether two numbers are apart by more than a tolerance, and TripleLess orders
 * triples with it. Normalize reports a vector without direction by its return code, while
 * Normalized and Angle turn that code into a thrown CZrResult.
 */
#include <zrsdk/vector3.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

[[noreturn]] void Throw(ZrResult code)
{
    CZrResult failure;
    failure.code = code;
    throw failure;
}

// The first component that differs decides. For (1,5,0) and (1,2,9) the x values tie and 5 < 2 is
// false, so z is not looked at.
template <class T>
bool LessTriple(const T *a, const T *b)
{
    for (int i = 0; i < 3; ++i)
        if (Differ(double(a[i]), double(b[i])))
            return double(a[i]) < double(b[i]);
    return false;
}

} // namespace

// The tolerance grows with the value: 3360 gives 0.001. Below about 0.000336 the floor of 1e-10
// takes over, so values near zero still get a usable margin.
double Tolerance(double x)
{
    return std::max(std::fabs(x) / 3360000.0, 1e-10);
}

bool Differ(double a, double b)
{
    const double t = Tolerance(std::max(std::fabs(a), std::fabs(b)));
    const double d = a - b;
    // Two equal infinities subtract to NaN and so count as not differing; so does a NaN on either
    // side.
    if (std::isnan(d))
        return false;
    return !(d > -t && d < t);
}

bool TripleLess(const double *a, const double *b)
{
    return LessTriple(a, b);
}

bool TripleLess(const float *a, const float *b)
{
    return LessTriple(a, b);
}

template <class T>
T &CZrVector3<T>::operator[](int index)
{
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        Throw(ZR_E_OUTOFRANGE);
    }
}

template <class T>
CZrVector3<T> &CZrVector3<T>::operator/=(T s)
{
    if (s == 0)
        Throw(ZR_E_INVALID);
    return *this *= T(1) / s;
}

template <class T>
CZrVector3<T> CZrVector3<T>::Abs() const
{
    return {std::fabs(x), std::fabs(y), std::fabs(z)};
}

template <class T>
double CZrVector3<T>::Length() const
{
    return std::sqrt(double(LengthSquared()));
}

template <class T>
bool CZrVector3<T>::NearlyEqual(const CZrVector3 &o, double e) const
{
    const double t = std::fabs(std::max(e, std::fabs(double(x)) / 3360000.0));
    return std::fabs(double(x) - o.x) < t && std::fabs(double(y) - o.y) < t && std::fabs(double(z) - o.z) < t;
}

// Dividing by the largest component first keeps the squares in range: (3e200,4e200,0) becomes
// (0.75,1,0) with length 1.25, then (0.6,0.8,0). A zero vector fails before anything is changed.
template <class T>
ZrResult CZrVector3<T>::Normalize()
{
    const double largest = std::fabs(double((*this)[LargestAbsIndex()]));
    if (!(largest > 0))
        return ZR_E_FAILED;
    *this *= T(1.0 / largest);
    *this *= T(1.0 / Length());
    return ZR_OK;
}

template <class T>
CZrVector3<T> CZrVector3<T>::Normalized() const
{
    CZrVector3 copy(*this);
    if (ZR_FAILED(copy.Normalize()))
        Throw(ZR_E_INVALID);
    return copy;
}

template <class T>
double CZrVector3<T>::Angle(const CZrVector3 &o) const
{
    return std::acos(double(Normalized().Dot(o.Normalized())));
}

template <class T>
CZrVector3<T> CZrVector3<T>::Lerp(const CZrVector3 &o, double t) const
{
    return {T(x + (o.x - x) * t), T(y + (o.y - y) * t), T(z + (o.z - z) * t)};
}

// For unit vectors, p is the direction at right angles to this one in their common plane. From
// (1,0,0) to (0,1,0) at t 0.5, theta is 90 degrees and the result about (0.707,0.707,0). If o
// equals this vector, p has no direction and this vector is returned.
template <class T>
CZrVector3<T> CZrVector3<T>::Slerp(const CZrVector3 &o, double t) const
{
    const double c = std::clamp(double(Dot(o)), -1.0, 1.0);
    const double theta = std::acos(c);
    CZrVector3 p = o - *this * T(c);
    if (ZR_FAILED(p.Normalize()))
        return *this;
    CZrVector3 d = *this * T(std::cos(theta * t)) + p * T(std::sin(theta * t));
    d.Normalize();
    const double length = Length() + (o.Length() - Length()) * t;
    return d * T(length);
}

// Treats the vector as a row with the translation in m[12] to m[14]. The fourth column is not
// read, so there is no perspective divide.
template <class T>
CZrVector3<T> &CZrVector3<T>::Transform(const double *m)
{
    const double vx = x, vy = y, vz = z;
    Set(T(vx * m[0] + vy * m[4] + vz * m[8] + m[12]), T(vx * m[1] + vy * m[5] + vz * m[9] + m[13]),
        T(vx * m[2] + vy * m[6] + vz * m[10] + m[14]));
    return *this;
}

template <class T>
int CZrVector3<T>::SmallestIndex() const
{
    if (y > x)
        return x >= z ? 2 : 0;
    return y < z ? 1 : 2;
}

// Ties go to the lower index: (2,2,1) gives 0 and (1,2,2) gives 1.
template <class T>
int CZrVector3<T>::LargestIndex() const
{
    if (y > x)
        return y < z ? 2 : 1;
    return x < z ? 2 : 0;
}

template <class T>
std::string CZrVector3<T>::Text() const
{
    std::ostringstream out;
    out << '[' << x << ',' << y << ',' << z << ']';
    return out.str();
}

template class CZrVector3<double>;
template class CZrVector3<float>;
