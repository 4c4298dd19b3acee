#pragma once
// The battle scene: a smart scene that knows which level it plays and in which mode (1 normal,
// 2 hard, 3 survival, 4 online duel). The board, its view and the deck selector push come with
// the battle screen.
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

class GameScene : public SmartScene {
public:
    GameScene() = default;
    ~GameScene() override;
    static IntrusivePtr<GameScene> create(int levelIndex, int mode);
    using SmartScene::init;
    bool init(int levelIndex, int mode);

    // From 0.
    int getLevelIndex() const { return _levelIndex; }
    int getGameMode() const { return _mode; }

private:
    int _levelIndex = 0;
    int _mode = 1;
};

} // namespace cocos2d
