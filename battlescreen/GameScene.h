#pragma once
// The battle scene: a smart scene that knows which level it plays and in which mode (1 normal,
// 2 hard, 3 survival, 4 online duel) and which board it shows, so that commands run anywhere can
// tell whether a battle is on screen and reach its board. The view, the HUD and the deck selector
// push come with the battle screen.
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

class GameBoard;

class GameScene : public SmartScene {
public:
    GameScene() = default;
    ~GameScene() override;
    static IntrusivePtr<GameScene> create(int levelIndex = 0, int mode = 1);
    using SmartScene::init;
    bool init(int levelIndex, int mode);

    // From 0.
    int getLevelIndex() const { return _levelIndex; }
    int getGameMode() const { return _mode; }

    GameBoard* getBoard() const { return _board; }
    void setBoard(GameBoard* board) { _board = board; }

private:
    int _levelIndex = 0;
    int _mode = 1;
    GameBoard* _board = nullptr;
};

} // namespace cocos2d
