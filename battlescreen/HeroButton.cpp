/*
 * Polls the hero every frame and copies its health and first active skill onto the two buttons, so
 * neither needs to be told of a change. The hero and the skill button may be set in either order,
 * since the refresh copes with either one missing. The life-event methods keep the death flag that
 * the refresh reads and run the matching event lists.
 */
#include "battlescreen/HeroButton.h"

#include "battle/skills/UnitActiveSkill.h"
#include "battle/units/Hero.h"
#include "framework/loader/ValueText.h"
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
    _skillOffset = strTo<Point>(getParamCollection().get("skill_offset", ""));
}

void HeroButton::setSkillButton(znMenuItem* button) {
    _skillButton = button;
    // Without a ProgressTimer child of that name this stays null, and the button works without a
    // ring.
    _skillCooldown = button ? dynamic_cast<ProgressTimer*>(button->getChildByName("cooldown")) : nullptr;
    updateSkillButton();
}

void HeroButton::updateSkillButton() {
    if (!_skillButton) return;
    const auto* skills = _hero ? &_hero->getActiveSkills() : nullptr;
    UnitActiveSkill* skill = skills && !skills->empty() ? skills->front().get() : nullptr;
    _skillButton->setVisible(skill != nullptr);
    // A skill can only come from a hero, so _hero needs no check below this point.
    if (!skill) return;
    // The offset is in this button's space; going through world space lets the two buttons have
    // different parents.
    if (Node* parent = _skillButton->getParent())
        _skillButton->setPosition(parent->convertToNodeSpace(convertToWorldSpace(_skillOffset)));
    const bool dead = _dead || _hero->getCurrentStateId() == Unit::kStateDeath;
    // Running counts as a full ring, cooling down empties it.
    float shaded = 0;
    // With a cooldown of 20 and 5 left the ring shows 25; a zero cooldown never reaches the
    // division.
    if (skill->isActive() || dead) shaded = 100;
    else if (skill->getCooldown() > 0) shaded = skill->getCooldownLeft() / skill->getCooldown() * 100.0f;
    if (_skillCooldown) _skillCooldown->setPercentage(shaded);
    const bool usable = !dead && !skill->isActive() && skill->getCooldownLeft() <= 0;
    if (_skillButton->isEnabled() != usable) _skillButton->setEnabled(usable);
}

void HeroButton::update(float dt) {
    znMenuItem::update(dt);
    updateSkillButton();
    // The skill button is refreshed before this return, so it is hidden even when there is no
    // hero.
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
    // Otherwise the flag would keep the skill button disabled for the next hero.
    _dead = false;
    runEvent("on_herodestroy");
}

void HeroButton::onSpawn() { runEvent("on_spawn"); }

} // namespace cocos2d
