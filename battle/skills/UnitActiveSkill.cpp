/*
 * Runs a skill from request to cooldown. activate checks the request, finds a place by a route,
 * takes the cost and sets _active; update then executes the skill and finishes it, either in one
 * frame or over a stop window. finish starts the cooldown, which updateCooldown must run down
 * separately, since update does nothing while the skill is idle. placeUnits serves both activate
 * and execute, so the place is judged by the same rule each time.
 */
#include "battle/skills/UnitActiveSkill.h"

#include <algorithm>
#include <limits>

#include "battle/BattleXml.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battle/units/UnitInfo.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

namespace {

// The point of the polyline nearest to the point.
Vec2 nearestOnPolyline(const Vec2& point, const std::vector<Vec2>& line) {
    if (line.size() == 1) return line.front();
    Vec2 best = line.empty() ? point : line.front();
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const Vec2 a = line[i];
        const Vec2 ab = line[i + 1] - a;
        const float length = ab.lengthSquared();
        // t is the share of the segment at which the point projects, clamped to stay between its
        // ends. From (0,0) to (10,0), the point (4,3) gives 40 / 100 = 0.4 and so (4,0); a point
        // at x = 15 gives 1.5, cut to 1. A segment of no length uses its start, which avoids
        // dividing by zero.
        const float t = length > 0 ? std::clamp((point - a).dot(ab) / length, 0.0f, 1.0f) : 0.0f;
        const Vec2 candidate = a + ab * t;
        const float distance = candidate.distance(point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// Within the board's own limit for making units next to a route.
const float kRouteLimit = 100.0f;

} // namespace

IntrusivePtr<UnitActiveSkill> UnitActiveSkill::create() { return makeIntrusive<UnitActiveSkill>(); }

bool UnitActiveSkill::load(const pugi::xml_node& xml, Unit* owner) {
    UnitSkill::load(xml, owner);
    _skillName = xml.attribute("skillname").as_string();
    _name = xml.attribute("name").as_string();
    _melee = battlexml::getFlag(xml, "melee", false);
    _cooldown = std::max(0.0f, battlexml::getFloat(xml, "cooldown", 0));
    _cost = std::max(0, battlexml::getInt(xml, "cost", 0));
    _table.load(xml, true);
    return true;
}

bool UnitActiveSkill::refuse(Refusal why) {
    _refusal = why;
    return false;
}

bool UnitActiveSkill::placeUnits(Vec2& place) const {
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (!board) return false;
    // _skillName only selects the layer of the routes here; the units themselves are created under
    // _name in execute.
    const int layer = UnitInfo::shared().getInfo(_skillName).unitLayer;
    const Vec2 from = _melee && _owner ? _owner->getPosition() : _point;
    float best = std::numeric_limits<float>::max();
    for (const TripleRoute& route : board->getRoutes()) {
        if (route.type != layer && layer != Unit::kLayerAny) continue;
        const Vec2 candidate = nearestOnPolyline(from, route.main);
        const float distance = candidate.distance(from);
        if (distance < best) {
            best = distance;
            // Next to a route already: the units are made where asked.
            place = distance <= kRouteLimit ? from : candidate;
        }
    }
    // With no matching route, best is still the largest float and the test fails. At a distance of
    // 150 a melee skill passes, with its place moved onto the route, while a skill aimed at a
    // point is refused.
    return best <= (_melee ? kMeleeReach : kRouteLimit);
}

bool UnitActiveSkill::activate(const Vec2& point) {
    if (_active) return refuse(kBusy);
    if (_cooldownLeft > 0) return refuse(kCoolingDown);
    if (!_owner || _owner->getCurrentStateId() == Unit::kStateDeath || _owner->getHealth() <= 0)
        return refuse(kOwnerDead);
    GameBoard* board = _owner->getBoard();
    const bool pays = board && board->paysForCards() && _cost > 0;
    if (pays && ScoreCounter::shared().getScore(kScoreGears) < _cost) return refuse(kNoGears);
    // Stored before the search because placeUnits reads _point for a skill that is not melee.
    _point = point;
    Vec2 place;
    if (!placeUnits(place)) {
        logMessage("%s: skill [%s] needs a road near %s; none is", _owner->getName().c_str(), _name.c_str(),
                   _melee ? "the hero" : "the point");
        return refuse(kNoRoute);
    }
    // Paid only after the last check that can refuse, so a refused activation costs nothing.
    if (pays) ScoreCounter::shared().spendScore(kScoreGears, _cost, false, "game:heroskill:" + _name);
    _refusal = kAccepted;
    _active = true;
    return true;
}

void UnitActiveSkill::updateCooldown(float dt) { _cooldownLeft = std::max(0.0f, _cooldownLeft - dt); }

void UnitActiveSkill::update(float dt, Unit*) {
    if (!_active || !ownerStateIn(_table.onlyStates)) return;
    _timer += dt;
    if (!_table.stopUnit) {
        execute();
        finish();
        return;
    }
    // With a stop duration of 1 and frames of 0.5, the first frame executes, the second only waits
    // and the third finishes. A duration of 0 executes and finishes in the same frame.
    if (_table.stepWindow(dt, [this] { execute(); })) {
        finish();
        _timer = 0;
    }
}

void UnitActiveSkill::execute() {
    if (_table.count == 0) return;
    --_table.count;
    auto* hero = dynamic_cast<Hero*>(_owner);
    if (hero) {
        // Observers get true here and false from finish.
        hero->skillObserver.pushevent(true);
        if (_table.stopUnit) {
            hero->stop();
            // Sent to where it stands: a walk in progress ends.
            hero->moveTo(hero->getPosition());
        }
    }
    executeEvents(_table.eventList, _owner);
    // The hero may have been moved since the activation: the place is found again.
    Vec2 place;
    if (!placeUnits(place)) return;
    _point = place;
    GameBoard* board = _owner ? _owner->getBoard() : nullptr;
    if (board) board->createUnits(_name, _point, 999, 0);
}

void UnitActiveSkill::finish() {
    // These events run while _active is still set, so an activation attempted from them is refused
    // as busy.
    executeEvents(_table.eventListOnStop, _owner);
    _active = false;
    _cooldownLeft = _cooldown;
    if (auto* hero = dynamic_cast<Hero*>(_owner)) hero->skillObserver.pushevent(false);
}

} // namespace cocos2d
