/*
 * Shows how a battle ended and runs what the player may do next: restart, close, or look at the
 * level's leaderboard. init copies the result, puts its numbers into text macros and then loads a
 * layout picked by mode and result, so the macros have to be set before the load. In mode 4 it
 * also asks for both players' statistics and fills two labels when the answers come. Rewards, and
 * a shortage that stops a restart, are handed over in separate calls; the shortage leads to a
 * dialog or the shop.
 */
#include "battlescreen/LevelStatisticLayer.h"

#include "2d/Label.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battle/LevelParams.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "cards/Reward.h"
#include "cardscreens/UIReward.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/NoFuelDialog.h"
#include "frontend/shop/ShopLayer2.h"
#include "profile/Leaderboard.h"
#include "profile/PlayServices.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

namespace {

const int kOnlineMode = 4;
const int kSurvivalMode = 3;
const int kStarMacros = 10;

} // namespace

LevelStatisticLayer::~LevelStatisticLayer() {
    // The callbacks hold a bare pointer to this layer, so they must be removed before it is gone.
    // A layer that never subscribed skips this.
    if (subscribed) {
        OnlineConnector& online = OnlineConnector::shared();
        online.onOwnStatistic.remove(static_cast<int>(_ID));
        online.onOpponentStatistic.remove(static_cast<int>(_ID));
    }
}

std::string LevelStatisticLayer::fileFor(int mode, int resultType) {
    // Mode 4 has two layouts, so any result other than 0 counts as a victory there. Result 2 gives
    // the victory file in mode 4 but the neutral one in mode 3.
    if (mode == kOnlineMode)
        return resultType == 0 ? "ini/gamescene/online_levelstatistic_defeat.xml"
                               : "ini/gamescene/online_levelstatistic_victory.xml";
    if (resultType == 0) return "ini/gamescene/levelstatistic_defeat.xml";
    if (resultType == 1) return "ini/gamescene/levelstatistic_victory.xml";
    return "ini/gamescene/levelstatistic_neutral.xml";
}

bool LevelStatisticLayer::init(GameScene* owner, int resultType, FinishLevelParams* levelParams) {
    scene = owner;
    if (!LayerExt::init() || !scene) return false;
    result = resultType;
    // Copied, so the caller's object is needed only during this call; with null the default values
    // stay, and the star count comes from them.
    if (levelParams) params = *levelParams;
    stars = params.stars;

    const int level = scene->getLevel();
    const int mode = scene->getMode();
    const OnlineConnector& online = OnlineConnector::shared();
    xmlLoader::setMacro("cost", toStr(LevelParams::shared().getLevelPay(level, mode).amount));
    xmlLoader::setMacro("waves_count", toStr(params.wavesDone));
    xmlLoader::setMacro("zombies_count", toStr(params.creepsKilled));
    xmlLoader::setMacro("score_count", toStr(params.score));
    // A player's own name: never read for macros of its own.
    xmlLoader::setMacroLiteral("player_name", online.player.nickname);
    xmlLoader::setMacro("player_score", toStr(online.player.score));
    // With 2 stars, the macros for stars 1 and 2 are true and those for 3 to 10 false. Setting all
    // ten also overwrites what an earlier result screen left behind.
    for (int n = 1; n <= kStarMacros; ++n) xmlLoader::setMacro("star" + toStr(n) + "_visible", toStr(n <= stars));

    NodeExt::load(fileFor(mode, result));

    if (mode == kOnlineMode) {
        // The label paths come from the layout's own parameters, so they can be read only after
        // the load.
        localWinLabel = getNodeByPath<Label>(this, _params.get("local_win_count", ""));
        opponentWinLabel = getNodeByPath<Label>(this, _params.get("opponent_win_count", ""));
        subscribeStatistics();
    }
    for (int n = 1; n <= stars; ++n) runEvent("star" + toStr(n));
    return true;
}

void LevelStatisticLayer::subscribeStatistics() {
    OnlineConnector& online = OnlineConnector::shared();
    online.requestStatistic(0, online.player.id);
    online.requestStatistic(0, online.opponent.id);
    // The node's ID serves as the key under which the destructor later removes exactly these two
    // callbacks.
    const int key = static_cast<int>(_ID);
    online.onOwnStatistic.add(key, [this](bool ok, const OnlineConnector::PlayerInfo& info) {
        onStatistic(ok, info, true);
    });
    online.onOpponentStatistic.add(key, [this](bool ok, const OnlineConnector::PlayerInfo& info) {
        onStatistic(ok, info, false);
    });
    subscribed = true;
}

void LevelStatisticLayer::onStatistic(bool ok, const OnlineConnector::PlayerInfo& info, bool local) {
    Label* label = local ? localWinLabel.get() : opponentWinLabel.get();
    // A failed answer or an absent label changes nothing, so the text from the layout stays.
    if (ok && label) label->setString(toStr(info.score));
}

