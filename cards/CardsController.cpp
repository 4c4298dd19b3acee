/*
 * Keeps the card catalogue together with the player's copies per level, the deck choice and one
 * timed upgrade. Start-up reads the catalogue from XML and then lays the saved collection over it;
 * changes to copies or decks write the whole collection back as one string. The upgrade has a
 * saved string of its own, holding card, level and end time. It goes from startUpgrade through a
 * wait, which finishUpgradeNow can cut short, to collectUpgrade, where two copies become one of
 * the next level. Both strings live in UserData.
 */
#include "cards/CardsController.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Clock.h"
#include "cards/NewCardsCollection.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "base/ReadLimits.h"

namespace cocos2d {

namespace {

const char* const kCollectionKey = "cards_collection";
const char* const kDefaultDecksIgnoreKey = "CardsController_loadDefaultDecks_ignore";
const char* const kUpgradeKey = "cards_to_upgrade";

// Levels and counts far beyond any real collection are held here, so that the merge arithmetic
// on a hand-edited profile can never overflow.
const float kCollectionLimit = limits::kCollectionNumber;
// Saved end times in seconds are kept where a conversion to ticks cannot overflow.
const long long kMaxSavedSeconds = INT64_MAX / CardsController::kTicksPerSecond / 2;

// NaN is caught first because clamping would let it through. The resulting 0 is dropped by
// loadCollection when it stands for a level, but accepted as a number of copies.
int collectionNumber(float value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::lround(std::clamp(value, -kCollectionLimit, kCollectionLimit)));
}

// The fallback serves only a missing or empty text. Any other unknown word means road, even for a
// tower, whose fallback is the tower place.
int targetFromString(const std::string& text, int fallback) {
    if (text.empty()) return fallback;
    if (text == "no") return kCardTargetNo;
    if (text == "tower_place") return kCardTargetTowerPlace;
    return kCardTargetRoad;
}

} // namespace

// An unknown name counts as a tower, so an element with an unexpected tag still loads as a card.
// The values serve as bits in the type masks used below.
int cardTypeFromString(const std::string& name) {
    if (name == "hero") return kCardHero;
    if (name == "ability") return kCardAbility;
    if (name == "hangar") return kCardHangar;
    if (name == "other") return kCardOther;
    return kCardTower;
}

// Not a full inverse of cardTypeFromString: the type "other" comes out as "tower".
std::string cardTypeToString(int type) {
    switch (type) {
    case kCardHero: return "hero";
    case kCardAbility: return "ability";
    case kCardHangar: return "hangar";
    default: return "tower";
    }
}

CardData::CardData(int type_, const std::string& name_, int rarity_, int target_)
    : type(type_), name(name_), rarity(rarity_), target(target_) {}

std::string CardData::getTypeName() const { return cardTypeToString(type); }

// A level not held yet is created with 0 and then raised to 1; a count at the limit stays there.
// The level itself is not checked here, so callers must pass a valid one.
void CardData::addCopy(int level) {
    int& copies = levels[level];
    if (copies < kMaxCardCopies) ++copies;
}

int CardData::getParamInt(const std::string& key) const { return strTo<int>(params.get(key)); }

float CardData::getParamFloat(const std::string& key) const { return strTo<float>(params.get(key)); }

// The map is ordered by level, so its last key is the highest. The number of copies plays no part:
// levels {1: 0, 2: 1} give 2, and a level whose copies were all merged still counts.
int CardData::getMaxLevel() const { return levels.empty() ? 0 : levels.rbegin()->first; }

// Lower rarity comes first and the name breaks ties, which keeps the order strict and repeatable
// for sorting. A name outside the catalogue counts as rarity 0.
bool compareCardsByRarity(const std::string& a, const std::string& b) {
    CardsController& controller = CardsController::shared();
    const CardData* cardA = controller.getCard(a);
    const CardData* cardB = controller.getCard(b);
    const int rarityA = cardA ? cardA->rarity : 0;
    const int rarityB = cardB ? cardB->rarity : 0;
    if (rarityA != rarityB) return rarityA < rarityB;
    return a < b;
}

