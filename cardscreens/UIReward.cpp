/*
 * Picks a description file by the kind of reward and sets the reward's values as macros before
 * loading it. Card rewards share one file, while a score picks its file by name. The size macros
 * are set for both kinds, and load comes last because the file reads the macros as it loads.
 */
#include "cardscreens/UIReward.h"

#include <string>

#include "cards/CardsController.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

IntrusivePtr<UIReward> UIReward::create(Reward* reward, bool big) { return make<UIReward>(reward, big); }

bool UIReward::init() { return Node::init(); }

bool UIReward::init(Reward* reward, bool big) {
    // The node's own init runs before anything is loaded into it; a null reward ends here without
    // touching the macros.
    if (!reward || !init()) return false;
    std::string path;
    if (reward->getType() == Reward::kCard) {
        if (auto* card = dynamic_cast<RewardCard*>(reward)) {
            const std::string name = card->getCardName();
            // A name the catalogue does not know shows with rarity 0.
            const CardData* data = CardsController::shared().getCard(name);
            path = "ini/rewards/reward_card.xml";
            xmlLoader::setMacro("card_name", name);
            xmlLoader::setMacro("card_rarity", toStr<int>(data ? data->rarity : 0));
            xmlLoader::setMacro("card_type", card->getCardType());
            xmlLoader::setMacro("card_count", toStr<int>(card->count));
            // The pair holds opposite values, so the file can test either case without a negation.
            xmlLoader::setMacro("random_card_name", toStr<bool>(card->nameWasRandom));
            xmlLoader::setMacro("not_random_card_name", toStr<bool>(!card->nameWasRandom));
        }
    } else if (reward->getType() == Reward::kScore) {
        if (auto* score = dynamic_cast<RewardScore*>(reward)) {
            const int count = score->count;
            path = "ini/rewards/reward_" + score->getScoreName() + ".xml";
            xmlLoader::setMacro("count", toStr<int>(count));
            // At most one band is true: 2 is low, 4 is medium, 6 is high, and a count of 0 sets
            // none.
            xmlLoader::setMacro("low", toStr<bool>(count == 1 || count == 2));
            xmlLoader::setMacro("medium", toStr<bool>(count >= 3 && count <= 5));
            xmlLoader::setMacro("high", toStr<bool>(count > 5));
        }
    }
    xmlLoader::setMacro("size", big ? "big" : "small");
    xmlLoader::setMacro("size_big", toStr<bool>(big));
    xmlLoader::setMacro("size_small", toStr<bool>(!big));
    load(path);
    return true;
}

void UIReward::setOpen() { runEvent("open"); }

void UIReward::setObtained() { runEvent("obtained"); }

} // namespace cocos2d
