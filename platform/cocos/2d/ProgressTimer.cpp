/*
 * Draws part of a sprite's picture, as a bar or a radial fan, sized by a percentage. The setters
 * only store state; draw() works the shape out afresh through barRect() or radialPoints(), both in
 * 0..1 of the sprite with y pointing up, then scales it by the content size. That size is copied
 * in setSprite(), while the texture, its rectangle and the blend are read from the sprite at each
 * draw.
 */
#include "2d/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "2d/Sprite.h"
#include "base/Macros.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    return autoreleasedIf(p, p->initWithSprite(sprite));
}

ProgressTimer::ProgressTimer() { _anchorPoint = Vec2(0.5f, 0.5f); }

ProgressTimer::~ProgressTimer() { CC_SAFE_RELEASE(_sprite); }

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _percentage = 0;
    _type = Type::RADIAL;
    _midpoint = Vec2(0.5f, 0.5f);
    _barChangeRate = Vec2(1, 1);
    _reverseDirection = false;
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite) return;
    // Retained before the old sprite is released, in case the old one held the last reference to
    // the new one.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_sprite);
    _sprite = sprite;
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setType(Type type) { _type = type; }

// The clamp keeps the radial sweep within one full turn and the bar's share within 0..1.
void ProgressTimer::setPercentage(float percentage) { _percentage = clampf(percentage, 0, 100); }

void ProgressTimer::setMidpoint(const Vec2& point) {
    _midpoint = Vec2(clampf(point.x, 0, 1), clampf(point.y, 0, 1));
}

Rect ProgressTimer::barRect() const {
    float a = _percentage / 100.0f;
    auto axis = [a](float mid, float rate, float* lo, float* hi) {
        // Half the bar's length on this axis. At 25 % with rate 1 and middle 0.5 it is 0.125,
        // giving 0.375..0.625; rate 0 gives 0.5, the full length at every percentage.
        float off = ((1 - rate) + a * rate) / 2;
        *lo = mid - off;
        *hi = mid + off;
        // Shifted back inside the sprite.
        if (*lo < 0) {
            *hi -= *lo;
            *lo = 0;
        }
        // With the middle at 1 and 25 %, 0.875..1.125 becomes 0.75..1, so the length is kept and
        // the bar grows from the edge.
        if (*hi > 1) {
            *lo -= *hi - 1;
            *hi = 1;
        }
        *lo = std::max(0.0f, *lo);
    };
    float x0, x1, y0, y1;
    axis(_midpoint.x, _barChangeRate.x, &x0, &x1);
    axis(_midpoint.y, _barChangeRate.y, &y0, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<Vec2> ProgressTimer::radialPoints() const {
    std::vector<Vec2> points;
    if (_percentage <= 0) return points;
    const float turn = 2 * static_cast<float>(M_PI);
    float sweep = _percentage / 100.0f * turn;
    float dir = _reverseDirection ? -1.0f : 1.0f;
    Vec2 mid = _midpoint;
    // Clockwise angle from 12 o'clock (mirrored when reversed) of a point seen from the midpoint.
    auto angleOf = [&](const Vec2& p) {
        // The swapped atan2 arguments measure from the y axis towards x: from the centre, corner
        // (1, 1) is at 45 degrees and (0, 1) at -45, which the next line turns into 315.
        float a = std::atan2(dir * (p.x - mid.x), p.y - mid.y);
        return a < 0 ? a + turn : a;
    };
    // Where a ray from the midpoint at an angle leaves the unit square.
    auto boundary = [&](float angle) {
        Vec2 d(dir * std::sin(angle), std::cos(angle));
        // The smallest t over the edges the ray heads for is the exit point. Components near zero
        // are left out, as dividing by them would blow up.
        float t = 1e9f;
        if (d.x > 1e-6f) t = std::min(t, (1 - mid.x) / d.x);
        if (d.x < -1e-6f) t = std::min(t, -mid.x / d.x);
        if (d.y > 1e-6f) t = std::min(t, (1 - mid.y) / d.y);
        if (d.y < -1e-6f) t = std::min(t, -mid.y / d.y);
        if (t > 1e8f) t = 0;
        return Vec2(mid.x + d.x * t, mid.y + d.y * t);
    };
    std::vector<std::pair<float, Vec2>> corners;
    for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // A corner on the midpoint has no direction, so it has no angle to sort by.
        if (c == mid) continue;
        float a = angleOf(c);
        // Strictly inside the sweep, because the two boundary() points already cover its ends. At
        // 50 % from the centre the fan is the midpoint, (0.5, 1), (1, 1), (1, 0), (0.5, 0).
        if (a > 0 && a < sweep) corners.emplace_back(a, c);
    }
    // The order depends on the direction and the midpoint: reversed from the centre, (0, 1) comes
    // first.
    std::sort(corners.begin(), corners.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    points.push_back(mid);
    points.push_back(boundary(0));
    for (const auto& c : corners) points.push_back(c.second);
    points.push_back(boundary(std::min(sweep, turn)));
    return points;
}

void ProgressTimer::draw(Renderer* renderer, const Mat4& transform, uint32_t) {
    if (!_sprite || !_sprite->getTexture() || _percentage <= 0) return;
    DrawCommand* command = renderer->commandFor(&_drawCommand);
    std::vector<Vec2>& points = command->points;
    points.clear();
    platform::render::Command& r = command->command;
    r = platform::render::Command();
    r.kind = platform::render::Kind::Triangles;
    Size size = _contentSize;
    Rect textureRect = _sprite->getTextureRect();
    if (_type == Type::BAR) {
        Rect bar = barRect();
        // The same fractions cut the node's rectangle and the texture's, so the picture is
        // uncovered and not squeezed.
        Renderer::fillFromNode(&r, this, transform,
                               Rect(bar.origin.x * size.width, bar.origin.y * size.height, bar.size.width * size.width,
                                    bar.size.height * size.height));
        // Texture rows run from the top.
        r.textureRect = Rect(textureRect.origin.x + bar.origin.x * textureRect.size.width,
                             textureRect.origin.y + (1 - bar.getMaxY()) * textureRect.size.height,
                             bar.size.width * textureRect.size.width, bar.size.height * textureRect.size.height);
        for (const Vec2& c : r.corners) points.push_back(c);
    } else {
        Renderer::fillFromNode(&r, this, transform, Rect(0, 0, size.width, size.height));
        r.textureRect = textureRect;
        for (const Vec2& p : radialPoints())
            points.push_back(transform.transformPoint2(Vec2(p.x * size.width, p.y * size.height)));
    }
    // Taken after the last push_back, since growth can move the storage. The vector belongs to the
    // command, so the pointer outlives this call.
    r.points = points.data();
    r.pointCount = points.size();
    r.texture = _sprite->getTexture();
    r.blend = _sprite->getBlendFunc();
    r.progressType = static_cast<int>(_type);
    r.percentage = _percentage;
    r.midpoint = _midpoint;
    r.barChangeRate = _barChangeRate;
    renderer->addDraw(command);
}

} // namespace cocos2d
