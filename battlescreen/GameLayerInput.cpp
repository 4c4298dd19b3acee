// The map layer's input: taps, drags, selection, tower previews, card targets and drawn paths.
#include "battlescreen/GameLayer.h"

#include <cstdlib>

#include "base/Touch.h"
#include "battle/AStarGrid.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitRoadMover.h"
#include "battle/units/UnitRobot.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"
#include "cards/CardsController.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/Highlighter.h"
#include "framework/widgets/Scroller.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

namespace {

const char* const kTowerMenuFile = "ini/gamescene/menu_towerupgrade.xml";
// A unit answers a tap closer than this.
const float kPickRadius = 50.0f;
const float kPathWidth = 30.0f;
const float kPlaceMarkRadius = 55.0f;
// Fills the highlighter while card targets, a drawn path or a skill area are on show; kClear
// replaces it once they end.
const Color4F kHintBack(1, 0, 0, 0.5f);
const Color4F kClear(0, 0, 0, 0);
const Color4F kGreen(0, 1, 0, 1);
const Color4F kYellow(1, 1, 0, 1);

// Types are bit flags, so one unit may answer to several of them. A null unit answers to none.
bool isType(const Unit* unit, int type) { return unit && (unit->getUnitType() & type) != 0; }

// The nearest unit closer than the pick radius; on equal distance the earlier one.
template <class List>
Unit* nearestOf(const List& units, const Vec2& point) {
    Unit* best = nullptr;
    // Any start value above the pick radius would do, since the radius test already turns farther
    // units away. A unit at exactly 50 is a miss; with units at 30 and then 20, the second
    // replaces the first.
    float bestDistance = 4194304.0f;
    for (const auto& entry : units) {
        Unit* unit = entry;
        if (!unit) continue;
        const float distance = unit->getPosition().distance(point);
        if (distance < kPickRadius && distance < bestDistance) {
            bestDistance = distance;
            best = unit;
        }
    }
    return best;
}

// Cells that share a side. Diagonal and equal cells don't count: (2,3) and (2,4) pass, (2,3) and
// (3,4) don't.
bool neighbours(const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return (a.first == b.first && std::abs(a.second - b.second) == 1) ||
           (a.second == b.second && std::abs(a.first - b.first) == 1);
}

// The length a road mover's drawn path may reach; without a bound of its own any path goes.
float availableDistance(Unit* mover) {
    // Road movers take the key as a property, so it never reaches their parameters.
    if (auto* roadMover = dynamic_cast<UnitRoadMover*>(mover))
        if (roadMover->getAvailableDistance() > 0) return roadMover->getAvailableDistance();
    // A null mover or a missing key gives an empty text, which becomes 1e9, in practice no limit
    // at all.
    const std::string text = mover ? mover->getParamCollection().get("available_distance", "") : std::string();
    return text.empty() ? 1e9f : strTo<float>(text);
}

} // namespace

// Units, tower places and grid cells are compared in the scroller's space, so the handlers convert
// a touch before they look anything up. Without a scroller the point is used as it is.
Vec2 GameLayer::toMapSpace(const Vec2& location) const {
    return scroller ? scroller->convertToNodeSpace(location) : location;
}

// Heroes are searched first and win over everything else: a hero 45 away is returned even when a
// tower stands 5 away. Only with no hero in reach are the children of objects searched, whatever
// their unit type, so callers must check the type themselves.
Unit* GameLayer::getUnitAt(const Vec2& point) const {
    if (board) {
        std::vector<Unit*> heroes;
        heroes.reserve(board->getHeroes().size());
        for (const auto& hero : board->getHeroes()) heroes.push_back(hero.get());
        if (Unit* hero = nearestOf(heroes, point)) return hero;
    }
    if (!objects) return nullptr;
    std::vector<Unit*> units;
    units.reserve(objects->getChildrenCount());
    for (Node* child : objects->getChildren())
        if (Unit* unit = dynamic_cast<Unit*>(child)) units.push_back(unit);
    return nearestOf(units, point);
}

