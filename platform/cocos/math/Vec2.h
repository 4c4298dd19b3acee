/*
 * Small float vectors passed around by value, from which the geometry and matrix code is built.
 * Default construction gives zeros in every type. Vec2 carries the 2D tool set, with angles in
 * radians and growing from the x axis towards the y axis; Vec3 and Vec4 have just enough for
 * matrix work. The == operators compare exactly, and fuzzyEquals is the one test here with a
 * tolerance.
 */
#pragma once
#include <cmath>

namespace cocos2d {

class Vec2 {
public:
    float x = 0, y = 0;

    Vec2() = default;
    Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) { x = xx; y = yy; }
    void setZero() { x = y = 0; }
    bool isZero() const { return x == 0.0f && y == 0.0f; }

    float length() const { return std::sqrt(x * x + y * y); }
    // Saves the square root; enough for comparing lengths, as long as the other side is squared
    // too.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& v) const { return (*this - v).length(); }
    float distanceSquared(const Vec2& v) const { return (*this - v).lengthSquared(); }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // The z part of the 3D cross product: positive when v lies counterclockwise from this vector
    // with y up, zero when they are parallel. (1, 0) with (0, 1) gives 1.
    float cross(const Vec2& v) const { return x * v.y - y * v.x; }
    float getAngle() const { return std::atan2(y, x); }
    float getAngle(const Vec2& other) const;
    void normalize();
    // A zero vector stays zero, so the result has length 1 only for other input.
    Vec2 getNormalized() const { Vec2 v(*this); v.normalize(); return v; }
    // Rotates by the angle of `other` (complex multiplication).
    Vec2 rotate(const Vec2& other) const { return Vec2(x * other.x - y * other.y, x * other.y + y * other.x); }
    // Changes this vector in place by turning it around `point`, unlike the one-argument rotate,
    // which returns a new one.
    void rotate(const Vec2& point, float angle);
    Vec2 rotateByAngle(const Vec2& pivot, float angle) const;
    // alpha is not clamped: 0 gives this vector, 1 gives other, and values outside that range
    // extrapolate. From (0, 0) to (10, 20), 0.25 gives (2.5, 5).
    Vec2 lerp(const Vec2& other, float alpha) const { return *this * (1.f - alpha) + other * alpha; }
    Vec2 getMidpoint(const Vec2& other) const { return Vec2((x + other.x) / 2, (y + other.y) / 2); }
    // A quarter turn counterclockwise with y up, at the same length.
    Vec2 getPerp() const { return Vec2(-y, x); }
    bool equals(const Vec2& v) const { return x == v.x && y == v.y; }
    // The tolerance applies to each axis alone, so the accepted area is a square around v and not
    // a circle.
    bool fuzzyEquals(const Vec2& v, float variance) const {
        return std::fabs(x - v.x) <= variance && std::fabs(y - v.y) <= variance;
    }
    static Vec2 forAngle(float a) { return Vec2(std::cos(a), std::sin(a)); }

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    // There is no check for zero; dividing by it leaves infinities or NaN in the parts.
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) { x += v.x; y += v.y; return *this; }
    Vec2& operator-=(const Vec2& v) { x -= v.x; y -= v.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    Vec2& operator/=(float s) { x /= s; y /= s; return *this; }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }
    // Orders by x and then by y, which lets vectors serve as keys in ordered containers provided
    // no part is NaN. It says nothing about length.
    bool operator<(const Vec2& v) const { return x < v.x || (x == v.x && y < v.y); }

    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 UNIT_X;
    static const Vec2 UNIT_Y;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

// Lets the number stand on the left, as in 2 * v; the member operator covers only v * 2.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

using Point = Vec2;

class Vec3 {
public:
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static const Vec3 ZERO;
};

// w starts at 0, so a matrix's translation does not move a default vector; set w to 1 for a
// position.
class Vec4 {
public:
    float x = 0, y = 0, z = 0, w = 0;
    Vec4() = default;
    Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    static const Vec4 ZERO;
};

} // namespace cocos2d