std::function<void(Ref*)> LevelStatisticLayer::getCallbackByDescription(const std::string& description) {
    if (description == "restart") return [this](Ref*) { onRestart(); };
    if (description == "close") return [this](Ref*) { onClose(); };
    if (description == "leaderboard_level") {
        // The player's board: in a duel the scene lists no boards, so the first layer's is taken.
        GameBoard* board = scene && !scene->layers.empty() && scene->layers.front()
                               ? scene->layers.front()->getBoard()
                               : nullptr;
        // An empty function rather than null: the button gets a callback, but pressing it does
        // nothing.
        if (!board) return [](Ref*) {};
        // Level and mode are copied now, so the callback needs neither the board nor the scene
        // when it is pressed.
        const int level = board->getLevel();
        const int mode = board->getMode();
        return [level, mode](Ref*) { PlayServices::showLeaderboard(Leaderboard::shared().getId(level, mode)); };
    }
    return LayerExt::getCallbackByDescription(description);
}

bool LevelStatisticLayer::setProperty(const std::string& name, const std::string& value) {
    if (name == "usedialog") {
        // Both the layout and the configuration must allow dialogs; if either says no, a shortage
        // of anything but fuel opens the shop directly.
        useDialog = strTo<bool>(value) && Config::shared().getBool("useDialogs");
        return true;
    }
    if (name == "dispatchbackbutton") return LayerExt::setProperty(name, value);
    return false;
}

void LevelStatisticLayer::onCsbLoaded(const std::string&) { _dispatchBackButton = true; }

void LevelStatisticLayer::showRewards(const std::vector<IntrusivePtr<Reward>>& shown) {
    rewards = shown;
    const bool survival = scene && scene->getMode() == kSurvivalMode;
    bool anyShown = false;
    auto* holder = dynamic_cast<NodeExt*>(getChildByName("reward"));
    if (holder) {
        const float delay = strTo<float>(_params.get("rewardopen_delay", ""));
        // The index picks the place, and a null entry leaves its place empty instead of shifting
        // the rest: for A, null, C the views are named 0 and 2 and stand at pos_reward0 and
        // pos_reward2.
        for (size_t i = 0; i < shown.size(); ++i) {
            Reward* reward = shown[i];
            if (!reward) continue;
            // Set before the view is made, so a reward whose view fails still counts as a reward
            // and does not run the empty event.
            anyShown = true;
            const std::string index = toStr(static_cast<int>(i));
            // Set before the view is created, so its layout can use the value: with a delay of 0.5
            // the first reward gets 0, the second 0.5 and the third 1.0.
            if (survival) xmlLoader::setMacro("reward_delay", toStr(static_cast<float>(i) * delay));
            IntrusivePtr<UIReward> view = UIReward::create(reward, true);
            if (!view) continue;
            view->setPosition(strTo<Point>(holder->getParamCollection().get("pos_reward" + index, "")));
            view->setName(index);
            view->setOpen();
            holder->asNode()->addChild(view);
        }
        // The macro is shared by all layouts, so it is dropped once the last view is built.
        xmlLoader::removeMacro("reward_delay");
    }
    if (survival) {
        // Counts rewards up to the first null only: A, null, C gives 1 and runs
        // show_waves_progress_1.
        size_t given = 0;
        while (given < shown.size() && shown[given]) ++given;
        runEvent("show_waves_progress_" + toStr(static_cast<int>(given)));
    }
    if (!anyShown) runEvent("on_empty_reward");
}

void LevelStatisticLayer::showNotEnough(int scoreType) {
    notEnough = scoreType;
    const int tab = scoreType == kScoreFuel ? 2 : 1;
    // The shop sells no fuel: a player short of it is always offered gold, waiting or a video.
    if (!useDialog && scoreType != kScoreFuel) {
        openShop(tab, this);
        return;
    }
    // The dialog's callback may run after this layer has left the scene, so it holds a reference
    // that keeps the layer alive.
    IntrusivePtr<LevelStatisticLayer> self(this);
    IntrusivePtr<DialogLayer> dialog = makeNoFuelDialog([self](bool yes) {
        if (!yes || !self->scene) return;
        GameScene* battle = self->scene;
        const int price = LevelParams::shared().getLevelPay(battle->getLevel(), battle->getMode()).amount;
        // Gold equal to the price is enough: at a price of 5, a player with 5 restarts, while one
        // with 4 is sent to the shop.
        if (ScoreCounter::shared().getScore(kScoreGold) >= price) battle->restart();
        else self->openShop(1, battle);
    });
    if (SmartScene* over = getSmartScene(); dialog && over) over->pushLayer(dialog, true);
}

void LevelStatisticLayer::openShop(int tab, Node* over) {
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(1, tab);
    // The node may be the scene itself or something inside it; in the second case the scene it
    // belongs to takes the shop. If neither is a SmartScene, no shop is shown.
    SmartScene* target = dynamic_cast<SmartScene*>(over);
    if (!target && over) target = dynamic_cast<SmartScene*>(over->getScene());
    if (shop && target) target->pushLayer(shop, true);
}

void LevelStatisticLayer::onRestart() {
    // Removing the layer may drop its last other reference while this method still runs; the local
    // one keeps it alive to the end. A refused restart leaves the layer on screen.
    IntrusivePtr<LevelStatisticLayer> self(this);
    if (scene && scene->requestRestart(this)) removeFromParent();
}

void LevelStatisticLayer::onClose() {
    // After a victory the board may handle the completed level itself; when it reports that it
    // did, the scene is not popped here.
    if (result == 1 && scene && scene->runBoardEvent("level_completed")) return;
    Director::getInstance()->popScene();
}

void LevelStatisticLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
