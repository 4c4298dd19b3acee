#include "battlescreen/LoadLevelScene.h"

namespace cocos2d {

LoadLevelScene::~LoadLevelScene() {
    if (s_current == this) s_current = nullptr;
}

IntrusivePtr<LoadLevelScene> LoadLevelScene::create(int level, int mode, bool bot) {
    return make<LoadLevelScene>(level, mode, bot);
}

bool LoadLevelScene::init(int level, int mode, bool bot) {
    if (!Scene::init()) return false;
    _level = level;
    _mode = mode;
    _bot = bot;
    setName("LoadLevelScene");
    s_current = this;
    return true;
}

} // namespace cocos2d