// Null is accepted, so collectUpgrade can pass the result of its lookup unchecked. A tower without
// any level sets the macro to 0.
void setTowerLevelMacro(const CardData* card) {
    if (!card || card->type != kCardTower) return;
    xmlLoader::setMacro(card->name + "_lvl", toStr<int>(card->getMaxLevel()));
}

void CardsController::onCreate() {
    pugi::xml_document doc;
    // The root is only a handle into the document, so the document must live until the last loader
    // below has used it.
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/cards/cards.xml");
    loadCards(root);
    // Must follow loadCards: saved entries are matched against the catalogue, and one without a
    // card there is skipped. A saved entry also replaces the copy that an early card starts with.
    loadCollection();
    loadSlots(root);
    loadUpgradeTimes(root);
    // "other" cards never make a deck.
    if (getDeckCards(kCardTower | kCardHero | kCardAbility | kCardHangar).empty()) loadDefaultDecks();
}

void CardsController::loadCards(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.child("cards").first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const int type = cardTypeFromString(child.name());
        const std::string name = child.attribute("name").as_string();
        const int rarity = static_cast<int>(std::strtol(child.attribute("rarity").as_string(), nullptr, 10));
        const int target =
            targetFromString(child.attribute("target").as_string(), type == kCardTower ? kCardTargetTowerPlace : kCardTargetRoad);
        // A repeated name keeps its first type, rarity and target; its parameters and flags add up.
        auto inserted = cards.emplace(name, CardData(type, name, rarity, target));
        CardData& card = inserted.first->second;
        card.params.parse(child.attribute("paramcollection").as_string());
        pugi::xml_attribute availabled = child.attribute("availabled");
        // A card without this attribute is available.
        card.availabled = availabled ? strTo<bool>(availabled.as_string()) : true;
        card.createUnitByTap = strTo<bool>(child.attribute("createUnitByTap").as_string());
        if (pugi::xml_node params = child.child("paramcollection")) xmlLoader::loadParamCollection(card.params, params);
        // pugixml's reading of a flag: the text begins with '1', 't', 'T', 'y' or 'Y'.
        if (child.attribute("early").as_bool()) {
            // An early card starts with exactly one copy at level 1. Clearing first keeps a
            // repeated element from adding to what an earlier one gave.
            card.levels.clear();
            card.levels[1] = 1;
            setTowerLevelMacro(&card);
        }
    }
}

void CardsController::loadSlots(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.child("slots").first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        slots.emplace(child.attribute("slots").as_int(0), child.attribute("stars").as_int(0));
    }
}

void CardsController::loadUpgradeTimes(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.child("upgradetime").first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // Text that is no number reads as 0. The position in the list is the level: the first
        // element is the wait at level 1, the second at level 2.
        const double seconds = std::strtod(child.text().as_string(), nullptr);
        // A double beyond float's range has no float value to convert to.
        const double limit = std::numeric_limits<float>::max();
        upgradeTimes.push_back(std::isnan(seconds) ? 0.0f : static_cast<float>(std::clamp(seconds, -limit, limit)));
    }
}

// Entries are separated by commas and their fields by '|': the name, the deck flag, then one point
// per level with the level as x and the copies as y.
void CardsController::loadCollection() {
    const std::string text = UserData::shared().getString(kCollectionKey);
    int dropped = 0;
    int bounded = 0;
    for (const std::string& entry : split(text, ',')) {
        std::vector<std::string> fields;
        split(fields, entry, '|');
        CardData* card = fields.empty() ? nullptr : getCard(fields[0]);
        if (!card || fields.size() < 2) {
            // A card taken out of the catalogue, or a damaged entry: the rest still loads.
            logMessage("cards_collection: entry skipped [%s]", entry.c_str());
            continue;
        }
        card->inDeck = strTo<bool>(fields[1]);
        // The saved levels replace those from the catalogue, so an entry without any points leaves
        // even an early card uncollected.
        card->levels.clear();
        for (size_t i = 2; i < fields.size(); ++i) {
            const Point point = strTo<Point>(fields[i]);
            const int level = collectionNumber(point.x);
            const int copies = collectionNumber(point.y);
            if (level < 1 || level > kMaxCardLevel || copies < 0) {
                // No such level or count: dropped here, so never written back.
                ++dropped;
                continue;
            }
            if (copies > kMaxCardCopies) ++bounded;
            // The count is assigned, not added: if an entry names a level twice, the later count
            // stands.
            card->levels[level] = std::min(copies, kMaxCardCopies);
        }
        setTowerLevelMacro(card);
    }
    if (dropped > 0 || bounded > 0)
        logMessage("cards_collection: %d entries without a level 1..%d or with negative copies dropped, %d copy counts "
                   "taken at %d",
                   dropped, kMaxCardLevel, bounded, kMaxCardCopies);
}

