#pragma once
// The pause menu over a battle. This least version loads its description and knows its scene;
// its options and commands come with the panels' work.
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameScene;

class GamePauseLayer : public LayerExt, public LayerBlurOps<GamePauseLayer> {
public:
    GamePauseLayer() = default;
    ~GamePauseLayer() override;
    using LayerExt::init;
    bool init(GameScene* owner, const std::string& path);
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    // Not owned: the scene holds this layer.
    GameScene* scene = nullptr;
};

} // namespace cocos2d
