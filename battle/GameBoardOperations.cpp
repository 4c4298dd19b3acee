// Board operations: towers built and sold, summons and abilities, heroes, creeps on routes.
#include "battle/GameBoard.h"

#include "battle/BattleView.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitInfo.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "profile/Achievements.h"
#include "profile/ScoreCounter.h"
#include "profile/SteamAchievements.h"

namespace cocos2d {

// A null hero is ignored, so callers need not check.
void GameBoard::moveHero(Hero* hero, const Vec2& point) {
    if (hero) hero->moveTo(point);
}

// --- units the board makes ---

IntrusivePtr<Unit> GameBoard::loadUnit(const std::string& name) {
    if (_view) _view->loadUnitTextures(name);
    // The leading :: picks the free function. Without it the name would find this method and call
    // it again without end.
    IntrusivePtr<Unit> unit = ::cocos2d::loadUnit(name);
    if (unit) unit->setBoard(this);
    return unit;
}

// Differs from loadUnit in naming the unit after the file it was asked for. Creeps and units on a
// given route are made through it.
IntrusivePtr<Unit> GameBoard::loadNamedUnit(const std::string& name) {
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> unit = ::cocos2d::loadUnit(name);
    if (!unit) return unit;
    unit->setBoard(this);
    unit->setName(name);
    return unit;
}

IntrusivePtr<Unit> GameBoard::createCreep(const std::string& name, int lane, int routeIndex) {
    // Checked before the unit is loaded: getRouteLane could only return an empty lane, and the
    // creep would have nowhere to walk.
    if (_routes.empty()) {
        logMessage("no routes on the board: creep [%s] refused", name.c_str());
        return IntrusivePtr<Unit>();
    }
    IntrusivePtr<Unit> creep = loadNamedUnit(name);
    if (!creep) return creep;
    // The lane is passed by reference. A request of -1 comes back as the lane drawn at random, so
    // setRouteSubType below records the lane really taken.
    const std::vector<Vec2> points = getRouteLane(routeIndex, lane);
    creep->getMover().setRoute(points);
    // The points must be in the mover before the move event is handled, and process() handles it
    // before the creep joins the board.
    creep->pushEvent(MachineUnit::kEventMove);
    creep->process();
    // Stored as requested, while getRouteLane wraps it: with 3 routes, index 4 walks the route at
    // position 1 but is still recorded as 4.
    creep->setRouteIndex(routeIndex);
    creep->setRouteSubType(lane);
    _view->onUnitCreated(creep.get());
    addUnit(creep.get());
    creepHook(creep.get());
    return creep;
}

// The caller supplies the points, so the board's routes are not consulted and no route index or
// lane is recorded on the unit.
IntrusivePtr<Unit> GameBoard::createUnitOnRoute(const std::string& name, const std::vector<Vec2>& points) {
    IntrusivePtr<Unit> unit = loadNamedUnit(name);
    if (!unit) return unit;
    unit->getMover().setRoute(points);
    unit->pushEvent(MachineUnit::kEventMove);
    unit->process();
    _view->onUnitCreated(unit.get());
    addUnit(unit.get());
    creepHook(unit.get());
    return unit;
}

// Without a refund the gears, achievements and sell event are skipped, but the hook still runs and
// the place and card are given back.
void GameBoard::sellTower(bool refund, Unit* tower) {
    if (!tower) return;
    // Taking the tower off the board may release the last other reference, and the tower is still
    // read down to the end.
    IntrusivePtr<Unit> hold(tower);
    // A tower no longer on the board (a second tap on the sale's confirmation) is no sale: it
    // would hand out its place and its card once more.
    if (!takeOffBoard(tower)) return;
    _view->removeUnitNode(tower);
    if (refund) {
        const CardData* card = CardsController::shared().getCard(tower->getName());
        const float rate = card ? card->getParamFloat("sellrate") : 0.0f;
        // The fraction is cut off: a cost of 150 at a rate of 0.75 gives 112.5 and pays 112. A
        // tower without a card has rate 0 and pays nothing.
        const int amount = static_cast<int>(static_cast<float>(static_cast<unsigned int>(tower->getCost())) * rate);
        ScoreCounter::shared().addScore(kScoreGears, amount, false);
        // Keeps the spent total net of refunds, as the opposite of the addition in buildTower.
        _result.gearsSpent -= amount;
        Achievements::shared().onEvent("collect_gold", amount);
        Achievements::shared().onEvent("sell_tower", 1);
        sendTurretSellEvent(tower);
    }
    saleHook(tower);
    giveTowerPlaceBack(tower);
}

void GameBoard::giveTowerPlaceBack(Unit* tower) {
    // The angles the place had are not restored.
    TowerPlaceInfo place;
    place.position = tower->getPosition();
    place.active = true;
    _view->addTowerPlace(place);
    // The card is found by the tower's name, which is why buildTower names the tower after its
    // card.
    _view->addCard(tower->getName(), -1);
}

void GameBoard::playFailSound() { _view->playSound(xmlLoader::substituteMacroses("##sound_failcreateunit##"), false); }

void GameBoard::playBuildSound() { _view->playSound("audio/sound/Building.mp3", false); }

// Every refusal returns before gears are spent or the place is removed, so a failed build leaves
// both as they were.
IntrusivePtr<Unit> GameBoard::buildTower(const std::string& name, Node* place) {
    if (!place) return IntrusivePtr<Unit>();
    const CardData* card = CardsController::shared().getCard(name);
    // Zero for a name without a card and on a board that does not pay for cards; the gears check
    // below then passes for any balance that is not negative.
    const int cost = card && paysForCards() ? card->getParamInt("cost") : 0;
    // The price may use up the whole balance: 100 gears buy a tower that costs 100.
    if (cost > ScoreCounter::shared().getScore(kScoreGears)) {
        playFailSound();
        return IntrusivePtr<Unit>();
    }
    IntrusivePtr<Unit> tower = loadUnit(name);
    if (!tower) return tower;
    // The node is named after the card: the sale finds its rate and the HUD its card by it.
    tower->setName(name);
    tower->setPosition(place->getPosition());
    // The unit's own default health is 1: a file without "health" gets 100.
    if (!tower->hasHealthProperty() || tower->getHealth() == 0) tower->setHealth(100);
    // What was charged, not the list price, is remembered, so selling a tower that was built for
    // free refunds nothing.
    tower->setCost(cost);
    const std::string angles = _view->getTowerPlaceAngles(place);
    // A place without angles leaves the tower with those from its own file. Otherwise "90,270"
    // becomes the list 90 and 270 and replaces them.
    if (!angles.empty()) {
        std::vector<std::string> parts;
        split(parts, angles, ',');
        std::vector<uint32_t> list;
        for (const std::string& part : parts)
            list.push_back(static_cast<uint32_t>(std::strtol(part.c_str(), nullptr, 10)));
        tower->getMover().setAllowAngles(list);
        tower->getMover().setThreshold(0);
    }
    addUnit(tower.get());
    playBuildSound();
    // Charged only now that the tower exists, since no later step can refuse the build.
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:buildtower:" + name);
        _result.gearsSpent += cost;
        Achievements::shared().onEvent("spend_gold", cost);
        Achievements::shared().onEvent("build_tower", 1);
    }
    // Runs while the place is still in the view; it is removed just below.
    towerHook(tower.get(), place);
    // The view may hold the last reference to the place, so this one keeps the node valid through
    // its removal.
    IntrusivePtr<Node> holdPlace(place);
    _view->removeTowerPlace(place);
    _view->onUnitCreated(tower.get());
    sendTurretAtPlaceEvent(tower.get());
    return tower;
}

