/*
 * Moves a position along a route of points and picks which allowed angle to face. setRoute places
 * the mover on the first point, and update then steps towards the next ones, reporting each step
 * through the moved callback and the end of the route through the finished one. Position changes
 * go through setPosition, which also refreshes the facing; setDirection turns a vector into an
 * angle and leaves the selection to choose. The last angle and the last choice are both
 * remembered, because a straight walk asks for the same ones repeatedly.
 */
#include "battle/units/Mover.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

// Negative angles are wrapped upwards, so -90 becomes 270.
float normalizedDirectionAngle(const Vec2& direction) {
    float angle = getDirectionAngle(direction);
    while (angle < 0) angle += 360;
    return angle;
}

void Mover::load(const pugi::xml_node& xml) {
    pugi::xml_node params = xml.child("params");
    _allowAngles.clear();
    std::vector<std::string> pieces;
    split(pieces, params.child("allowangles").attribute("value").as_string(), ',');
    for (const std::string& piece : pieces) _allowAngles.push_back(static_cast<uint32_t>(strTo<int>(piece)));
    // A file's value past what the field holds (or not a number) is clamped, not converted blindly.
    const double threshold = std::strtod(params.child("thresold").attribute("value").as_string("0"), nullptr);
    // The negated test also catches a value that is not a number, which would fail a plain
    // comparison with zero.
    _threshold = !(threshold > 0) ? 0u
                 : threshold >= 4294967295.0 ? 4294967295u
                                             : static_cast<uint32_t>(threshold);
    if (!_allowAngles.empty()) _angle = _allowAngles.front();
    // The remembered choice was made from the old angles and threshold, so it must be dropped
    // here.
    _choiceKnown = false;
}

void Mover::setRoute(const std::vector<Vec2>& route) {
    _route = route;
    _index = 0;
    // An empty route counts as finished at once, so the callback runs inside this call and the
    // position stays.
    if (_route.empty()) {
        if (_onFinished) _onFinished();
        return;
    }
    Vec2 travel = _route.size() > 1 ? (_route[1] - _route[0]).getNormalized() : Vec2(1, 0);
    setDirection(travel);
    setPosition(_route.front(), true);
}

void Mover::update(float dt) {
    const int length = static_cast<int>(_route.size());
    if (_index >= length || _velocity <= 0) return;
    const float step = _velocity * dt;
    Vec2 d;
    // Points nearer than one step are passed within the same call: with a step of 5, a point 3
    // away is skipped and the next one aimed at. At the last point d keeps pointing to it, so the
    // final step is still taken.
    while (true) {
        d = _route[_index] - _position;
        if (d.length() / step < 1) {
            ++_index;
            if (_index < length) continue;
        }
        break;
    }
    d.normalize();
    // Isometric map: full speed along x, half along y.
    const float factor = (std::fabs(d.x) + 1) * 0.5f;
    setPosition(_position + d * (_velocity * dt * factor), true);
    // Called after the last move, so the callback finds the final position. The index now equals
    // the length, which makes later updates return early and keeps this from repeating.
    if (_index == length && _onFinished) _onFinished();
}

void Mover::setPosition(const Vec2& position, bool notify) {
    // The way of travel only chooses among allowed angles.
    if (!_allowAngles.empty()) setDirection((position - _position).getNormalized());
    _position = position;
    if (notify && _onMoved) _onMoved(_position, _direction);
}

float Mover::angleOf(const Vec2& direction) {
    // Compared bit for bit: a walker keeps its heading for many steps, and each is an atan2.
    if (std::memcmp(&direction, &_lastDirection, sizeof(Vec2)) != 0) {
        _lastDirection = direction;
        _lastDirectionAngle = normalizedDirectionAngle(direction);
    }
    return _lastDirectionAngle;
}

void Mover::setDirection(const Vec2& direction) {
    // Without allowed angles there is nothing to choose (bullets: every step of their flight).
    if (_allowAngles.empty()) return;
    // Without a threshold a zero direction counts as angle 0; with one it keeps the present
    // facing.
    if (_threshold == 0) {
        choose(direction.isZero() ? 0.f : angleOf(direction));
        return;
    }
    if (direction.isZero()) return;
    choose(angleOf(direction));
}

void Mover::choose(float a) {
    // A search that matched nothing is remembered too, and then the facing is left alone.
    if (_choiceKnown && std::memcmp(&a, &_choiceFor, sizeof(float)) == 0) {
        if (_choiceMade) _angle = _choice;
        return;
    }
    bool made = false;
    uint32_t chosen = 0;
    if (_threshold == 0) {
        float best = 360;
        for (uint32_t g : _allowAngles) {
            const float angle = static_cast<float>(g);
            const float m = std::min(std::fabs(angle - (a + 360)), std::fabs(angle - a));
            // At most: a later angle wins a tie.
            if (m <= best) {
                best = m;
                chosen = g;
                made = true;
            }
        }
    } else {
        // An angle accepts headings less than the threshold away, ends excluded: with 30, the
        // angle 90 takes those between 60 and 120, and the angle 0 takes those below 30 or above
        // 330. The first match in list order wins, so the order matters where ranges overlap.
        const float t = static_cast<float>(_threshold);
        for (uint32_t g : _allowAngles) {
            const float angle = static_cast<float>(g);
            bool inside;
            if (angle - t >= 0)
                inside = angle - t < a && a < angle + t;
            else
                inside = a < angle + t || a > angle - t + 360;
            if (inside) {
                chosen = g;
                made = true;
                break;
            }
        }
    }
    _choiceKnown = true;
    _choiceFor = a;
    _choiceMade = made;
    _choice = chosen;
    if (made) _angle = chosen;
}

// The ratio is of squared distances, so it does not grow evenly: 5 walked of a segment of 10 gives
// 25 / 100 = 0.25. It is 0 before the first point is passed and after the route has ended.
float Mover::getSegmentProgress() const {
    if (_index == 0 || _index >= static_cast<int>(_route.size())) return 0;
    const Vec2& from = _route[_index - 1];
    const float whole = from.distanceSquared(_route[_index]);
    if (whole == 0) return 0;
    return _position.distanceSquared(from) / whole;
}

} // namespace cocos2d
