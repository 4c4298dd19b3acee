#pragma once
// What an online board asks of the battle screen beyond the model's own view: the delayed wave
// start, the local player's connection notice, the opponent's nickname, tower places by name and
// the end of the wait for a bot's recording. The battle screen implements it; tests record it.
#include <string>

#include "battle/WaveGenerator.h"

namespace cocos2d {

class Node;

class OnlineBoardScreen {
public:
    virtual ~OnlineBoardScreen() = default;

    // Lets the board's waves go on after the delay (the board holds them meanwhile).
    virtual void startWaveAfterDelay(float delay, const WaveGenerator::Wave& wave) = 0;
    // The local player's HUD: whether the opponent is still heard.
    virtual void setConnected(bool connected) = 0;
    virtual void setOpponentNickname(const std::string& name) = 0;
    // The place named so on this board's map ("towerplace" + index), or null.
    virtual Node* getTowerPlaceByName(const std::string& name) = 0;
    // The bot's recording came (or the bot gave up waiting for one): the wait layer leaves.
    virtual void onBotReady() = 0;
};

} // namespace cocos2d