// A tap is read in a fixed order: as the end of a path being drawn, then as an order to the
// selected unit, and only then as a new selection.
void GameLayer::onTap(const Vec2& location) {
    const Vec2 p = toMapSpace(location);
    // A tap before the first point is ignored, because finishPath with an empty path would set the
    // mover's health to zero.
    if (drawingPath) {
        if (!pathPoints.empty()) finishPath();
        return;
    }
    Unit* hit = getUnitAt(p);
    if (isType(hit, Unit::kTypeHero)) TutorialManager::shared().onEvent("level_hero_selected");
    // While a unit is selected, a tap doesn't select another one. It gives a hero its destination
    // and then deselects, so going from one tower to the next takes two taps.
    if (selectedUnit) {
        if (Hero* hero = dynamic_cast<Hero*>(selectedUnit.get())) {
            if (board)
                board->moveHero(hero, p);
            else
                hero->moveTo(p);
        }
        selectUnit(nullptr);
        return;
    }
    if (isType(hit, Unit::kTypeHero) || isType(hit, Unit::kTypeTower)) selectUnit(hit);
}

// Ends everything tied to the old selection before storing the new one, so two menus or two
// selected units never overlap. Passing the unit already selected changes nothing; passing null
// only deselects.
Unit* GameLayer::selectUnit(Unit* unit) {
    if (unit == selectedUnit.get()) return unit;
    // Held for the whole call: finishing a path or running "on_deselect" could drop the last other
    // reference to the new unit.
    IntrusivePtr<Unit> keep(unit);
    if (drawingPath && isType(selectedUnit.get(), Unit::kTypeRoadmover)) {
        // Ends the drawing and deselects the mover (its "on_deselect" included).
        finishPath();
    } else if (selectedUnit) {
        selectedUnit->runEvent("on_deselect");
    }
    if (towerMenu) {
        // The member is emptied before disappearance runs, so code reached from there no longer
        // finds the closing menu. The local reference keeps the menu alive during that call.
        IntrusivePtr<MenuTowerUpgrade> closing = towerMenu;
        towerMenu.reset();
        closing->disappearance();
    }
    selectedUnit = unit;
    if (!unit) return nullptr;

    // A tower without a card gets no upgrade menu, but it is still selected and still receives
    // "on_select".
    if (isType(unit, Unit::kTypeTower) && CardsController::shared().getCard(unit->getCardName())) {
        IntrusivePtr<MenuTowerUpgrade> menu = xmlLoader::loadNode<MenuTowerUpgrade>(kTowerMenuFile);
        if (menu) {
            menu->layer = this;
            menu->setTower(unit);
            menu->setPosition(unit->getPosition());
            menu->appearance();
            if (scroller) scroller->addChild(menu.get(), 999);
            towerMenu = menu;
            const std::string showMenu = unit->getParamCollection().get("showmenu", "");
            if (showMenu != "no" && showMenu != "false") {
                preview = TowerPreview::create(unit->getName(), unit->getRadius());
                if (preview) {
                    preview->showRadius();
                    // As a child of the menu the preview shares its position, which is the
                    // tower's, and goes away with it. The negative order draws it behind the menu.
                    menu->addChild(preview.get(), -1);
                }
                TutorialManager::shared().onEvent("level_selected_tower");
            }
        }
    }
    unit->runEvent("on_select");
    return unit;
}

// Drops the selection without running "on_deselect", unlike selectUnit(nullptr).
void GameLayer::closeTowerMenu() {
    if (towerMenu) {
        IntrusivePtr<MenuTowerUpgrade> closing = towerMenu;
        towerMenu.reset();
        closing->disappearance();
    }
    selectedUnit.reset();
}

