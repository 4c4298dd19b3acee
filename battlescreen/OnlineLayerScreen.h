#pragma once
// What an online board asks of the battle screen, answered by its map layer and the scene above
// it: the delayed wave start, the local HUD's connection notice, the opponent's nickname on the
// counters, the map's tower places and the end of the wait for a bot's recording.
#include "online/OnlineBoardScreen.h"

namespace cocos2d {

class GameLayer;

class OnlineLayerScreen : public OnlineBoardScreen {
public:
    // Not owned: the layer holds the board that holds this.
    explicit OnlineLayerScreen(GameLayer* layer) : _layer(layer) {}

    void startWaveAfterDelay(float delay, const WaveGenerator::Wave& wave) override;
    void setConnected(bool connected) override;
    void setOpponentNickname(const std::string& name) override;
    Node* getTowerPlaceByName(const std::string& name) override;
    void onBotReady() override;

private:
    GameLayer* _layer;
};

} // namespace cocos2d
