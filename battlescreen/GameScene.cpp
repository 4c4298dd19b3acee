#include "battlescreen/GameScene.h"

namespace cocos2d {

GameScene::~GameScene() = default;

IntrusivePtr<GameScene> GameScene::create(int levelIndex, int mode) { return make<GameScene>(levelIndex, mode); }

bool GameScene::init(int levelIndex, int mode) {
    _levelIndex = levelIndex;
    _mode = mode;
    return SmartScene::init(IntrusivePtr<Layer>());
}

} // namespace cocos2d
