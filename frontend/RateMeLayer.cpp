/*
 * Gates the rating dialog by two profile flags, then turns one tap into gold, a saved flag and a
 * delayed visit to the store. The flag "reward_for_rate" serves twice: init refuses to build the
 * dialog once it is set, and rate refuses to pay again while the dialog is still leaving.
 */
#include "frontend/RateMeLayer.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "framework/loader/StoreLink.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/Tutorial.h"

namespace cocos2d {

IntrusivePtr<RateMeLayer> RateMeLayer::create() { return make<RateMeLayer>(); }

bool RateMeLayer::init() {
    UserData& user = UserData::shared();
    if (user.getBool("reward_for_rate", false) || !user.getBool("unlock_rateus", false)) return false;
    if (!LayerExt::init()) return false;
    NodeExt::load("ini/ratemelayer.xml");
    addBackKeyListener(this);
    runEvent("onenter");
    return true;
}

std::function<void(Ref*)> RateMeLayer::getCallbackByDescription(const std::string& name) {
    if (name == "rateme") return [this](Ref*) { rate(); };
    if (name == "close") return [this](Ref*) { runEvent("onexit"); };
    return nullptr;
}

void RateMeLayer::rate() {
    UserData& user = UserData::shared();
    // A second tap before the layer leaves pays nothing more.
    if (user.getBool("reward_for_rate", false)) return;
    runEvent("showreward");
    ScoreCounter::shared().addScore(kScoreGold, kReward, true);
    user.setBool("reward_for_rate", true);
    // Saved before the delayed store call, so that leaving the game for the store page cannot
    // bring the offer back.
    user.save();
    // The store page opens through the engine's open-URL call only.
    runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] { openStoreLink(); })));
}

} // namespace cocos2d
