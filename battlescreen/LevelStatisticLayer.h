#pragma once
// The result screen after a battle. This least version keeps what the battle scene hands it
// (result, params, rewards, a shortage to show); its look and commands come with the panels' work.
#include <vector>

#include "battle/FinishLevelParams.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameScene;
class Reward;

class LevelStatisticLayer : public LayerExt, public LayerBlurOps<LevelStatisticLayer> {
public:
    LevelStatisticLayer() = default;
    ~LevelStatisticLayer() override;
    using LayerExt::init;
    // result: 0 defeat, 1 victory, 2 survival end.
    bool init(GameScene* owner, int resultType, FinishLevelParams* levelParams);
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    void showRewards(const std::vector<IntrusivePtr<Reward>>& shown);
    // The score type the player is short of for a restart.
    void showNotEnough(int scoreType);

    // Not owned: the scene holds this layer.
    GameScene* scene = nullptr;
    int result = 0;
    FinishLevelParams params;
    std::vector<IntrusivePtr<Reward>> rewards;
    int notEnough = -1;
};

} // namespace cocos2d
