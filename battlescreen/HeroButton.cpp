#include "battlescreen/HeroButton.h"

#include "battle/units/Hero.h"

namespace cocos2d {

HeroButton::~HeroButton() = default;

IntrusivePtr<HeroButton> HeroButton::create() { return make<HeroButton>(); }

IntrusivePtr<Hero> HeroButton::getHero() const { return _hero; }

void HeroButton::setHero(Hero* shown) { _hero = shown; }

void HeroButton::onDie() {
    _dead = true;
    runEvent("on_die");
}

void HeroButton::onAlive() {
    _dead = false;
    runEvent("on_alive");
}

void HeroButton::onHeroDestroyed() {
    _dead = false;
    runEvent("on_herodestroy");
}

void HeroButton::onSpawn() { runEvent("on_spawn"); }

} // namespace cocos2d
