#include "battlescreen/GameScene.h"

namespace cocos2d {

IntrusivePtr<GameScene> GameScene::create() { return make<GameScene>(); }

} // namespace cocos2d
