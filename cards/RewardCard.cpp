/*
 * Reads a card reward from XML, draws the parts left to chance and hands the copies to
 * CardsController. load() notes in flags which parts were "random" and then calls randomize(); the
 * flags outlast the draw, which overwrites the word in the field itself, so a later randomize()
 * can draw again.
 */
#include "cards/RewardCard.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"

namespace cocos2d {

namespace {

const char* const kRandom = "random";

// Pins a value outside the int range to the nearest bound instead of letting the cast change it.
// Text without a number gives 0.
int clampedInt(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

int readInt(const pugi::xml_node& xml, const char* name) { return clampedInt(xml.attribute(name).as_string()); }

} // namespace

IntrusivePtr<RewardCard> RewardCard::create() { return make<RewardCard>(); }

void RewardCard::load(const pugi::xml_node& xml) {
    cardName = xml.attribute("cardname").as_string();
    cardType = xml.attribute("cardtype").as_string();
    nameWasRandom = cardName == kRandom;
    // A missing count reads as "0" and so gives no copies.
    const std::string countText = xml.attribute("count").as_string("0");
    if (countText == kRandom)
        randomCount = true;
    else
        count = clampedInt(countText.c_str());
    countMin = readInt(xml, "count_min");
    countMax = readInt(xml, "count_max");
    // Each copy is a write into the collection: a reward's copies are bounded where they are read.
    const int read[] = {count, countMin, countMax};
    count = std::clamp(count, 0, kMaxRewardCopies);
    countMin = std::clamp(countMin, 0, kMaxRewardCopies);
    countMax = std::clamp(countMax, 0, kMaxRewardCopies);
    if (read[0] != count || read[1] != countMin || read[2] != countMax)
        logMessage("reward card [%s]: copies %d (%d..%d) taken within 0..%d", cardName.c_str(), read[0], read[1], read[2],
                   kMaxRewardCopies);
    // These flags must be set before randomize(), which replaces the word "random" with a drawn
    // value.
    randomName = cardName == kRandom;
    randomType = cardType == kRandom;
    randomize();
}

void RewardCard::randomize() {
    if (randomName) pickRandomName();
    if (randomType) pickRandomType();
    if (randomCount) {
        if (countMax < countMin) {
            // The range is upside down: the lower bound is all it can mean.
            logMessageOnce("reward card [%s]: count_max %d below count_min %d", cardName.c_str(), countMax, countMin);
            count = countMin;
        } else {
            // Both bounds can be drawn: 2..5 gives a span of 4, and a remainder of 0..3 lands on
            // 2..5. Equal bounds give a span of 1 and that one value.
            const long long span = static_cast<long long>(countMax) - countMin + 1;
            count = static_cast<int>(countMin + compat::rand() % span);
        }
    }
}

const std::string& RewardCard::getCardName() {
    // A failed draw leaves the name empty, not "random", so this returns the empty name and does
    // not draw again.
    if (cardName == kRandom) pickRandomName();
    return cardName;
}

const std::string& RewardCard::getCardType() {
    if (cardType == kRandom) pickRandomType();
    return cardType;
}

void RewardCard::pickRandomName() {
    // The getter settles a type that still reads "random"; the raw word would be taken for a
    // tower.
    const int mask = cardTypeFromString(getCardType());
    std::vector<const CardData*> available;
    for (const auto& entry : CardsController::shared().getCardsByType(mask))
        if (entry.second->availabled) available.push_back(entry.second);
    if (available.empty()) {
        // Nothing of the type may be handed out: the reward gives nothing this time.
        logMessage("reward card: no available card of type [%s]", cardType.c_str());
        cardName.clear();
        return;
    }
    // The empty list has returned above, so the remainder is not taken by zero.
    cardName = available[compat::rand() % available.size()]->name;
}

void RewardCard::pickRandomType() {
    static const char* const kTypes[] = {"tower", "ability", "hangar", "hero"};
    cardType = kTypes[compat::rand() % 4];
}

void RewardCard::apply() {
    if (!CardsController::shared().getCard(cardName)) {
        // The failed draw has said so already.
        if (!cardName.empty()) logMessage("reward card [%s] is not in the catalogue", cardName.c_str());
        return;
    }
    for (int i = 0; i < count; ++i) CardsController::shared().addCard(cardName, 1);
}

} // namespace cocos2d
