/*
 * Implements 4x4 matrix arithmetic on the flat column-major array: products, inversion,
 * transforming points and vectors, and building basic matrices. Vectors are columns, so in a
 * product a * b the right-hand matrix acts first. The in-place translate, scale and rotateZ each
 * build a temporary matrix and multiply it on the right. Results are gathered in locals wherever
 * the destination may also be an input.
 */
#include "math/Mat4.h"

#include <cmath>
#include <cstring>

namespace cocos2d {

// Constant data, so it is ready before the constructors of static matrices such as IDENTITY copy
// from it.
static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

const Mat4 Mat4::IDENTITY;
const Mat4 Mat4::ZERO(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

Mat4::Mat4() { std::memcpy(m, kIdentity, sizeof(m)); }

// Arguments are given row by row, as written on paper.
Mat4::Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
           float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
    m[0] = m11; m[4] = m12; m[8] = m13;  m[12] = m14;
    m[1] = m21; m[5] = m22; m[9] = m23;  m[13] = m24;
    m[2] = m31; m[6] = m32; m[10] = m33; m[14] = m34;
    m[3] = m41; m[7] = m42; m[11] = m43; m[15] = m44;
}

void Mat4::setIdentity() { std::memcpy(m, kIdentity, sizeof(m)); }
// Compares bytes, not values: an entry of -0.0 does not match 0.0, so a matrix that is numerically
// the identity can still answer false.
bool Mat4::isIdentity() const { return std::memcmp(m, kIdentity, sizeof(m)) == 0; }
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof(m)) == 0; }

// Works in r and copies at the end, so dst may be a or b; the one-argument overload relies on
// this.
void Mat4::multiply(const Mat4& a, const Mat4& b, Mat4* dst) {
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Row `row` of a times column c of b; k walks along the row of a in steps of 4 and
            // down the column of b in steps of 1.
            for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
            r[c * 4 + row] = s;
        }
    std::memcpy(dst->m, r, sizeof(r));
}

void Mat4::multiply(const Mat4& other) { multiply(*this, other, this); }

// Inverts by the adjugate: inv gets the signed 3x3 cofactors, already transposed, and each is
// divided by the determinant. m is written only after the determinant has passed the test, so a
// false result leaves the matrix as it was.
bool Mat4::inverse() {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first column of the matrix times the first row of the adjugate gives the determinant
    // without further cofactors.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // The limit is absolute, so very small scales count as singular too: 0.00001 on all three axes
    // has a determinant of about 1e-15 and is refused.
    if (std::fabs(det) <= 1e-12f) return false;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) m[i] = inv[i] * det;
    return true;
}

// The inputs are passed by value, so dst may be the vector they came from, as in the in-place
// transformPoint. The resulting w is not computed and nothing is divided by it.
void Mat4::transformVector(float x, float y, float z, float w, Vec3* dst) const {
    dst->x = x * m[0] + y * m[4] + z * m[8] + w * m[12];
    dst->y = x * m[1] + y * m[5] + z * m[9] + w * m[13];
    dst->z = x * m[2] + y * m[6] + z * m[10] + w * m[14];
}
void Mat4::transformPoint(Vec3* point) const { transformVector(point->x, point->y, point->z, 1, point); }
void Mat4::transformPoint(const Vec3& point, Vec3* dst) const { transformVector(point.x, point.y, point.z, 1, dst); }
void Mat4::transformVector(const Vec4& v, Vec4* dst) const {
    // The local keeps v intact until all four sums are done; the in-place overload passes the same
    // object as source and destination.
    Vec4 r;
    r.x = v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12];
    r.y = v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13];
    r.z = v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14];
    r.w = v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15];
    *dst = r;
}
void Mat4::transformVector(Vec4* v) const { transformVector(*v, v); }

Vec2 Mat4::transformPoint2(const Vec2& p) const {
    return Vec2(p.x * m[0] + p.y * m[4] + m[12], p.x * m[1] + p.y * m[5] + m[13]);
}

// Like the other create functions, it overwrites the whole of dst, whatever it held.
void Mat4::createTranslation(float x, float y, float z, Mat4* dst) {
    dst->setIdentity();
    dst->m[12] = x; dst->m[13] = y; dst->m[14] = z;
}
void Mat4::createScale(float x, float y, float z, Mat4* dst) {
    dst->setIdentity();
    dst->m[0] = x; dst->m[5] = y; dst->m[10] = z;
}
// A positive angle turns x towards y: a quarter turn takes (1, 0) to (0, 1).
void Mat4::createRotationZ(float radians, Mat4* dst) {
    dst->setIdentity();
    float c = std::cos(radians), s = std::sin(radians);
    dst->m[0] = c; dst->m[1] = s; dst->m[4] = -s; dst->m[5] = c;
}
// Maps the box to -1..1 on each axis, with z = -zNear going to -1 and z = -zFar to 1. For left 0
// and right 800, m[0] is 0.0025 and m[12] is -1, so x = 800 lands on 1. Opposite edges must
// differ, since their differences are divisors.
void Mat4::createOrthographicOffCenter(float left, float right, float bottom, float top,
                                       float zNear, float zFar, Mat4* dst) {
    std::memset(dst->m, 0, sizeof(dst->m));
    dst->m[0] = 2 / (right - left);
    dst->m[5] = 2 / (top - bottom);
    dst->m[10] = 2 / (zNear - zFar);
    dst->m[12] = (left + right) / (left - right);
    dst->m[13] = (top + bottom) / (bottom - top);
    dst->m[14] = (zNear + zFar) / (zNear - zFar);
    dst->m[15] = 1;
}
// The new step acts before what the matrix already does: after translate(10, 0, 0) and scale(2), a
// point at x = 3 goes to 6 and then to 16.
void Mat4::translate(float x, float y, float z) { Mat4 t; createTranslation(x, y, z, &t); multiply(t); }
void Mat4::scale(float s) { scale(s, s, s); }
void Mat4::scale(float x, float y, float z) { Mat4 t; createScale(x, y, z, &t); multiply(t); }
void Mat4::rotateZ(float radians) { Mat4 t; createRotationZ(radians, &t); multiply(t); }

} // namespace cocos2d