// Writes each card of the catalogue, also those without copies or outside the deck, in the form
// loadCollection reads. It does not call save() itself.
void CardsController::saveCollection() {
    std::string text;
    for (const auto& entry : cards) {
        const CardData& card = entry.second;
        if (!text.empty()) text += ",";
        text += card.name;
        text += card.inDeck ? "|yes" : "|no";
        for (const auto& level : card.levels)
            text += "|" + toStr<Point>(Point(static_cast<float>(level.first), static_cast<float>(level.second)));
    }
    UserData::shared().setString(kCollectionKey, text);
}

void CardsController::loadDefaultDecks() {
    UserData& profile = UserData::shared();
    // The flag makes this happen once per profile: a player who later empties the decks does not
    // get the default ones back.
    if (profile.getBool(kDefaultDecksIgnoreKey, false)) return;
    profile.setBool(kDefaultDecksIgnoreKey, true);
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/cards/default_decks.xml");
    for (pugi::xml_node rule = root.first_child(); rule; rule = rule.next_sibling()) {
        if (rule.type() != pugi::node_element) continue;
        int mask = 0;
        // The types of a rule are joined into one mask, so "hero,tower" covers both.
        for (const std::string& type : split(rule.attribute("types").as_string(), ',')) mask |= cardTypeFromString(type);
        // Cards of these types that the rule does not name leave the deck, so where two rules
        // share a type the later one decides.
        setDeckCards(split(rule.attribute("cards").as_string(), ','), mask);
    }
}

// Null for a name outside the catalogue. Otherwise the pointer leads to the stored card itself, so
// changes through it change the catalogue.
CardData* CardsController::getCard(const std::string& name) {
    auto it = cards.find(name);
    return it == cards.end() ? nullptr : &it->second;
}

CardsMap CardsController::getCardsByType(int mask) {
    CardsMap result;
    for (auto& entry : cards)
        if (entry.second.type & mask) result.emplace(entry.first, &entry.second);
    return result;
}

// Collected means that the card has at least one level entry, whatever its count, so a card whose
// copies at one level were used up still belongs here.
CardsMap CardsController::getCollectedCards(int mask) {
    CardsMap result;
    for (auto& entry : cards)
        if ((entry.second.type & mask) && !entry.second.levels.empty()) result.emplace(entry.first, &entry.second);
    return result;
}

// Only the deck flag is asked, not whether the player holds a copy.
CardsMap CardsController::getDeckCards(int mask) {
    CardsMap result;
    for (auto& entry : cards)
        if ((entry.second.type & mask) && entry.second.inDeck) result.emplace(entry.first, &entry.second);
    return result;
}

void CardsController::addCard(const std::string& name, int level) {
    CardData* card = getCard(name);
    if (!card) {
        logMessage("addCard: no card [%s] in the catalogue", name.c_str());
        return;
    }
    if (level < 1 || level > kMaxCardLevel) {
        logMessage("addCard: [%s] has no level %d", name.c_str(), level);
        return;
    }
    // Must come before addCopy, which fills the levels: an empty map is how a first copy is
    // recognised.
    if (card->levels.empty()) NewCardsCollection::shared().add(name);
    card->addCopy(level);
    saveCollection();
    setTowerLevelMacro(card);
}

