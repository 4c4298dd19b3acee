#pragma once
// The HUD button of one hero: its health and its life events. This least version keeps the hero
// and the life events; the health bar comes with the HUD's work.
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

class Hero;

class HeroButton : public znMenuItem {
public:
    HeroButton() = default;
    ~HeroButton() override;
    static IntrusivePtr<HeroButton> create();

    virtual IntrusivePtr<Hero> getHero() const;
    virtual void setHero(Hero* shown);
    virtual bool isDead() const { return _dead; }

    void onDie();
    void onAlive();
    void onHeroDestroyed();
    void onSpawn();

protected:
    IntrusivePtr<Hero> _hero;
    bool _dead = false;
};

} // namespace cocos2d
