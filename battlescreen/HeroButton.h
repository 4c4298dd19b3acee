#pragma once
// The HUD button of one hero ("herobutton"): a bar showing the hero's health and the event lists
// of the hero's life (death, revival, leaving the battle, spawning). The HUD names it after the
// hero's card and gives it its callback.
#include "2d/ProgressTimer.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

class Hero;

class HeroButton : public znMenuItem {
public:
    static IntrusivePtr<HeroButton> create();

    HeroButton() = default;
    ~HeroButton() override;

    bool init() override;
    using znMenuItem::init;
    void update(float dt) override;
    void onLoaded() override;

    virtual IntrusivePtr<Hero> getHero() const;
    virtual void setHero(Hero* hero);
    virtual bool isDead() const { return _dead; }

    void onDie();
    void onAlive();
    void onHeroDestroyed();
    void onSpawn();

    ProgressTimer* getHealthBar() const { return _healthBar.get(); }

    // The button of the hero's first active skill: it sits beside this button (at the parameter
    // "skill_offset"), shows the skill's cooldown on its child "cooldown" and is enabled while
    // the skill can be used; hidden while the hero has no skill.
    void setSkillButton(znMenuItem* button);
    znMenuItem* getSkillButton() const { return _skillButton.get(); }

private:
    void updateSkillButton();

    IntrusivePtr<znMenuItem> _skillButton;
    Vec2 _skillOffset;
    IntrusivePtr<ProgressTimer> _skillCooldown;
    IntrusivePtr<Hero> _hero;
    bool _dead = false;
    IntrusivePtr<ProgressTimer> _healthBar;
};

} // namespace cocos2d
