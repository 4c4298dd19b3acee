/*
 * Flies a unit to its target along a curve. onCocking builds the curve once from the position,
 * direction and target point, so these must be set before it; an action then moves the node while
 * update turns it and refreshes its draw order. A queued ready event marks the arrival.
 */
#include "battle/units/UnitRocket.h"

#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "framework/loader/LogMessage.h"

namespace cocos2d {

namespace {

// Node rotation grows clockwise while atan2 grows counterclockwise, hence the minus: (0, 1) gives
// -90.
float clockwiseDegrees(const Vec2& v) { return -std::atan2(v.y, v.x) * 180.0f / 3.14159265358979f; }

} // namespace

IntrusivePtr<UnitRocket> UnitRocket::create() { return make<UnitRocket>(); }

UnitRocket::~UnitRocket() = default;

void UnitRocket::setDirection(const Vec2& vector) {
    _direction = vector.getNormalized();
    setRotation(clockwiseDegrees(_direction));
}

void UnitRocket::onCocking(float duration) {
    Unit::onCocking(duration);
    const Vec2 position = getPosition();
    const Vec2 d = _targetPoint - position;
    const float length = d.length();
    ccBezierConfig curve;
    // From (0, 0) to (100, 0) with direction (0, 1), the control points are (0, 50) and (50, 50).
    curve.controlPoint_1 = position + _direction * (length * 0.5f);
    curve.controlPoint_2 = curve.controlPoint_1 + d / 2;
    curve.endPosition = _targetPoint;
    // The flight divides by the speed.
    const float velocity = _mover.getVelocity();
    if (velocity > 0) {
        // Based on the straight distance, not the longer curve: 300 at speed 150 takes 2 seconds.
        _flightDuration = length / velocity;
    } else {
        logMessage("rocket [%s]: velocity %g refused, it lands at once", getName().c_str(), velocity);
        _flightDuration = 0;
    }
    // Rate 2 squares the progress, giving a slow start: at half time the curve's parameter is
    // 0.25.
    auto* flight = EaseIn::create(BezierTo::create(_flightDuration, curve), 2.0f);
    // Queued only: the board's next target choice processes the machine.
    auto* arrive = CallFunc::create([this]() { pushEvent(kEventReady); });
    runAction(Sequence::create(flight, arrive, nullptr));
}

void UnitRocket::update(float dt) {
    if (getCurrentStateId() != kStateCocking) {
        Unit::update(dt);
        return;
    }
    // In flight: the machine and the effects stand still; the nose follows the path.
    const Vec2 position = getPosition();
    // Without movement the rotation is kept, as a zero vector would turn the nose to 0.
    if (position != _lastPosition) setRotation(clockwiseDegrees(position - _lastPosition));
    _lastPosition = position;
    setLocalZOrder(clampedZOrder(static_cast<float>(_additionalZOrder) - position.y));
}

} // namespace cocos2d
