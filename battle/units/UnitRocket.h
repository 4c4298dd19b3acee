#pragma once
// A unit that flies a cubic Bezier curve from its launch point to a target point, leaving in its
// launch direction and turning its nose along the way; its file decides what follows on "ready".
#include "battle/units/Unit.h"

namespace cocos2d {

class UnitRocket : public Unit {
public:
    static IntrusivePtr<UnitRocket> create();
    ~UnitRocket() override;

    void update(float dt) override;

    // Normalised; the node turns to it.
    void setDirection(const Vec2& vector);
    const Vec2& getDirection() const { return _direction; }
    const Vec2& getLastPosition() const { return _lastPosition; }
    void setLastPosition(const Vec2& position) { _lastPosition = position; }
    const Vec2& getTargetPoint() const { return _targetPoint; }
    void setTargetPoint(const Vec2& point) { _targetPoint = point; }
    // The flight's length in seconds, as the last launch computed it.
    float getFlightDuration() const { return _flightDuration; }

protected:
    void onCocking(float duration) override;

private:
    Vec2 _direction;
    Vec2 _lastPosition;
    Vec2 _targetPoint;
    float _flightDuration = 0;
};

} // namespace cocos2d