// Adds the cell under the finger to the path, shortens the path, then measures and draws it.
// Impassable cells are skipped, so the next passable one is joined to the last point by a straight
// line.
void GameLayer::onDrag(const std::vector<Touch*>& touches) {
    if (!drawingPath || touches.empty() || !board || !board->getGrid()) return;
    IntrusivePtr<Unit> mover = selectedUnit;
    if (!mover) return;
    const Vec2 p = toMapSpace(touches.front()->getLocation());
    AStarGrid* grid = board->getGrid();
    const std::pair<int, int> cell = grid->getNearestCell(p);
    if (grid->isPassable(cell.first, cell.second)) {
        const Vec2 centre = grid->getCellPosition(cell.first, cell.second);
        const Vec2 first = pathPoints.empty() ? Vec2::ZERO : pathPoints.front();
        if (centre != first) {
            pathPoints.push_back(centre);
            pathCells.push_back(cell);
        }
    }
    // Must come before the measuring, so that small detours of the finger don't use up the allowed
    // distance.
    const bool changed = simplifyPath();
    // The point that broke the limit stays in the path: with a limit of 300 and a length of 310,
    // the mover gets all 310. Nothing may be drawn afterwards, since finishPath has emptied the
    // points.
    if (polylineLength(pathPoints) > availableDistance(mover.get())) {
        finishPath();
        return;
    }
    if (pathPoints.size() > 1 && highlighter) {
        // Drawing adds to what is already there, so after a removal the old line has to be wiped
        // or the dropped corners would stay visible.
        if (changed) highlighter->clear(kHintBack);
        highlighter->drawPolyline(pathPoints, kPathWidth, kYellow);
    }
}

