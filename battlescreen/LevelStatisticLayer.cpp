#include "battlescreen/LevelStatisticLayer.h"

#include "cards/Reward.h"

namespace cocos2d {

LevelStatisticLayer::~LevelStatisticLayer() = default;

bool LevelStatisticLayer::init(GameScene* owner, int resultType, FinishLevelParams* levelParams) {
    if (!LayerExt::init()) return false;
    scene = owner;
    result = resultType;
    if (levelParams) params = *levelParams;
    return true;
}

void LevelStatisticLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

void LevelStatisticLayer::showRewards(const std::vector<IntrusivePtr<Reward>>& shown) { rewards = shown; }

void LevelStatisticLayer::showNotEnough(int scoreType) { notEnough = scoreType; }

} // namespace cocos2d
