#pragma once
// A hero that escapes: a hit that brings it from above 30 % to 30 % or less jumps it to a random
// reachable point of a route with 35 % health, a limited number of times, no more often than
// "frequence" seconds. A resurrection refills its teleports.
#include "battle/units/Hero.h"

namespace cocos2d {

class HeroIncognito : public Hero {
public:
    static IntrusivePtr<HeroIncognito> create();

    bool setProperty(const std::string& name, const std::string& value) override;
    using Hero::setProperty;
    void update(float dt) override;
    void resurrect() override;
    void setHealth(float health) override;

    float getFrequence() const { return _frequence; }
    float getTeleportTimer() const { return _teleportTimer; }
    int getTeleportsLeft() const { return _teleportsLeft; }
    int getTeleports() const { return _teleports; }

private:
    // False, with nothing changed, when no route has a segment or no drawn point is reachable.
    bool teleport();

    float _frequence = 0;
    float _teleportTimer = 0;
    int _teleportsLeft = 0;
    int _teleports = 0;
};

} // namespace cocos2d
