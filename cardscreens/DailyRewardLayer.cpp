/*
 * Draws random cards by the rules of one reward level, gives them to the player and then shows
 * them. The order in init matters: the rules are read and bounded, the draws are collected in
 * _draws, the collection and the delegate record them together, and only then is the pack scene
 * loaded. The screen therefore shows what was already given and decides nothing. Both the end of
 * the pack and a failed load lead to onPackFinished, which tells the delegate and takes the layer
 * away.
 */
#include "cardscreens/DailyRewardLayer.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>

#include "2d/ActionInstant.h"
#include "profile/UserData.h"
#include "base/Random.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

const char* const DailyRewardLayer::kRewardsFile = "ini/dailyReward/rewards.xml";
const char* const DailyRewardLayer::kPackScene = "reward/DailyReward.csb";

namespace {

// A missing or non-numeric attribute reads as 0. The clamp matters where long is wider than int: a
// huge number becomes INT_MAX instead of being cut to unrelated low bits.
int attributeInt(const pugi::xml_node& rule, const char* name) {
    const long value = std::strtol(rule.attribute(name).as_string(), nullptr, 10);
    return static_cast<int>(std::clamp(value, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
}

} // namespace

IntrusivePtr<DailyRewardLayer> DailyRewardLayer::create(int level, DailyRewardDelegate* delegate) {
    IntrusivePtr<DailyRewardLayer> layer = makeIntrusive<DailyRewardLayer>();
    // Set before init, because init already calls onRewardGiven.
    layer->delegate = delegate;
    if (!layer->init(level)) layer.reset();
    return layer;
}

std::vector<DailyRewardRule> DailyRewardLayer::readRules(int level) {
    // The document owns the nodes, so it has to live until the rules have been copied out.
    pugi::xml_document doc;
    return readRules(xmlLoader::readDocument(doc, kRewardsFile), level);
}

// Levels count from 1: level 2 takes the second "reward" child. A level below 1, a level past the
// last reward or a root of another name gives an empty list.
std::vector<DailyRewardRule> DailyRewardLayer::readRules(const pugi::xml_node& root, int level) {
    std::vector<DailyRewardRule> rules;
    if (level < 1 || std::string(root.name()) != "rewards") return rules;
    int index = 0;
    for (pugi::xml_node reward = root.child("reward"); reward; reward = reward.next_sibling("reward")) {
        if (++index != level) continue;
        for (pugi::xml_node rule = reward.first_child(); rule; rule = rule.next_sibling()) {
            // Text and comments between the rules are skipped; an element counts as a rule
            // whatever its name.
            if (rule.type() != pugi::node_element) continue;
            DailyRewardRule entry;
            entry.rarity = attributeInt(rule, "rarity");
            entry.count = attributeInt(rule, "count");
            entry.minLevel = attributeInt(rule, "min_level");
            entry.maxLevel = attributeInt(rule, "max_level");
            entry.countText = rule.attribute("count").as_string();
            // Each draw is a card given: counts and levels are bounded where they are read.
            const DailyRewardRule read = entry;
            entry.count = std::clamp(entry.count, 0, kMaxRewardCopies);
            entry.minLevel = std::clamp(entry.minLevel, 1, kMaxCardLevel);
            entry.maxLevel = std::clamp(entry.maxLevel, 1, kMaxCardLevel);
            if (entry.count != read.count || entry.minLevel != read.minLevel || entry.maxLevel != read.maxLevel) {
                logMessageOnce("daily reward %d: count %d, levels %d..%d taken within 0..%d and 1..%d", level, read.count,
                           read.minLevel, read.maxLevel, kMaxRewardCopies, kMaxCardLevel);
                // The text follows the number only when the number was changed: "-5" becomes "0",
                // while a count within bounds keeps its original spelling.
                if (entry.count != read.count) entry.countText = toStr<int>(entry.count);
            }
            rules.push_back(entry);
        }
        break;
    }
    return rules;
}

bool DailyRewardLayer::init(int level) {
    if (!LayerExt::init()) return false;

    CardsController& controller = CardsController::shared();
    // Cards of the four types are grouped by rarity, the key by which a rule picks its candidates.
    std::map<int, std::vector<CardData*>> groups;
    for (const auto& entry : controller.getCardsByType(kCardTower | kCardHero | kCardAbility | kCardHangar))
        groups[entry.second->rarity].push_back(entry.second);

    for (const DailyRewardRule& rule : readRules(level)) {
        auto group = groups.find(rule.rarity);
        // An empty group must not reach the draw below, where its size is the divisor.
        if (group == groups.end() || group->second.empty()) {
            logMessage("daily reward: no card of rarity %d", rule.rarity);
            continue;
        }
        int minLevel = rule.minLevel;
        int maxLevel = rule.maxLevel;
        if (maxLevel < minLevel) {
            // No range to draw from: the lower bound holds.
            logMessage("daily reward: max_level %d below min_level %d", maxLevel, minLevel);
            maxLevel = minLevel;
        }
        for (int i = 0; i < rule.count; ++i) {
            // Each draw picks from the full group, so a card can come up more than once. In a
            // group of 4, a random value of 10 gives index 2.
            CardData* card = group->second[static_cast<size_t>(compat::rand()) % group->second.size()];
            // Both ends are included: 2 and 4 can give 2, 3 or 4. The lower bound must not exceed
            // the upper one, which the check above ensures.
            std::uniform_int_distribution<int> levels(minLevel, maxLevel);
            _draws.push_back(DailyRewardDraw{card, levels(RandomHelper::getEngine())});
        }
    }
    {
        // A new card's mark would write the file in the middle of the grant: a program end then
        // (the pack's load is long) would keep part of the cards without the record that they
        // were given, and give them again. The grant and its record go in one write.
        UserData::WriteBatch oneWrite;
        // Owned from here on, whatever happens to the layer.
        for (const DailyRewardDraw& draw : _draws) controller.addCard(draw.card->name, draw.level);
        if (delegate) delegate->onRewardGiven();
    }

    // Loaded after the batch has closed, so the slow part starts with the grant already recorded.
    _pack = loadCardpackOpeningNode(kPackScene);
    if (!_pack) {
        // Nothing to tap through: the reward counts as seen once the layer is up.
        logMessage("daily reward: no card pack in [%s]", kPackScene);
        // Run as an action because a direct call would tell the delegate and dismiss the layer
        // before create had returned it.
        runAction(CallFunc::create([this] { onPackFinished(); }));
        return true;
    }
    _pack->setPosition(strTo<Point>("frame:0.5x0"));
    std::vector<std::pair<const CardData*, int>> cards;
    cards.reserve(_draws.size());
    // The order of the draws is kept, and since the pack reveals from the back, the last draw is
    // seen first.
    for (const DailyRewardDraw& draw : _draws) cards.emplace_back(draw.card, draw.level);
    _pack->showPack("blue", cards, [this] { onPackFinished(); });
    addChild(_pack.get());
    return true;
}

void DailyRewardLayer::onPackFinished() {
    // The delegate or the dismissal may release the last other reference; this one keeps the layer
    // alive until the method ends.
    IntrusivePtr<DailyRewardLayer> keep(this);
    if (delegate) delegate->onRewardTaken();
    disappearance();
}

} // namespace cocos2d
