#pragma once
// A fighting unit that leaves the routes: it picks a unit to attack, walks to it over the
// board's path grid and fights it hand to hand once within reach. The base of every hero.
#include <vector>

#include "battle/units/Unit.h"

namespace cocos2d {

class UnitDesant : public Unit {
public:
    static IntrusivePtr<UnitDesant> create();

    void update(float dt) override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using Unit::setProperty;

    virtual bool canRetarget() const { return true; }
    virtual const Vec2& getDestination() const { return _destination; }
    virtual void setDestination(const Vec2& point) { _destination = point; }
    // Walks to the first target over the grid; nothing when its cell cannot be reached.
    void walkToTarget();

    float getHandRadius() const { return _handRadius; }
    float getHandRadiusSector() const { return _handRadiusSector; }

    // The grid's path from one point to another's cell; empty when that cell is not reached
    // (the search answers with the way to the nearest cell it got to, which is no way there).
    static std::vector<Vec2> findReachablePath(GameBoard* board, const Vec2& from, const Vec2& to);

protected:
    void onMove() override;
    // The unit's own step, without the landing party's targeting.
    void updateUnit(float dt) { Unit::update(dt); }
    bool inReach(Unit* target) const;

    float _handRadius = 60.0f;
    float _handRadiusSector = 30.0f;
    Vec2 _destination;
    float _retargetTimer = 0;
};

} // namespace cocos2d