// One body for lists and vectors. Cards of the masked types are put in the deck or taken out,
// depending on whether they are named; other types keep their flag, and unknown names have no
// effect.
template <class Names>
void CardsController::applyDeckCards(const Names& names, int mask) {
    for (auto& entry : cards) {
        CardData& card = entry.second;
        if (card.type & mask) card.inDeck = std::find(names.begin(), names.end(), card.name) != names.end();
    }
    saveCollection();
}

void CardsController::setDeckCards(const std::list<std::string>& names, int mask) { applyDeckCards(names, mask); }

void CardsController::setDeckCards(const std::vector<std::string>& names, int mask) { applyDeckCards(names, mask); }

// Walks the steps until one needs more stars than the player has. With steps 3 slots at 0 stars, 4
// at 10 and 5 at 25, a player with 12 stars gets 4. The first step's slots are given even when its
// stars are not reached.
int CardsController::getUnlockedDeckSlots() const {
    // No table, no slots.
    if (slots.empty()) return 0;
    const int stars = ScoreCounter::shared().getScore(kScoreStars);
    int result = slots.begin()->first;
    for (const auto& step : slots) {
        if (step.second > stars) break;
        result = step.first;
    }
    return result;
}

// A microsecond is ten ticks, so a second is 10,000,000. This is wall time, which can jump when
// the device clock is set; boundUpgradeEnd deals with such jumps.
int64_t CardsController::now() { return platform::Clock::wallMicroseconds() * 10; }

float CardsController::getUpgradeTime(int level) const {
    const int passed = UserData::shared().getInt("level_passed", 0);
    const int limit = Config::shared().getInt("instantUpgradeCardsBeforeLevel");
    if (passed < limit) return 0;
    // No table: nothing to wait for.
    if (upgradeTimes.empty()) return 0;
    // Levels outside the table take its nearest end: with three times, level 5 gives index 4, held
    // to 2, and level 0 uses the first.
    size_t index = level < 1 ? 0 : static_cast<size_t>(level - 1);
    if (index >= upgradeTimes.size()) index = upgradeTimes.size() - 1;
    return upgradeTimes[index];
}

bool CardsController::startUpgrade(const std::string& name, int level, int seconds) {
    // The saved state is the truth: the field is not read before the state was loaded.
    loadUpgradeState();
    if (upgradeInProgress) {
        // A second start would throw away the running wait, or restart a finished one.
        logMessage("card upgrade: [%s] level %d not started, [%s] level %d is still upgrading", name.c_str(), level,
                   upgradeCardName.c_str(), upgradeLevel);
        return false;
    }
    const CardData* card = getCard(name);
    // Without a card the iterator belongs to no map; the test below asks for the card first, so it
    // is never compared.
    auto copies = card ? card->levels.find(level) : std::map<int, int>::const_iterator();
    upgradeInProgress = card && copies != card->levels.end() && copies->second >= 2;
    // Widened before multiplying, because 300 seconds are already 3,000,000,000 ticks, too many
    // for a 32-bit int.
    upgradeEndTime = now() + static_cast<int64_t>(seconds) * kTicksPerSecond;
    upgradeCardName = name;
    upgradeLevel = level;
    // Runs after a refusal too: the flag is then false, so an empty state is written. The two
    // copies are not taken here but in collectUpgrade.
    saveUpgradeState();
    if (!upgradeInProgress) logMessage("card upgrade: [%s] has no two copies at level %d", name.c_str(), level);
    return upgradeInProgress;
}

// Ends the wait without merging anything: the time left becomes 0 and collectUpgrade must still be
// called. An upgrade whose wait is already over is refused.
bool CardsController::finishUpgradeNow() {
    boundUpgradeEnd();
    if (!upgradeInProgress || getUpgradeTimeLeft() == 0) {
        logMessage("card upgrade: nothing to finish now");
        return false;
    }
    upgradeEndTime = now();
    saveUpgradeState();
    return true;
}

// Moves an end time that lies too far ahead back to one full wait from now. With a wait of 60
// seconds, an end an hour away becomes now plus 60 seconds; where getUpgradeTime gives 0, the
// upgrade is ready at once.
void CardsController::boundUpgradeEnd() {
    const int64_t latest = now() + static_cast<int64_t>(getUpgradeTime(upgradeLevel)) * kTicksPerSecond;
    if (upgradeEndTime <= latest) return;
    // Started while the clock was ahead: the wait counts from now, never longer than its own.
    upgradeEndTime = latest;
    if (upgradeInProgress) UserData::shared().setString(kUpgradeKey, upgradeStateText());
}

