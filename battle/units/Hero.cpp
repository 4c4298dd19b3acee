/*
 * Adds to a ground unit the things only a hero has: walking on command, active skills,
 * regeneration and a death that can be undone. Each update runs the cooldowns first, then the
 * skills, and gives way to the ordinary unit update only if no skill was active. Through death the
 * health observers are muted except for one value per frame, so onDeath, onDeathUpdate and
 * onDeathFinish must keep their mute and unmute calls paired.
 */
#include "battle/units/Hero.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/skills/UnitActiveSkill.h"
#include "framework/loader/ValueText.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

IntrusivePtr<Hero> Hero::create() { return make<Hero>(); }

Hero::Hero() {
    // By design: a hero outlives the board's and the scene's references; see releaseSelf.
    retain();
    _holdsSelf = true;
}

Hero::~Hero() = default;

void Hero::releaseSelf() {
    if (!_holdsSelf) return;
    // Cleared before the release, which may destroy the hero; the flag also makes a second call do
    // nothing.
    _holdsSelf = false;
    release();
}

bool Hero::init() {
    addEvent(kEventLive)->name = "live";
    return UnitDesant::init();
}

bool Hero::setProperty(const std::string& name, const std::string& value) {
    if (name == "regeneration") _regeneration = strTo<float>(value);
    else if (name == "extraRegenerationValue") _extraRegenerationValue = strTo<float>(value);
    else if (name == "extraRegenerationTime") _extraRegenerationTime = strTo<float>(value);
    else if (name == "skill") _skill = value;
    else return UnitDesant::setProperty(name, value);
    return true;
}

bool Hero::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag == "active_skills") {
        loadActiveSkills(xml);
        return true;
    }
    return UnitDesant::loadXmlEntity(tag, xml);
}

void Hero::loadActiveSkills(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        IntrusivePtr<UnitActiveSkill> skill = createActiveSkill(child);
        if (skill) _activeSkills.push_back(skill);
    }
}

IntrusivePtr<UnitActiveSkill> Hero::createActiveSkill(const pugi::xml_node& xml) {
    // Other element names give an empty pointer, which loadActiveSkills skips.
    if (std::string(xml.name()) != "createunits") return IntrusivePtr<UnitActiveSkill>();
    IntrusivePtr<UnitActiveSkill> skill = UnitActiveSkill::create();
    skill->load(xml, this);
    return skill;
}

bool Hero::moveTo(const Vec2& point) {
    if (getCurrentStateId() == kStateDeath) return false;
    // With no path the hero keeps its present route and destination, and the caller gets false.
    std::vector<Vec2> path = findReachablePath(_board, getPosition(), point);
    if (path.empty()) return false;
    setDestination(point);
    // Leading points behind the hero (a turn sharper than a right angle) are dropped.
    while (path.size() >= 2) {
        const Vec2 a = path[0] - getPosition();
        const Vec2 b = path[1] - path[0];
        // The signed angle between the way to the first point and the leg after it. For a hero at
        // (0, 0) with points (-10, 0) and (50, 0) it is 180, so the first point goes and the hero
        // does not step back.
        const float turn = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y) * 180.0f / 3.14159265f;
        if (std::fabs(turn) <= 90.0f) break;
        path.erase(path.begin());
    }
    path.insert(path.begin(), getPosition());
    _mover.setRoute(path);
    move();
    _walkingOnCommand = true;
    Singlton<TutorialManager>::shared().onEvent("level_hero_move_start");
    return true;
}

void Hero::onRouteFinished() {
    Unit::onRouteFinished();
    Singlton<TutorialManager>::shared().onEvent("level_hero_move_finish");
}

bool Hero::updateActiveSkills(float dt) {
    // Taken before the updates, so a skill that starts in this frame holds back the others and the
    // unit's own update only from the next frame.
    bool anyActive = false;
    for (const auto& skill : _activeSkills) {
        if (skill->isActive()) {
            anyActive = true;
            break;
        }
    }
    const FiniteState::State* state = getCurrentState();
    for (size_t i = 0; i < _activeSkills.size(); ++i) {
        UnitActiveSkill* skill = _activeSkills[i].get();
        if (anyActive && !skill->isActive()) continue;
        const std::string& only = skill->getOnlyState();
        if (only.empty() || (state && only == state->getName())) skill->update(dt, this);
    }
    return anyActive;
}

void Hero::update(float dt) {
    // Cooldowns run on even while the hero is dead.
    for (const auto& skill : _activeSkills) skill->updateCooldown(dt);
    bool anyActive = false;
    if (getCurrentStateId() != kStateDeath) {
        anyActive = updateActiveSkills(dt);
        updateExtraRegeneration(dt);
    } else {
        _extraRegenerationValue = 0;
        _extraRegenerationTime = 0;
    }
    if (!anyActive) UnitDesant::update(dt);
}

void Hero::updateExtraRegeneration(float dt) {
    const float full = _healthRate * _maxHealth;
    // Nothing to give: the health observers are not told of an unchanged value every frame.
    if (_extraRegenerationValue != 0) setHealth(std::min(_health + _extraRegenerationValue * dt, full));
    // The value lasts as long as the time does: 20 for 3 seconds gives about 60 health, capped at
    // full. A value set without a time works for a single frame.
    _extraRegenerationTime = std::max(_extraRegenerationTime - dt, 0.0f);
    if (_extraRegenerationTime == 0) _extraRegenerationValue = 0;
}

void Hero::onStop() {
    Unit::onStop();
    _walkingOnCommand = false;
}

void Hero::onStopUpdate(float dt) {
    if (_regeneration == 0) return;
    setHealth(std::min(_health + _regeneration * dt, _healthRate * _maxHealth));
}

void Hero::onDeath() {
    _resurrectRequested = false;
    Unit::onDeath();
    // Muted only after the base class has handled the death, so changes made there can still be
    // heard.
    observerHealth.mute();
    _deathProgress = 0;
}

void Hero::onDeathUpdate(float dt) {
    _deathProgress += dt;
    const float full = _healthRate * _maxHealth;
    const float duration = getDeathDuration();
    // The button's bar climbs over the death time while the hero itself stays at 0.
    observerHealth.unmute();
    // With 300 full health and a death of 3 seconds, observers are told 100 after 1 second; the
    // muted call below then puts the hero back to 0.
    setHealth((duration > 0 ? full / duration * _deathProgress : full) + _health);
    observerHealth.mute();
    setHealth(0);
}

void Hero::onDeathFinish() {
    // Removal from the board may drop other references, and the observers are still needed at the
    // end.
    IntrusivePtr<Hero> hold(this);
    if (_resurrectRequested) {
        _resurrectRequested = false;
        runEvent("on_die_finish");
        setHealth(_healthRate * _maxHealth);
    } else if (_board) {
        if (BattleView* view = _board->getView()) {
            view->onHeroDestroyed(this);
            view->addCard(getName(), -1);
        }
        _board->removeUnit(this);
    }
    observerHealth.unmute();
}

void Hero::resurrect() {
    _timer = 0;
    // Read by onDeathFinish and cleared by onDeath, so a request counts only if made during the
    // current death.
    _resurrectRequested = true;
}

} // namespace cocos2d
