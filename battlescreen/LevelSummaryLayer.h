#pragma once
// The level's briefing ("ini/gamescene/level_summary/layer.xml"), opened over a battle scene.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameScene;

class LevelSummaryLayer : public LayerExt {
public:
    LevelSummaryLayer() = default;
    ~LevelSummaryLayer() override;
    using LayerExt::init;
    // False when the layer cannot be made.
    bool init(GameScene* scene);

    GameScene* getGameScene() const { return _scene; }

private:
    // Not owned: the scene holds this layer.
    GameScene* _scene = nullptr;
};

} // namespace cocos2d
