// Three-component vectors of doubles and floats, with the library's tolerant comparison.
//
//   CZrVector3d a(3, 0, 4);
//   a.Normalize();                        // (0.6, 0, 0.8); a zero vector answers 0x80000000
//   CZrVector3d b = a.Slerp(CZrVector3d(0, 2, 0), 0.5);
//   Differ(1.0, 1.0 + 1e-7);              // false: within the tolerance of 1
//
// Bad input (a zero divisor, a zero vector to normalise into a copy, a component index other
// than 0 to 2) throws CZrResult, never a bare result code: keep it away from host entries.
#pragma once

#include <orvo_abi/interface.h>

#include <cstdint>
#include <ostream>
#include <string>

// The exception the vector operations throw.
struct CZrResult {
    uint8_t flag = 0;
    ZrResult code = ZR_E_FAILED;
    std::string text;
    std::string detail;
};

// The larger of |x| / 3360000 and 1e-10.
double Tolerance(double x);
// Whether a and b differ by at least the tolerance of the larger of the two; NaN differences do not.
bool Differ(double a, double b);

template <class T>
class CZrVector3 {
public:
    T x = 0, y = 0, z = 0;

    CZrVector3() = default;
    CZrVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    template <class U>
    explicit CZrVector3(const CZrVector3<U> &other) : x(T(other.x)), y(T(other.y)), z(T(other.z)) {}
    template <class U>
    CZrVector3 &operator=(const CZrVector3<U> &other)
    {
        x = T(other.x), y = T(other.y), z = T(other.z);
        return *this;
    }

    void Set(T x_, T y_, T z_) { x = x_, y = y_, z = z_; }
    void SetAll(T value) { x = y = z = value; }
    void SetZero() { SetAll(0); }

    T &operator[](int index);
    T operator[](int index) const { return const_cast<CZrVector3 &>(*this)[index]; }
    T *Data() { return &x; }
    const T *Data() const { return &x; }

    CZrVector3 &operator+=(const CZrVector3 &o) { return Set(x + o.x, y + o.y, z + o.z), *this; }
    CZrVector3 &operator-=(const CZrVector3 &o) { return Set(x - o.x, y - o.y, z - o.z), *this; }
    CZrVector3 &operator*=(T s) { return Set(x * s, y * s, z * s), *this; }
    CZrVector3 &operator/=(T s);
    CZrVector3 operator+(const CZrVector3 &o) const { return CZrVector3(*this) += o; }
    CZrVector3 operator-(const CZrVector3 &o) const { return CZrVector3(*this) -= o; }
    CZrVector3 operator*(T s) const { return CZrVector3(*this) *= s; }
    CZrVector3 operator/(T s) const { return CZrVector3(*this) /= s; }
    CZrVector3 operator-() const { return CZrVector3(-x, -y, -z); }
    CZrVector3 Abs() const;

    T Dot(const CZrVector3 &o) const { return x * o.x + y * o.y + z * o.z; }
    CZrVector3 Cross(const CZrVector3 &o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    T Triple(const CZrVector3 &a, const CZrVector3 &b) const { return Dot(a.Cross(b)); }
    T LengthSquared() const { return Dot(*this); }
    double Length() const;
    double Distance(const CZrVector3 &o) const { return (*this - o).Length(); }

    // Exact; a NaN component makes the vectors unequal.
    bool operator==(const CZrVector3 &o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const CZrVector3 &o) const { return !(*this == o); }
    // Every component within max(e, |x| / 3360000) of the other's, x being this vector's first.
    bool NearlyEqual(const CZrVector3 &o, double e) const;

    // 0, or 0x80000000 for a zero vector (left unchanged). Scales by the largest component
    // first so the squares neither overflow nor underflow.
    ZrResult Normalize();
    CZrVector3 Normalized() const;
    double Angle(const CZrVector3 &o) const;
    CZrVector3 Lerp(const CZrVector3 &o, double t) const;
    // Turns by the fraction t of the angle; the length moves linearly.
    CZrVector3 Slerp(const CZrVector3 &o, double t) const;

    // As the row (x, y, z, 1) times a row-major 4x4 matrix; the fourth column is unused.
    CZrVector3 &Transform(const double *matrix);
    CZrVector3 Transformed(const double *matrix) const { return CZrVector3(*this).Transform(matrix); }

    int SmallestIndex() const;
    int LargestIndex() const;
    int SmallestAbsIndex() const { return Abs().SmallestIndex(); }
    int LargestAbsIndex() const { return Abs().LargestIndex(); }

    // "[x,y,z]" with six significant digits.
    std::string Text() const;
};

template <class T>
std::ostream &operator<<(std::ostream &out, const CZrVector3<T> &v)
{
    return out << v.Text();
}

// Component triples ordered x to z by the first pair that Differ finds apart.
bool TripleLess(const double *a, const double *b);
bool TripleLess(const float *a, const float *b);

using CZrVector3d = CZrVector3<double>;
using CZrVector3f = CZrVector3<float>;

extern template class CZrVector3<double>;
extern template class CZrVector3<float>;
