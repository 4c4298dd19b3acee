#pragma once
// What the battle model asks of whoever shows it. The battle screen implements it; headless
// runs and tests use RecordingBattleView. The model reaches nothing of the screen, the sound or
// the renderer except through this.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "battle/FinishLevelParams.h"
#include "battle/TowerPlaceInfo.h"
#include "math/Geometry.h"
#include "math/Vec2.h"

namespace cocos2d {

class Action;
class Node;
class NodeExt;
class Unit;

class BattleView {
public:
    virtual ~BattleView() = default;

    // Builds the map from the map file's root element; at its end the view starts the board's
    // game (GameBoard::startGame).
    virtual void loadLevelMap(int level, const pugi::xml_node& root) = 0;
    // The content size of the map node.
    virtual Size getMapSize() const = 0;
    // The place's node; null when a place already answers a touch at that point.
    virtual Node* addTowerPlace(const TowerPlaceInfo& place) = 0;
    // A tower was built on the place: its node goes.
    virtual void removeTowerPlace(Node* place) = 0;
    virtual Node* getSelectedTowerPlace() = 0;
    // The comma-separated angles a tower built on the place may face; empty for any.
    virtual std::string getTowerPlaceAngles(Node* place) = 0;
    // The HUD exists and is the player's own (the opponent's HUD in a duel is passive).
    virtual bool hasActiveInterface() const = 0;
    // A wave icon at a route's entrance, counting down the delay.
    virtual void addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) = 0;
    // A card back to the HUD's piles: to that card's pile, or a new one at the slot (-1: any).
    virtual void addCard(const std::string& name, int slot) = 0;
    // A hero left the battle for good: its hero button, when the HUD shows one, lets it go.
    virtual void onHeroDestroyed(Unit* hero) = 0;
    // The node the board's named event lists run with.
    virtual NodeExt* getEventContext() = 0;
    virtual void onLevelStarted() = 0;
    virtual void onLevelFinished(const FinishLevelParams& result) = 0;
    // The scene gives the level's rewards for the result (the stars, in survival the waves done).
    virtual void prepareRewards(FinishLevelParams result) = 0;
    virtual void onUnitCreated(Unit* unit) = 0;
    virtual void onUnitDied(Unit* unit) = 0;
    virtual void onUnitRevived(Unit* unit) = 0;
    virtual void onWaveStarted(int wave) = 0;
    virtual void onWaveFinished() = 0;
    virtual void panCameraTo(const Vec2& point) = 0;
    // Shot effects between two units; an empty description shows nothing.
    virtual void addShootEffects(Unit* shooter, Unit* target, const std::string& description) = 0;
    // A new empty sprite on the scrolling map layer at the point and z order, running a copy of
    // the action.
    virtual void addMapEffect(const Vec2& position, int zOrder, Action* action) = 0;
    // The map's "objects" node: units are drawn there ordered by z.
    virtual void addUnitNode(Node* node, int zOrder) = 0;
    virtual void removeUnitNode(Node* node) = 0;
    // A sound of the battle; the id to stop it with, -1 when nothing plays.
    virtual int playSound(const std::string& file, bool loop) = 0;
    virtual void stopSound(int id) = 0;
    // Every sound effect of the battle stops (the level is over).
    virtual void stopAllEffects() = 0;
    // The atlases a unit about to be built draws from, loaded for the rest of the level.
    virtual void loadUnitTextures(const std::string& unitName) = 0;
};

} // namespace cocos2d