// Shortens the path in two passes and tells whether anything was removed. The first and last cells
// are always kept.
bool GameLayer::simplifyPath() {
    bool changed = false;
    // Cells and points run in parallel, so the same index has to leave both lists.
    auto removeAt = [&](size_t i) {
        pathCells.erase(pathCells.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < pathPoints.size()) pathPoints.erase(pathPoints.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    };
    // Drops a cell that lies halfway between the ones before and after it on either axis. For
    // (2,3), (3,3), (4,3) the test reads 6 == 2 + 4, so (3,3) goes. After a removal i stays,
    // because the next cell has moved into its place.
    for (size_t i = 1; i + 1 < pathCells.size();) {
        const auto& a = pathCells[i - 1];
        const auto& b = pathCells[i];
        const auto& c = pathCells[i + 1];
        if (2 * b.first == a.first + c.first || 2 * b.second == a.second + c.second)
            removeAt(i);
        else
            ++i;
    }
    // Cuts loops whose ends touch. For (0,0), (0,1), (1,1), (1,0) the first and fourth cells are
    // neighbours, so (0,1) goes; m stays, and now (0,0) and (1,0) are two apart, so (1,1) goes as
    // well.
    for (size_t m = 0; m + 2 < pathCells.size();) {
        if (neighbours(pathCells[m], pathCells[m + 2])) {
            removeAt(m + 1);
        } else if (m + 3 < pathCells.size() && neighbours(pathCells[m], pathCells[m + 3])) {
            removeAt(m + 1);
        } else {
            ++m;
        }
    }
    return changed;
}

void GameLayer::finishPath() {
    IntrusivePtr<Unit> mover = selectedUnit;
    std::vector<Vec2> path;
    // The drawing state is cleared before the selectUnit call at the end. With drawingPath still
    // set, that call would come straight back here.
    path.swap(pathPoints);
    pathCells.clear();
    drawingPath = false;
    if (mover) {
        if (path.empty()) {
            // Nothing was drawn, so there is no route to follow: the mover's health goes to zero
            // and its card stays unused.
            mover->setHealth(0);
        } else {
            mover->setPosition(path.front());
            mover->setRoute(path);
            if (interface) {
                const auto& stacks = interface->getStacks();
                // Stacks are found by the unit's name. The card is used only here, once the mover
                // has its route.
                auto it = stacks.find(mover->getName());
                if (it != stacks.end()) it->second->useCard(true);
            }
        }
    }
    if (highlighter) highlighter->clear(kClear);
    selectUnit(nullptr);
}

void GameLayer::previewTowerAt(const Vec2& point, const std::string& towerName) {
    IntrusivePtr<TowerPlace> place = getTowerPlaceAt(point);
    // This runs on every move of a dragged tower card, so staying over the same place must not
    // build the preview anew. Leaving all places passes a null place on and clears the selection.
    if (place == selectedPlace) return;
    setSelectedTowerPlace(place);
    if (!place) return;
    preview = TowerPreview::create(towerName, 0);
    if (!preview) return;
    preview->showRadius();
    preview->showTower();
    place->addChild(preview.get(), 1);
}

void GameLayer::showCardTargets(CardData* data) {
    if (!data) return;
    if (data->target == kCardTargetRoad) {
        if (!highlighter) return;
        highlighter->clear(kHintBack);
        if (board)
            for (const TripleRoute& route : board->getRoutes()) highlighter->drawPolyline(route.main, kPathWidth, kGreen);
    } else if (data->target == kCardTargetTowerPlace) {
        std::vector<Vec2> marks;
        for (const auto& place : towerPlaces) {
            // Hidden places get no mark, in line with buildTowerAt, which refuses to build on
            // them.
            if (!place->isVisible()) continue;
            place->showIdle();
            marks.push_back(place->getPosition());
        }
        if (!highlighter) return;
        highlighter->clear(kHintBack);
        highlighter->drawCircles(marks, kPlaceMarkRadius, kGreen);
    }
}

void GameLayer::hideCardTargets(CardData* data) {
    if (!data || data->target == kCardTargetNo) return;
    if (highlighter) highlighter->clear(kClear);
    if (data->target != kCardTargetTowerPlace) return;
    // Every place is reset, even a hidden one, as it may have been visible when the marks were put
    // up.
    for (const auto& place : towerPlaces) place->hideIdle();
    setSelectedTowerPlace(nullptr);
}

Unit* GameLayer::buildTowerAt(CardData* data, const Vec2& point) {
    IntrusivePtr<TowerPlace> place = getTowerPlaceAt(point);
    // The sound below is for a point where no building can be tried. A null from buildTower itself
    // is returned without it.
    if (data && place && place->isVisible() && board) return board->buildTower(data->name, place.get()).get();
    AudioEngine::shared().playEffect("##sound_failcreateunit##");
    return nullptr;
}

void GameLayer::onCardTap(UICard*) { TutorialManager::shared().onEvent("level_card_tap"); }

void GameLayer::onCardDragBegan(UICard* card, const Vec2&) {
    if (card && card->card) showCardTargets(card->card);
    selectUnit(nullptr);
    TutorialManager::shared().onEvent("level_card_tap");
}

void GameLayer::onCardDragMoved(UICard* card, const Vec2& location) {
    if (!card || !card->card || card->card->type != kCardTower) return;
    previewTowerAt(toMapSpace(location), card->card->name);
    // Over a place only the preview shows.
    card->showOrHide(!selectedPlace);
}

void GameLayer::onCardDragEnded(UICard* card, const Vec2&) {
    if (!card) return;
    // hideCardTargets needs the target kind to know what to undo, so a card without data of its
    // own is looked up by name.
    CardData* data = card->card ? card->card : CardsController::shared().getCard(card->getName());
    if (data) hideCardTargets(data);
}

void GameLayer::showRobotSkillArea(const std::string& skill, float radius) {
    UnitRobot* robot = board ? board->getRobot() : nullptr;
    if (!highlighter || !robot) return;
    highlighter->clear(kHintBack);
    auto found = robot->getRobotSkills().find(skill);
    // A skill with no parameters, or without a true "bysector", is shown as a full circle around
    // the robot.
    const ParamCollection* params = found != robot->getRobotSkills().end() ? &found->second : nullptr;
    if (params && strTo<bool>(params->get("bysector", ""))) {
        highlighter->drawSector(robot->getPosition(), radius, strTo<float>(params->get("angle", "0")),
                                strTo<float>(params->get("sector", "0")), kGreen);
    } else {
        highlighter->drawCircles({robot->getPosition()}, radius, kGreen);
    }
}

} // namespace cocos2d
