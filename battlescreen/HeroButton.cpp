#include "battlescreen/HeroButton.h"

#include "battle/units/Hero.h"
#include "framework/loader/NodePath.h"

namespace cocos2d {

IntrusivePtr<HeroButton> HeroButton::create() { return make<HeroButton>(); }

HeroButton::~HeroButton() = default;

bool HeroButton::init() {
    if (!znMenuItem::init()) return false;
    scheduleUpdate();
    return true;
}

void HeroButton::onLoaded() {
    znMenuItem::onLoaded();
    _healthBar = getNodeByPath<ProgressTimer>(this, getParamCollection().get("path_progress_health", ""));
}

void HeroButton::update(float dt) {
    znMenuItem::update(dt);
    if (!_hero || !_healthBar) return;
    const float maximum = _hero->getMaxHealth();
    // A hero described without health would divide by zero: its bar stays empty.
    _healthBar->setPercentage(maximum > 0 ? _hero->getHealth() / maximum * 100.0f : 0.0f);
}

IntrusivePtr<Hero> HeroButton::getHero() const { return _hero; }

void HeroButton::setHero(Hero* hero) { _hero = hero; }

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
