/*
 * Shows the window that opens before a level, with its cost, stars, modes and rewards. init
 * publishes the level's values as macros, loads the layout and calls refresh, which fits the view
 * to _mode. The layout's buttons get their actions from getCallbackByDescription, where "normal"
 * and "hard" change _mode and refresh again. _rewardViews remembers what the last refresh added,
 * so that the next one can take it away.
 */
#include "frontend/LaunchLevelLayer2.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "battle/LevelParams.h"
#include "cardscreens/UIReward.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "profile/Leaderboard.h"
#include "profile/PlayServices.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

IntrusivePtr<LaunchLevelLayer2> LaunchLevelLayer2::create(int level, int mode) {
    return make<LaunchLevelLayer2>(level, mode);
}

bool LaunchLevelLayer2::init(int level, int mode) {
    if (!LayerExt::init()) return false;
    _mode = mode;
    _level = level;
    // The macros are set before the load below, so that the layout can refer to them.
    xmlLoader::setMacro("cost_level", toStr(LevelParams::shared().getLevelPay(level, mode).amount));
    const int stars = UserData::shared().getLevelScore(level);
    // With a score of 3, star1_visible to star3_visible are true and star4_visible to
    // star10_visible are false.
    for (int k = 1; k <= 10; ++k) xmlLoader::setMacro("star" + toStr(k) + "_visible", toStr(k <= stars));
    // Levels count from 0 inside and from 1 on screen: level 4 is shown as 5.
    xmlLoader::setMacro("levelindex", toStr(level + 1));
    NodeExt::load(mode == 3 ? "ini/map/levelinfo/layer_survival.xml" : "ini/map/levelinfo/layer.xml");
    refresh();
    _dispatchBackButton = true;
    runEvent("appearance");
    // Even a zero delay runs as an action, so the tutorial hears of the window only after init has
    // returned and the layer is on stage.
    runAction(Sequence::create(DelayTime::create(0), CallFunc::create([] {
        TutorialManager::shared().onEvent("level_launch_opened");
    })));
    return true;
}

void LaunchLevelLayer2::onEnter() {
    LayerExt::onEnter();
    // A layer enters again when a scene that covered it is popped, so the rewards are read anew
    // here.
    refresh();
}

void LaunchLevelLayer2::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

void LaunchLevelLayer2::disappearance() { runEvent("disappearance"); }

std::function<void(Ref*)> LaunchLevelLayer2::getCallbackByDescription(const std::string& name) {
    if (name == "normal") return [this](Ref*) { setHardMode(false); };
    if (name == "hard") return [this](Ref*) { setHardMode(true); };
    if (name == "close") return [this](Ref*) { disappearance(); };
    if (name == "leaderboards_level")
        return [this](Ref*) { PlayServices::showLeaderboard(Leaderboard::shared().getId(_level)); };
    if (name == "leaderboards_total")
        return [](Ref*) { PlayServices::showLeaderboard(Leaderboard::shared().getGlobalId()); };
    return LayerExt::getCallbackByDescription(name);
}

void LaunchLevelLayer2::setHardMode(bool hard) {
    _mode = hard ? 2 : 1;
    refresh();
}

void LaunchLevelLayer2::refresh() {
    // Mode 3 matches neither this loop nor the next, so both sets of nodes are hidden for it.
    for (const char* path : {"normal", "caption/normal"})
        if (Node* node = getNodeByPath(this, path)) node->setVisible(_mode == 1);
    for (const char* path : {"hard", "caption/hard"})
        if (Node* node = getNodeByPath(this, path)) node->setVisible(_mode == 2);

    // Each refresh shows the rewards anew; the views of the previous one go first.
    for (const IntrusivePtr<Node>& view : _rewardViews) view->removeFromParent();
    _rewardViews.clear();
    auto* holder = dynamic_cast<NodeExt*>(getChildByName("reward"));
    if (!holder) return;
    const std::vector<IntrusivePtr<Reward>> all = LevelParams::shared().getLevelRewards(_level, _mode, false);
    const std::vector<IntrusivePtr<Reward>> open = LevelParams::shared().getLevelRewards(_level, _mode, true);
    for (size_t i = 0; i < all.size(); ++i) {
        IntrusivePtr<UIReward> view = UIReward::create(all[i].get(), false);
        if (!view) continue;
        // The position goes by the reward's index in the full list, so a view that could not be
        // created leaves its place empty and the others do not shift.
        view->setPosition(strTo<Point>(holder->getParamCollection().get("pos_reward" + toStr(static_cast<int>(i)), "")));
        holder->asNode()->addChild(view.get());
        _rewardViews.push_back(view);
        // The two lists are matched by index. With three rewards in all and an open list holding
        // one reward and one null, the second and third are marked as obtained.
        if (i >= open.size() || !open[i]) view->setObtained();
    }
}

} // namespace cocos2d
