#pragma once
// The automatic player's stage in the program: the world map ("maplayer") and the battle layer
// ("gamelayer") of the running scene, found by name at every step.
#include "battle/AutoPlayerStage.h"

namespace cocos2d {

class GameLayer;
class MapLayer;

class AutoPlayerSceneStage : public AutoPlayerStage {
public:
    // The world map's developer keys 1 to 6: a player with that key's settings on the running
    // scene. False for another key or without the developer switch.
    static bool startForKey(int digit);

    bool hasMap() override;
    int getMapLevel() override;
    void launchLevel(int index, int mode) override;
    bool passCutscene() override;
    bool startFromDeckScreen() override;
    bool hasBattle() override;
    GameBoard* getBoard() override;
    bool getWaveIcon(float& elapsed, float& duration) override;
    void activateWaveIcon() override;
    std::vector<Node*> getFreeTowerPlaces() override;
    std::vector<Vec2> getDecorationPositions(const std::string& name) override;
    void setSelectedTowerPlace(Node* place) override;
    void popScene() override;

private:
    static MapLayer* map();
    static GameLayer* battle();
};

} // namespace cocos2d
