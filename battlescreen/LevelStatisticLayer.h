#pragma once
// The end-of-level screen: the level's counts through macros, the stars earned lit by events,
// the rewards as reward views, and restart (when the price can be paid again), close (back to
// the map through the loading scene) and the level's leaderboard. In the duel it also shows the
// win counts of both players as the match server gives them.
#include <functional>
#include <string>
#include <vector>

#include "battle/FinishLevelParams.h"
#include "cards/Reward.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/NodeCsb.h"
#include "framework/services/IntrusivePtr.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

class GameScene;
class Label;

class LevelStatisticLayer : public LayerExt, public LayerBlurOps<LevelStatisticLayer>, public NodeCsb {
public:
    LevelStatisticLayer() = default;
    // Leaves both statistic lists.
    ~LevelStatisticLayer() override;
    using LayerExt::init;
    // result: 0 defeat, 1 victory, 2 survival end. False without a battle scene.
    bool init(GameScene* owner, int resultType, FinishLevelParams* levelParams);

    // The description file of a mode and a result.
    static std::string fileFor(int mode, int resultType);

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using LayerExt::setProperty;
    // "usedialog" and "dispatchbackbutton"; nothing else.
    bool setProperty(const std::string& name, const std::string& value) override;
    // Made by a Studio scene: the back key closes it.
    void onCsbLoaded(const std::string& path) override;

    // Entries may be empty; each keeps its index for its place.
    void showRewards(const std::vector<IntrusivePtr<Reward>>& shown);
    // The score type the player is short of for a restart: 3 fuel, 1 gold.
    void showNotEnough(int scoreType);
    void onStatistic(bool ok, const OnlineConnector::PlayerInfo& info, bool local);
    void onRestart();
    void onClose();

    bool isUseDialog() const { return useDialog; }

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

    // Not owned: the scene holds this layer.
    GameScene* scene = nullptr;
    int result = 0;
    int stars = 0;
    FinishLevelParams params;
    // The list last handed to showRewards.
    std::vector<IntrusivePtr<Reward>> rewards;
    // The score type last reported short for a restart; -1 while none.
    int notEnough = -1;

private:
    void openShop(int tab, Node* over);
    void subscribeStatistics();

    bool useDialog = false;
    bool subscribed = false;
    IntrusivePtr<Label> localWinLabel;
    IntrusivePtr<Label> opponentWinLabel;
};

} // namespace cocos2d
