/*
 * Builds, combines, inverts and takes apart 4x4 transforms, both the affine FbxAMatrix and the
 * general FbxMatrix. Both keep four rows with the translation in row 3 and multiply points as row
 * vectors, while the rotation helpers work on the transposed, column-vector form and are converted
 * on the way in and out. Setters write rotation with scale and translation separately, and getters
 * recover them from the stored rows. The file-local functions do the arithmetic for both classes
 * on bare row arrays. In a product the right operand acts first.
 */
#include "fbx/math/fbx_matrix.hpp"

#include <cmath>

#include "fbx/math/fbx_rotation_order.hpp"
#include "rotation_math.hpp"

namespace fbx {

namespace {

void setIdentity(FbxVector4 rows[4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r][c] = r == c ? 1.0 : 0.0;
}

// Stored product: b applied first, then a, is stored b times stored a.
void multiply(const FbxVector4 a[4], const FbxVector4 b[4], FbxVector4 out[4])
{
    // The output must not be one of the inputs, since they are still read while it is written; the
    // operators pass a fresh local. With b scaling by 2 and a moving x by 5, x = 1 becomes 2 and
    // then 7.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = b[r][0] * a[0][c] + b[r][1] * a[1][c] + b[r][2] * a[2][c] + b[r][3] * a[3][c];
}

bool equal(const FbxVector4 a[4], const FbxVector4 b[4])
{
    for (int r = 0; r < 4; ++r)
        if (a[r] != b[r])
            return false;
    return true;
}

FbxVector4 column(const FbxVector4 rows[4], int c) { return {rows[0][c], rows[1][c], rows[2][c], rows[3][c]}; }

void setColumn(FbxVector4 rows[4], int c, const FbxVector4 &v)
{
    for (int r = 0; r < 4; ++r)
        rows[r][c] = v[r];
}

void transpose(const FbxVector4 in[4], FbxVector4 out[4])
{
    // The input and output must be different arrays, or entries would be overwritten before they
    // are read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = in[c][r];
}

// Rotation times scale into the 3x3 part; scale multiplies stored rows.
void setRotationScale(FbxVector4 rows[4], const detail::Mat3 &rotation, const FbxVector4 &s)
{
    // This replaces the whole 3x3 part and zeroes column 3 of the first three rows, but leaves row
    // 3 alone, so an existing translation survives. Scaling row r by s[r] afterwards makes the
    // scale act before the rotation.
    detail::toStored(rotation, rows);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rows[r][c] *= s[r];
}

// The incoming fourth component is ignored and 1 is stored, which keeps the matrix affine.
void setTranslation(FbxVector4 rows[4], const FbxVector4 &t) { rows[3] = FbxVector4(t[0], t[1], t[2], 1.0); }

// Angles are in degrees. The rightmost factor acts first, so the order is X, then Y, then Z.
detail::Mat3 eulerXYZ(const FbxVector4 &r)
{
    return detail::axisRotation(2, r[2]) * detail::axisRotation(1, r[1]) * detail::axisRotation(0, r[0]);
}

// Expands along row 0, multiplying each entry by the determinant of the 3x3 block left when its
// row and column are removed.
double determinant4(const FbxVector4 m[4])
{
    double det = 0.0;
    for (int c = 0; c < 4; ++c) {
        double minor[3][3];
        // mc advances only for columns that are kept: for c = 1, columns 0, 2 and 3 land in 0, 1
        // and 2 of the minor.
        for (int r = 1; r < 4; ++r)
            for (int k = 0, mc = 0; k < 4; ++k)
                if (k != c)
                    minor[r - 1][mc++] = m[r][k];
        const double d = minor[0][0] * (minor[1][1] * minor[2][2] - minor[1][2] * minor[2][1])
                       - minor[0][1] * (minor[1][0] * minor[2][2] - minor[1][2] * minor[2][0])
                       + minor[0][2] * (minor[1][0] * minor[2][1] - minor[1][1] * minor[2][0]);
        // Cofactor signs alternate along the row, starting with plus.
        det += (c % 2 ? -1.0 : 1.0) * m[0][c] * d;
    }
    return det;
}

// Gauss-Jordan with partial pivoting; false when singular.
bool invert4(const FbxVector4 in[4], FbxVector4 out[4])
{
    // The left half starts as the input and the right half as identity. Row operations that turn
    // the left half into identity turn the right half into the inverse. The output is written only
    // on success.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = in[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c) {
        // Taking the largest remaining entry of the column as pivot limits rounding error and
        // avoids a zero on the diagonal when another row can supply a value.
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // Only an exact zero counts as singular, so a nearly singular matrix still yields an
        // inverse, with very large entries.
        if (a[pivot][c] == 0.0)
            return false;
        if (pivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(a[c][k], a[pivot][k]);
        const double inv = 1.0 / a[c][c];
        for (int k = 0; k < 8; ++k)
            a[c][k] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0.0)
                continue;
            // The factor is copied first because the loop below changes a[r][c] itself when k
            // reaches c, and later columns still need the old value.
            const double f = a[r][c];
            for (int k = 0; k < 8; ++k)
                a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a[r][c + 4];
    return true;
}

} // namespace

// ---- FbxAMatrix ----

FbxAMatrix::FbxAMatrix() { setIdentity(mData); }

FbxAMatrix::FbxAMatrix(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s) { SetTRS(t, r, s); }

FbxVector4 FbxAMatrix::GetColumn(int c) const { return column(mData, c); }
void FbxAMatrix::SetColumn(int c, const FbxVector4 &v) { setColumn(mData, c, v); }
void FbxAMatrix::SetIdentity() { setIdentity(mData); }

// The threshold applies to each of the sixteen entries separately, translation included, and a
// difference equal to it still passes.
bool FbxAMatrix::IsIdentity(double threshold) const
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(mData[r][c] - (r == c ? 1.0 : 0.0)) > threshold)
                return false;
    return true;
}

