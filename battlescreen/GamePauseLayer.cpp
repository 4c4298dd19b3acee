#include "battlescreen/GamePauseLayer.h"

namespace cocos2d {

GamePauseLayer::~GamePauseLayer() = default;

bool GamePauseLayer::init(GameScene* owner, const std::string& path) {
    if (!LayerExt::init()) return false;
    scene = owner;
    NodeExt::load(path);
    return true;
}

void GamePauseLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
