/*
 * Provides the plain value types for 2D layout and the affine functions that work on them. Rect is
 * built from a Vec2 origin and a Size, and its tests go through the min and max getters, so they
 * hold for sizes that are not negative; nothing here normalises a negative one. The affine
 * functions take their input by const reference and return a new value.
 */
#pragma once
#include <algorithm>

#include "math/Vec2.h"

namespace cocos2d {

// Converts to Vec2 implicitly, but a Vec2 becomes a Size only when asked for explicitly.
// Comparison is exact, with no tolerance for rounding.
class Size {
public:
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    explicit Size(const Vec2& p) : width(p.x), height(p.y) {}
    operator Vec2() const { return Vec2(width, height); }

    void setSize(float w, float h) { width = w; height = h; }
    bool equals(const Size& s) const { return width == s.width && height == s.height; }
    Size operator+(const Size& s) const { return Size(width + s.width, height + s.height); }
    Size operator-(const Size& s) const { return Size(width - s.width, height - s.height); }
    Size operator*(float a) const { return Size(width * a, height * a); }
    Size operator/(float a) const { return Size(width / a, height / a); }
    bool operator==(const Size& s) const { return equals(s); }
    bool operator!=(const Size& s) const { return !equals(s); }
    static const Size ZERO;
};

class Rect {
public:
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Vec2& pos, const Size& sz) : origin(pos), size(sz) {}

    void setRect(float x, float y, float w, float h) { origin.set(x, y); size.setSize(w, h); }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width / 2; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height / 2; }
    float getMaxY() const { return origin.y + size.height; }
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    // All four borders count as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Tests for a gap on each axis and negates it, so rectangles that merely touch also intersect:
    // x ranges 0..10 and 10..20 share the border at 10.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The smallest rectangle around both. An empty one still counts through its origin: ZERO
    // united with Rect(5, 5, 2, 2) gives Rect(0, 0, 7, 7), so start an accumulation from the first
    // real rectangle.
    Rect unionWithRect(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    void merge(const Rect& r) { *this = unionWithRect(r); }
    static const Rect ZERO;
};

// (a, b) is where the x axis goes, (c, d) where the y axis goes, and (tx, ty) where the origin
// goes. The fields have no initialisers, so a plain local must be filled before it is read.
struct AffineTransform {
    float a, b, c, d;
    float tx, ty;
    static const AffineTransform IDENTITY;
};

AffineTransform AffineTransformMake(float a, float b, float c, float d, float tx, float ty);
Vec2 PointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
Size SizeApplyAffineTransform(const Size& size, const AffineTransform& t);
Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t);
AffineTransform AffineTransformMakeIdentity();
AffineTransform AffineTransformTranslate(const AffineTransform& t, float tx, float ty);
// The angle is in radians; a positive one turns the x axis towards the y axis.
AffineTransform AffineTransformRotate(const AffineTransform& t, float angle);
AffineTransform AffineTransformScale(const AffineTransform& t, float sx, float sy);
AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// Compares the six numbers exactly, so transforms that reached the same place by different
// arithmetic may differ.
bool AffineTransformEqualToTransform(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform AffineTransformInvert(const AffineTransform& t);

// A forward declaration is enough for the reference parameters below and keeps the matrix header
// out of this one.
class Mat4;
AffineTransform AffineTransformFromMat4(const Mat4& m);
Rect RectApplyTransform(const Rect& rect, const Mat4& transform);

} // namespace cocos2d