void FbxAMatrix::SetT(const FbxVector4 &t) { setTranslation(mData, t); }
// The unit scale passed here means that setting a rotation discards any scale already in the
// matrix. Translation is kept.
void FbxAMatrix::SetR(const FbxVector4 &r) { setRotationScale(mData, eulerXYZ(r), FbxVector4(1, 1, 1)); }
void FbxAMatrix::SetQ(const FbxQuaternion &q) { setRotationScale(mData, detail::quaternionToMat3(q), FbxVector4(1, 1, 1)); }
// A default Mat3 is the identity, so this discards any earlier rotation. To have both, use SetTRS
// or SetTQS.
void FbxAMatrix::SetS(const FbxVector4 &s) { setRotationScale(mData, detail::Mat3{}, s); }

// Between them the two calls write all sixteen entries, so nothing of the previous transform
// remains.
void FbxAMatrix::SetTRS(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s)
{
    setRotationScale(mData, eulerXYZ(r), s);
    setTranslation(mData, t);
}

void FbxAMatrix::SetTQS(const FbxVector4 &t, const FbxQuaternion &q, const FbxVector4 &s)
{
    setRotationScale(mData, detail::quaternionToMat3(q), s);
    setTranslation(mData, t);
}

FbxVector4 FbxAMatrix::GetT() const { return {mData[3][0], mData[3][1], mData[3][2]}; }
// The angles come back in degrees and in XYZ order, matching what SetR and SetTRS take.
FbxVector4 FbxAMatrix::GetR() const { return FbxMatrixToEuler(*this, eEulerXYZ); }
FbxQuaternion FbxAMatrix::GetQ() const { return detail::mat3ToQuaternion(detail::rotationPart(mData)); }
// A mirrored matrix reports all three scales negative, whichever axis was flipped. After SetS(-1,
// 1, 1) this returns (-1, -1, -1), and GetQ gives a half turn about X that makes up the
// difference.
FbxVector4 FbxAMatrix::GetS() const { return detail::signedRowScale(mData); }

double FbxAMatrix::Determinant() const { return determinant4(mData); }

FbxAMatrix FbxAMatrix::Inverse() const
{
    FbxAMatrix r;
    if (!invert4(mData, r.mData)) {
        // A singular transform collapses space; its inverse is taken as no transform.
        r.SetIdentity();
    }
    return r;
}

FbxAMatrix FbxAMatrix::Transpose() const
{
    FbxAMatrix r;
    transpose(mData, r.mData);
    return r;
}

// The result applies m first and then this matrix, so a parent goes on the left of its child.
FbxAMatrix FbxAMatrix::operator*(const FbxAMatrix &m) const
{
    FbxAMatrix r;
    multiply(mData, m.mData, r.mData);
    return r;
}

