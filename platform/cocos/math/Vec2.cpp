/*
 * Defines the shared vector constants and the longer Vec2 operations. The anchor constants are
 * fractions of a size, with y = 1 at the top.
 */
#include "math/Vec2.h"

namespace cocos2d {

const Vec2 Vec2::ZERO(0, 0);
const Vec2 Vec2::ONE(1, 1);
const Vec2 Vec2::UNIT_X(1, 0);
const Vec2 Vec2::UNIT_Y(0, 1);
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0, 0);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0, 1);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1, 0);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1, 1);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0);
const Vec3 Vec3::ZERO(0, 0, 0);
const Vec4 Vec4::ZERO(0, 0, 0, 0);

// The signed angle from this vector to other, in radians: (1, 0) to (0, 1) gives plus a quarter
// turn, the reverse gives minus. Tiny angles snap to zero.
float Vec2::getAngle(const Vec2& other) const {
    Vec2 a = getNormalized();
    Vec2 b = other.getNormalized();
    float angle = std::atan2(a.cross(b), a.dot(b));
    if (std::fabs(angle) < 1e-7f) return 0.0f;
    return angle;
}

void Vec2::normalize() {
    float n = x * x + y * y;
    if (n == 1.0f || n == 0.0f) return;   // zero stays zero
    n = std::sqrt(n);
    x /= n;
    y /= n;
}

void Vec2::rotate(const Vec2& point, float angle) {
    *this = rotateByAngle(point, angle);
}

// Moves the pivot to the origin, rotates, and moves back, so the pivot itself stays put.
Vec2 Vec2::rotateByAngle(const Vec2& pivot, float angle) const {
    Vec2 d = *this - pivot;
    float c = std::cos(angle), s = std::sin(angle);
    return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
}

} // namespace cocos2d
