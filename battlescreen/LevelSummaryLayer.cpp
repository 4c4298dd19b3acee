#include "battlescreen/LevelSummaryLayer.h"

#include "2d/ActionInstant.h"
#include "app/tutorial/TutorialManager.h"

namespace cocos2d {

LevelSummaryLayer::~LevelSummaryLayer() = default;

bool LevelSummaryLayer::init(GameScene* scene) {
    if (!LayerExt::init()) return false;
    _scene = scene;
    NodeExt::load("ini/gamescene/level_summary/layer.xml");
    // Once the layer runs, so the tutorial finds it on screen.
    runAction(CallFunc::create([] { TutorialManager::shared().onEvent("scout_opened"); }));
    return true;
}

} // namespace cocos2d