FbxAMatrix &FbxAMatrix::operator*=(const FbxAMatrix &m) { return *this = *this * m; }

FbxAMatrix FbxAMatrix::operator*(double s) const
{
    FbxAMatrix r;
    for (int i = 0; i < 4; ++i)
        r.mData[i] = mData[i] * s;
    return r;
}

bool FbxAMatrix::operator==(const FbxAMatrix &m) const { return equal(mData, m.mData); }

// Treats v as a point: the translation is added in full and v[3] is not read.
FbxVector4 FbxAMatrix::MultT(const FbxVector4 &v) const
{
    FbxVector4 r;
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * mData[0][c] + v[1] * mData[1][c] + v[2] * mData[2][c] + mData[3][c];
    return r;
}

FbxVector4 FbxAMatrix::MultR(const FbxVector4 &v) const
{
    // Binding a reference to a member of the returned temporary keeps the whole temporary alive
    // until the function ends.
    const auto &m = detail::rotationPart(mData).m;
    FbxVector4 r;
    // m is in column-vector form, so each result component uses a row of m. Scale and translation
    // have been left out.
    for (int c = 0; c < 3; ++c)
        r[c] = m[c][0] * v[0] + m[c][1] * v[1] + m[c][2] * v[2];
    return r;
}

// Applies the signed scale along the vector's own axes, without rotation, and passes v[3] through.
FbxVector4 FbxAMatrix::MultS(const FbxVector4 &v) const
{
    const FbxVector4 s = GetS();
    return {v[0] * s[0], v[1] * s[1], v[2] * s[2], v[3]};
}

// The given rotation acts first, followed by this matrix's rotation.
FbxQuaternion FbxAMatrix::MultQ(const FbxQuaternion &q) const { return GetQ() * q; }

// ---- FbxMatrix ----

FbxMatrix::FbxMatrix() { setIdentity(mData); }

FbxMatrix::FbxMatrix(const FbxAMatrix &m)
{
    for (int r = 0; r < 4; ++r)
        mData[r] = m.mData[r];
}

FbxMatrix::FbxMatrix(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s) { SetTRS(t, r, s); }

// Arguments come in storage order, row by row, so m30, m31 and m32 are the translation.
FbxMatrix::FbxMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
                     double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33)
{
    mData[0].Set(m00, m01, m02, m03);
    mData[1].Set(m10, m11, m12, m13);
    mData[2].Set(m20, m21, m22, m23);
    mData[3].Set(m30, m31, m32, m33);
}

FbxVector4 FbxMatrix::GetColumn(int c) const { return column(mData, c); }
void FbxMatrix::SetColumn(int c, const FbxVector4 &v) { setColumn(mData, c, v); }
void FbxMatrix::SetIdentity() { setIdentity(mData); }

// Goes through FbxAMatrix so that both classes build identical entries from the same inputs.
void FbxMatrix::SetTRS(const FbxVector4 &t, const FbxVector4 &r, const FbxVector4 &s)
{
    *this = FbxMatrix(FbxAMatrix(t, r, s));
}

void FbxMatrix::SetTQS(const FbxVector4 &t, const FbxQuaternion &q, const FbxVector4 &s)
{
    FbxAMatrix a;
    a.SetTQS(t, q, s);
    *this = FbxMatrix(a);
}

