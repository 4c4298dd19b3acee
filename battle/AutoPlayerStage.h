#pragma once
// What the automatic player drives: the world map and the battle layer of the running scene,
// through the operations a player's input would use. The program's stage finds them by name
// ("maplayer", "gamelayer"); tests give a recording one.
#include <string>
#include <vector>

#include "math/Vec2.h"

namespace cocos2d {

class GameBoard;
class Node;

class AutoPlayerStage {
public:
    virtual ~AutoPlayerStage() = default;

    // --- the world map ---
    virtual bool hasMap() = 0;
    // The map's current level, -1 when none.
    virtual int getMapLevel() = 0;
    virtual void launchLevel(int index, int mode) = 0;

    // --- between the map and the battle ---
    // A story scene is on screen: it is clicked on, as a player taps through it. False when
    // none is.
    virtual bool passCutscene() = 0;
    // The deck screen is open over the battle (no wave comes while it is): its start is
    // pressed. False when it is not open.
    virtual bool startFromDeckScreen() = 0;

    // --- the battle layer ---
    virtual bool hasBattle() = 0;
    // Null without a battle layer.
    virtual GameBoard* getBoard() = 0;
    // False when the HUD shows no next-wave icon.
    virtual bool getWaveIcon(float& elapsed, float& duration) = 0;
    // Starts the next wave early, with the battle screen's early-start bonus.
    virtual void activateWaveIcon() = 0;
    // The tower places that hold no tower.
    virtual std::vector<Node*> getFreeTowerPlaces() = 0;
    virtual std::vector<Vec2> getDecorationPositions(const std::string& name) = 0;
    virtual void setSelectedTowerPlace(Node* place) = 0;

    // --- the engine ---
    // The battle scene goes: back to the map.
    virtual void popScene() = 0;
};

} // namespace cocos2d
