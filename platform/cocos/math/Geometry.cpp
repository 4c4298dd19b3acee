/*
 * Carries out the 2D affine arithmetic: a point maps to x' = a*x + c*y + tx and y' = b*x + d*y +
 * ty. Translate, Rotate and Scale put their new step before the transform they are given, while
 * Concat applies its first argument first. The Mat4 functions cut the matrix down to the same six
 * numbers and reuse the rectangle code.
 */
#include "math/Geometry.h"

#include <cmath>

#include "math/Mat4.h"

namespace cocos2d {

const Size Size::ZERO(0, 0);
const Rect Rect::ZERO(0, 0, 0, 0);
const AffineTransform AffineTransform::IDENTITY = {1, 0, 0, 1, 0, 0};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

Vec2 PointApplyAffineTransform(const Vec2& p, const AffineTransform& t) {
    return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

// A size has no position, so tx and ty are left out; a mirroring transform can give a negative
// width or height.
Size SizeApplyAffineTransform(const Size& s, const AffineTransform& t) {
    return Size(t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height);
}

// Maps all four corners, because after a rotation any of them can be the extreme one, and returns
// their axis-aligned bounding box. A quarter turn (0, 1, -1, 0, 0, 0) takes Rect(0, 0, 2, 1) to
// Rect(-1, 0, 1, 2).
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    float top = rect.getMinY(), left = rect.getMinX(), right = rect.getMaxX(), bottom = rect.getMaxY();
    Vec2 tl = PointApplyAffineTransform(Vec2(left, top), t);
    Vec2 tr = PointApplyAffineTransform(Vec2(right, top), t);
    Vec2 bl = PointApplyAffineTransform(Vec2(left, bottom), t);
    Vec2 br = PointApplyAffineTransform(Vec2(right, bottom), t);
    float minX = std::min(std::min(tl.x, tr.x), std::min(bl.x, br.x));
    float maxX = std::max(std::max(tl.x, tr.x), std::max(bl.x, br.x));
    float minY = std::min(std::min(tl.y, tr.y), std::min(bl.y, br.y));
    float maxY = std::max(std::max(tl.y, tr.y), std::max(bl.y, br.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransformMakeIdentity() { return AffineTransform::IDENTITY; }

// The offset is in the coordinates before t, so t scales and turns it: under a scale of 2, a tx of
// 3 moves the result by 6.
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

AffineTransform AffineTransformRotate(const AffineTransform& t, float angle) {
    float s = std::sin(angle), c = std::cos(angle);
    return {t.a * c + t.c * s, t.b * c + t.d * s, t.c * c - t.a * s, t.d * c - t.b * s, t.tx, t.ty};
}

AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy) {
    return {t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty};
}

// t1 first, then t2.
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx &&
           t1.ty == t2.ty;
}

// A zero determinant has no inverse, and then t itself comes back.
AffineTransform AffineTransformInvert(const AffineTransform& t) {
    float det = t.a * t.d - t.b * t.c;
    if (det == 0) return t;
    float inv = 1 / det;
    return {inv * t.d, -inv * t.b, -inv * t.c, inv * t.a, inv * (t.c * t.ty - t.d * t.tx),
            inv * (t.b * t.tx - t.a * t.ty)};
}

// Keeps the x and y parts of the first two columns and of the translation column; depth and
// perspective terms are dropped.
AffineTransform AffineTransformFromMat4(const Mat4& m) {
    return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
}

Rect RectApplyTransform(const Rect& rect, const Mat4& transform) {
    return RectApplyAffineTransform(rect, AffineTransformFromMat4(transform));
}

} // namespace cocos2d