// With no place selected the result is null and no sound is played, unlike a build refused for
// lack of gears.
IntrusivePtr<Unit> GameBoard::buildTowerOnSelectedPlace(const std::string& name) {
    Node* place = _view->getSelectedTowerPlace();
    if (!place) return IntrusivePtr<Unit>();
    return buildTower(name, place);
}

// Makes one or more units for a card or a plain unit name and returns the last one made, or null
// if none was. The price is taken once, whatever the number of units.
IntrusivePtr<Unit> GameBoard::createUnits(const std::string& name, const Vec2& point, float defaultLifetime, int) {
    if (name.empty()) return IntrusivePtr<Unit>();
    const std::string path = unitFilePath(name);
    if (path.empty()) return IntrusivePtr<Unit>();
    const CardData* card = CardsController::shared().getCard(name);
    int cost = 0;
    int count = 1;
    float lifetime = defaultLifetime;
    std::string eventName;
    if (card) {
        cost = paysForCards() ? card->getParamInt("cost") : 0;
        if (cost > ScoreCounter::shared().getScore(kScoreGears)) {
            playFailSound();
            return IntrusivePtr<Unit>();
        }
        const int level = card->getMaxLevel();
        const UnitUpgrader& upgrader = UnitUpgrader::shared();
        // Card levels count from 1 and the table from 0, so level 3 reads entry 2. Level 0, a name
        // without upgrades or a level past the table keeps one unit, the caller's lifetime and no
        // event.
        const UnitUpgradeInfo* info = level > 0 && upgrader.hasUpgrades(name) ? upgrader.getInfo(name) : nullptr;
        if (info && static_cast<size_t>(level - 1) < info->cardLevels.size()) {
            const auto& params = info->cardLevels[static_cast<size_t>(level - 1)];
            auto it = params.find("unitcount");
            if (it != params.end()) count = strTo<int>(it->second);
            it = params.find("lifetime");
            if (it != params.end()) lifetime = static_cast<float>(strTo<int>(it->second));
            it = params.find("eventoncreate");
            if (it != params.end()) eventName = it->second;
        }
    }
    const UnitInfo::Info& info = UnitInfo::shared().getInfo(name);
    // A name without a card is held to the road too; only a card with another target may be used
    // off it.
    const bool onRoad = !card || card->target == kCardTargetRoad;
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> last;
    for (int i = 0; i < count; ++i) {
        // A single unit stands exactly on the point, while several are scattered around it. Each
        // gets its own road test below, so some of a group may be dropped and the rest still
        // appear.
        const Vec2 position = count > 1 ? getRandomPointOnCircle(point, 25) : point;
        if (onRoad) {
            bool near = false;
            for (const TripleRoute& route : _routes) {
                // Only main lanes count as road, and a position within 100 of one of them is
                // enough.
                if (isNearPolyline(position, route.main, 100)) {
                    near = true;
                    break;
                }
            }
            if (!near) continue;
        }
        // Has to be set before the load, so that the unit's description can use the position while
        // it is being read.
        xmlLoader::setMacro("unit_position", toStr<Point>(position));
        IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(path);
        if (!unit) continue;
        unit->setBoard(this);
        // Named after its card, as the other units the board makes, so that it can be told apart.
        if (unit->getName().empty()) unit->setName(name);
        unit->setPosition(position);
        addUnit(unit.get());
        if (info.unitType == Unit::kTypeDesant) addLifetime(unit.get(), lifetime);
        if (!eventName.empty()) unit->runEvent(eventName);
        last = unit;
    }
    // If every copy failed or fell off the road, the player hears the refusal and pays nothing.
    if (!last) {
        playFailSound();
        return last;
    }
    playBuildSound();
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:ability:" + name);
        Achievements::shared().onEvent("spend_gold", cost);
        _result.gearsSpent += cost;
    }
    abilityHook(last.get(), point);
    _view->onUnitCreated(last.get());
    return last;
}

