#pragma once
// The player's hero. This much of it so far: a unit of its own XML type that the player walks
// to a point of the map through the board's path grid.
#include "battle/units/Unit.h"

namespace cocos2d {

class Hero : public Unit {
public:
    static IntrusivePtr<Hero> create();

    // Walks to the point along the grid's path; false while dead or when there is no path.
    bool moveTo(const Vec2& point);

    bool isWalkingOnCommand() const { return _walkingOnCommand; }
    const Vec2& getDestination() const { return _destination; }

protected:
    void onStop() override;

    bool _walkingOnCommand = false;
    Vec2 _destination;
};

} // namespace cocos2d
