/*
 * Declares the 4x4 matrix used for transforms, a plain array of 16 floats that is copied by value.
 * A new matrix starts as the identity, and the operators and in-place methods all lead to the
 * static multiply, where the right operand acts first on a point.
 */
#pragma once
#include "math/Vec2.h"

namespace cocos2d {

// Column-major 4x4 matrix: m[column * 4 + row], translation in m[12..14].
class Mat4 {
public:
    float m[16];

    Mat4();
    Mat4(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
         float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    static const Mat4 IDENTITY;
    static const Mat4 ZERO;

    void setIdentity();
    bool isIdentity() const;
    void multiply(const Mat4& other);                 // this = this * other
    // dst may be the same object as a or b.
    static void multiply(const Mat4& a, const Mat4& b, Mat4* dst);
    Mat4 operator*(const Mat4& other) const { Mat4 r; multiply(*this, other, &r); return r; }
    Mat4& operator*=(const Mat4& other) { multiply(other); return *this; }
    bool operator==(const Mat4& o) const;
    // Returns false and changes nothing when the determinant is too close to zero.
    bool inverse();
    // The success flag is dropped here: a matrix that cannot be inverted comes back as an
    // unchanged copy. Call inverse() where the difference matters.
    Mat4 getInversed() const { Mat4 r(*this); r.inverse(); return r; }
    void transformPoint(Vec3* point) const;
    void transformPoint(const Vec3& point, Vec3* dst) const;
    void transformVector(Vec4* v) const;
    void transformVector(const Vec4& v, Vec4* dst) const;
    void transformVector(float x, float y, float z, float w, Vec3* dst) const;
    void translate(float x, float y, float z);
    void translate(const Vec3& t) { translate(t.x, t.y, t.z); }
    void scale(float s);
    void scale(float x, float y, float z);
    void rotateZ(float radians);
    Vec2 transformPoint2(const Vec2& p) const;        // (x, y, 0, 1) -> (x', y')

    static void createTranslation(float x, float y, float z, Mat4* dst);
    static void createTranslation(const Vec3& t, Mat4* dst) { createTranslation(t.x, t.y, t.z, dst); }
    static void createScale(float x, float y, float z, Mat4* dst);
    static void createRotationZ(float radians, Mat4* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNear, float zFar, Mat4* dst);
};

} // namespace cocos2d