// Splits the first three columns into translation, rotation, shear and scale by making the three
// rows perpendicular, one after another. The fourth column is not read.
void FbxMatrix::GetElements(FbxVector4 &t, FbxQuaternion &q, FbxVector4 &shear, FbxVector4 &s, double &sign) const
{
    t = FbxVector4(mData[3][0], mData[3][1], mData[3][2]);
    FbxVector4 row[3];
    for (int r = 0; r < 3; ++r)
        row[r] = FbxVector4(mData[r][0], mData[r][1], mData[r][2], 0.0);

    // Gram-Schmidt: scale x, shear xy, scale y, shear xz and yz, scale z.
    s = FbxVector4(row[0].Length(), 0, 0);
    // A row of zero length stays zero instead of being divided, here and for the other two rows.
    if (s[0] != 0.0)
        row[0] /= s[0];
    // Row 0 already has unit length, so this is how far row 1 leans along it. With rows (2,0,0)
    // and (3,4,0), xy is 3, the remainder is (0,4,0), the y scale is 4 and the final xy is 0.75.
    double xy = row[0].DotProduct(row[1]);
    row[1] -= row[0] * xy;
    s[1] = row[1].Length();
    if (s[1] != 0.0) {
        row[1] /= s[1];
        // Shear is expressed relative to the row's own scale, so row 1 is rebuilt as s[1] * (xy *
        // row 0 + row 1), using the unit rows.
        xy /= s[1];
    }
    double xz = row[0].DotProduct(row[2]);
    // The part along row 0 is removed before yz is measured, then the part along row 1, leaving
    // row 2 perpendicular to both.
    row[2] -= row[0] * xz;
    double yz = row[1].DotProduct(row[2]);
    row[2] -= row[1] * yz;
    s[2] = row[2].Length();
    if (s[2] != 0.0) {
        row[2] /= s[2];
        xz /= s[2];
        yz /= s[2];
    }
    shear = FbxVector4(xy, xz, yz);

    // A negative triple product means the rows form a mirrored frame, which no quaternion can
    // represent.
    sign = row[0].DotProduct(row[1].CrossProduct(row[2])) < 0.0 ? -1.0 : 1.0;
    if (sign < 0.0) {
        // Negating both the scales and the rows leaves their products unchanged, so the shear
        // values still hold while the rows become a proper rotation.
        s = s * -1.0;
        // Multiplying by a number also negates the fourth component, so it is set back to 1.
        s[3] = 1.0;
        for (auto &r : row)
            r = r * -1.0;
    }
    // Only three rows are filled because fromStored reads no more than that.
    FbxVector4 unit[4];
    for (int r = 0; r < 3; ++r)
        unit[r] = row[r];
    q = detail::mat3ToQuaternion(detail::fromStored(unit));
}

// Reuses the quaternion form and converts at the end, giving degrees in XYZ order.
void FbxMatrix::GetElements(FbxVector4 &t, FbxVector4 &r, FbxVector4 &shear, FbxVector4 &s, double &sign) const
{
    FbxQuaternion q;
    GetElements(t, q, shear, s, sign);
    r = q.DecomposeSphericalXYZ();
}

double FbxMatrix::Determinant() const { return determinant4(mData); }

// A singular matrix yields all zeros here, unlike FbxAMatrix, which yields the identity.
FbxMatrix FbxMatrix::Inverse() const
{
    FbxMatrix r;
    if (!invert4(mData, r.mData))
        for (auto &row : r.mData)
            row.Set(0, 0, 0, 0);
    return r;
}

FbxMatrix FbxMatrix::Transpose() const
{
    FbxMatrix r;
    transpose(mData, r.mData);
    return r;
}

FbxMatrix FbxMatrix::operator*(const FbxMatrix &m) const
{
    FbxMatrix r;
    multiply(mData, m.mData, r.mData);
    return r;
}

FbxMatrix &FbxMatrix::operator*=(const FbxMatrix &m) { return *this = *this * m; }

FbxMatrix FbxMatrix::operator+(const FbxMatrix &m) const
{
    FbxMatrix r;
    for (int i = 0; i < 4; ++i)
        r.mData[i] = mData[i] + m.mData[i];
    return r;
}

FbxMatrix FbxMatrix::operator-(const FbxMatrix &m) const
{
    FbxMatrix r;
    for (int i = 0; i < 4; ++i)
        r.mData[i] = mData[i] - m.mData[i];
    return r;
}

bool FbxMatrix::operator==(const FbxMatrix &m) const { return equal(mData, m.mData); }
bool FbxMatrix::operator==(const FbxAMatrix &m) const { return equal(mData, m.mData); }

// Uses all four components of v, then divides by the resulting w: (2, 4, 6, 2) becomes (1, 2, 3,
// 1). A w of 0 has no finite point to divide down to, so the vector is returned as computed.
FbxVector4 FbxMatrix::MultNormalize(const FbxVector4 &v) const
{
    FbxVector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * mData[0][c] + v[1] * mData[1][c] + v[2] * mData[2][c] + v[3] * mData[3][c];
    if (r[3] != 0.0 && r[3] != 1.0) {
        r = r / r[3];
        r[3] = 1.0;
    }
    return r;
}

FbxAMatrix FbxMatrix::ToAMatrix() const
{
    FbxAMatrix a;
    // Column 3 is not copied. It keeps the 0, 0, 0, 1 of the default identity, which drops any
    // projective part.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            a.mData[r][c] = mData[r][c];
    return a;
}

} // namespace fbx
