#pragma once
// The player's hero: a landing unit that walks on command, regenerates while it stands, uses its
// active skills and, when it dies, is resurrected for a price or leaves the battle giving its
// card back. It holds a reference to itself so that the board and the scene may let go of it;
// the board drops that reference when it is cleared.
#include <string>
#include <vector>

#include "battle/units/UnitDesant.h"
#include "framework/services/Observer.h"

namespace cocos2d {

class UnitActiveSkill;

class Hero : public UnitDesant {
public:
    enum { kEventLive = 100 };

    static IntrusivePtr<Hero> create();

    Hero();
    ~Hero() override;

    bool init() override;
    void update(float dt) override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using UnitDesant::setProperty;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;
    bool canRetarget() const override { return !_walkingOnCommand; }
    void onRouteFinished() override;

    // Walks to the point along the grid's path; false while dead or when the point's cell
    // cannot be reached.
    bool moveTo(const Vec2& point);
    // Ends the death state at the next update with full health.
    virtual void resurrect();
    // Set by a resurrection until the death state ends.
    bool isResurrectRequested() const { return _resurrectRequested; }
    virtual void loadActiveSkills(const pugi::xml_node& xml);
    virtual IntrusivePtr<UnitActiveSkill> createActiveSkill(const pugi::xml_node& xml);
    virtual void updateExtraRegeneration(float dt);
    virtual const std::string& getSkill() const { return _skill; }

    // Drops the reference the hero holds to itself (once; the board does it when cleared).
    void releaseSelf();

    bool isWalkingOnCommand() const { return _walkingOnCommand; }
    float getRegeneration() const { return _regeneration; }
    float getExtraRegenerationValue() const { return _extraRegenerationValue; }
    float getExtraRegenerationTime() const { return _extraRegenerationTime; }
    void setExtraRegeneration(float value, float time) {
        _extraRegenerationValue = value;
        _extraRegenerationTime = time;
    }
    const std::vector<IntrusivePtr<UnitActiveSkill>>& getActiveSkills() const { return _activeSkills; }

    // Told true when an active skill executes and false when it finishes.
    Observer<void(bool)> skillObserver;

protected:
    void onStop() override;
    void onStopUpdate(float dt) override;
    void onDeath() override;
    void onDeathUpdate(float dt) override;
    void onDeathFinish() override;
    // Runs the active skills by the board's rule; true when one is active.
    bool updateActiveSkills(float dt);

    float _deathProgress = 0;
    float _regeneration = 0;
    float _extraRegenerationValue = 0;
    float _extraRegenerationTime = 0;
    std::string _skill;
    std::vector<IntrusivePtr<UnitActiveSkill>> _activeSkills;
    bool _walkingOnCommand = false;
    bool _resurrectRequested = false;
    bool _holdsSelf = false;
};

} // namespace cocos2d
