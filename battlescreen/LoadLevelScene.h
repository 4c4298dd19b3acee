#pragma once
// The scene between the world map and a battle. For now it only holds what it was pushed for
// (level, mode, bot); preloading, the level's cutscene and the battle scene come with the battle
// screen.
#include "2d/Scene.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class LoadLevelScene : public Scene {
public:
    LoadLevelScene() = default;
    ~LoadLevelScene() override;
    static IntrusivePtr<LoadLevelScene> create(int level, int mode, bool bot);

    using Scene::init;
    bool init(int level, int mode, bool bot);

    // The loading scene alive now, or null.
    static LoadLevelScene* current() { return s_current; }

    int getLevel() const { return _level; }
    int getMode() const { return _mode; }
    bool isBot() const { return _bot; }

private:
    int _level = -1;
    int _mode = 1;
    bool _bot = false;
    static inline LoadLevelScene* s_current = nullptr;
};

} // namespace cocos2d