int CardsController::getUpgradeTimeLeft() const {
    // Division drops the fraction, so with 0.9 seconds to go the result is 0 and the upgrade can
    // already be collected.
    const int64_t left = (upgradeEndTime - now()) / kTicksPerSecond;
    if (left <= 0) return 0;
    // The same bound as in boundUpgradeEnd, applied only to the result, since this method leaves
    // the saved end time alone.
    const int64_t longest = static_cast<int64_t>(getUpgradeTime(upgradeLevel));
    return static_cast<int>(std::min<int64_t>({left, longest, INT_MAX}));
}

bool CardsController::collectUpgrade() {
    boundUpgradeEnd();
    if (!upgradeInProgress || getUpgradeTimeLeft() > 0) {
        // Nothing running, or still waiting: no copies merge for free.
        logMessage("card upgrade: nothing to collect");
        return false;
    }
    // Cleared before saving, so that saveUpgradeState writes the empty text that means no upgrade.
    upgradeInProgress = false;
    CardData* card = getCard(upgradeCardName);
    if (card) {
        auto copies = card->levels.find(upgradeLevel);
        // The copies are counted again because the collection may have changed during the wait.
        // Three copies at level 2 become one at level 2 and one more at level 3. If the test fails
        // nothing merges, but the upgrade still ends.
        if (copies != card->levels.end() && copies->second >= 2 && upgradeLevel < kMaxCardLevel) {
            copies->second -= 2;
            // The field moves on with the card, so getUpgradeCard reports the new level after a
            // merge.
            ++upgradeLevel;
            card->addCopy(upgradeLevel);
        }
    }
    saveCollection();
    // Follows saveCollection because it also calls save(), after both strings have been set.
    saveUpgradeState();
    setTowerLevelMacro(card);
    return true;
}

std::pair<int, std::string> CardsController::getUpgradeCard() const { return {upgradeLevel, upgradeCardName}; }

std::string CardsController::upgradeStateText() const {
    if (!upgradeInProgress) return std::string();
    // Whole seconds, 64-bit: the saved end time outlives 2038.
    char buffer[64];
    // Only whole seconds are kept, so after a reload the end can lie up to a second earlier. The
    // two numbers and their commas fit the buffer even at their longest.
    std::snprintf(buffer, sizeof(buffer), ",%d,%lld", upgradeLevel, static_cast<long long>(upgradeEndTime / kTicksPerSecond));
    return upgradeCardName + buffer;
}

void CardsController::saveUpgradeState() {
    UserData::shared().setString(kUpgradeKey, upgradeStateText());
    UserData::shared().save();
}

void CardsController::loadUpgradeState() {
    const std::string text = UserData::shared().getString(kUpgradeKey);
    std::vector<std::string> fields;
    split(fields, text, ',');
    // Anything but exactly three fields means no upgrade. Card name, level and end time then keep
    // their old values, so the flag must be asked first.
    if (text.empty() || fields.size() != 3) {
        upgradeInProgress = false;
        return;
    }
    upgradeInProgress = true;
    upgradeCardName = fields[0];
    // Clamped as a 64-bit value before narrowing, so an oversized number cannot wrap into a valid
    // level.
    upgradeLevel = static_cast<int>(std::clamp(std::strtoll(fields[1].c_str(), nullptr, 10), static_cast<long long>(INT_MIN),
                                               static_cast<long long>(INT_MAX)));
    const long long seconds = std::clamp(std::strtoll(fields[2].c_str(), nullptr, 10), -kMaxSavedSeconds, kMaxSavedSeconds);
    upgradeEndTime = static_cast<int64_t>(seconds) * kTicksPerSecond;
    // Comes last because the bound depends on the level just read, and a corrected end is written
    // back only while the flag is set.
    boundUpgradeEnd();
}

} // namespace cocos2d