IntrusivePtr<Hero> GameBoard::createHero(const std::string& name, const Vec2& point) {
    const CardData* card = CardsController::shared().getCard(name);
    const int cost = card && paysForCards() ? card->getParamInt("cost") : 0;
    // Too few gears end the call silently; createUnits plays the fail sound in the same case.
    if (ScoreCounter::shared().getScore(kScoreGears) < cost) return IntrusivePtr<Hero>();
    const std::string path = unitFilePath(name);
    if (!path.empty() && _view) _view->loadUnitTextures(name);
    IntrusivePtr<Hero> hero = path.empty() ? IntrusivePtr<Hero>() : xmlLoader::loadNode<Hero>(path);
    // Paid only once the hero exists: a file that gives none costs nothing.
    if (!hero) return hero;
    playBuildSound();
    if (paysForCards()) {
        ScoreCounter::shared().spendScore(kScoreGears, cost, false, "game:ability:" + name);
        Achievements::shared().onEvent("spend_gold", cost);
        _result.gearsSpent += cost;
    }
    hero->setName(name);
    // The hero gets its board and position before it is told to move or spawn. The move goes to
    // the point where it already stands.
    hero->setBoard(this);
    hero->setPosition(point);
    moveHero(hero.get(), point);
    hero->onSpawn();
    addUnit(hero.get());
    // The hero is held here in addition to being added as a unit, so it can be reached without
    // searching all units.
    _heroes.push_back(hero);
    _view->onUnitCreated(hero.get());
    return hero;
}

// Costs no gears. The layer comes from the unit's info, so a point off the road is refused before
// textures or the unit are loaded.
IntrusivePtr<Unit> GameBoard::createUnitOnRoad(const Vec2& point, const std::string& name) {
    const std::string path = unitFilePath(name);
    if (path.empty()) return IntrusivePtr<Unit>();
    const int layer = UnitInfo::shared().getInfo(name).unitLayer;
    bool found = false;
    for (const TripleRoute& route : _routes) {
        // The route must carry the unit's layer unless the unit accepts any, and its main lane
        // must pass within 100 of the point.
        if ((layer == Unit::kLayerAny || route.type == layer) && isNearPolyline(point, route.main, 100)) {
            found = true;
            break;
        }
    }
    if (!found) return IntrusivePtr<Unit>();
    if (_view) _view->loadUnitTextures(name);
    IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(path);
    if (!unit) return unit;
    unit->setBoard(this);
    unit->setPosition(point);
    addUnit(unit.get());
    bonusItemHook(name, point);
    return unit;
}

} // namespace cocos2d
