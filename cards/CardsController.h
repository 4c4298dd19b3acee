#pragma once
// The card catalogue read from "ini/cards/cards.xml" and, on the same records, the player's
// collection: owned copies per level, the deck flags, the deck slots opened by stars and the one
// running card upgrade. The collection lives in the profile under "cards_collection".
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "framework/loader/ParamCollection.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"
#include "framework/services/Singlton.h"
#include "math/Vec2.h"

namespace cocos2d {

class UICard;

enum CardType { kCardTower = 1, kCardHero = 2, kCardAbility = 4, kCardHangar = 8, kCardOther = 16 };
enum CardTarget { kCardTargetNo = 1, kCardTargetRoad = 2, kCardTargetTowerPlace = 4 };

// Bounds on the counts that the card readers take from files (the profile's collection, rewards,
// the daily reward's rules). A value beyond is taken at the bound, with one log line per read.
constexpr int kMaxCardLevel = 100;          // card levels of the collection and of drawn cards
constexpr int kMaxCardCopies = 9999;        // copies of one card level in the collection
constexpr int kMaxRewardCopies = 100;       // copies one card reward or one daily rule gives
constexpr int kMaxRewardAmount = 1000000;   // currency one score reward gives
// A card with more copies than this shows them as one widget with a count, not one each.
constexpr int kMaxCopyWidgets = 32;

// Any word but the five type names (the empty one too) is a tower.
int cardTypeFromString(const std::string& name);
// 16 and unknown bits read back as "tower".
std::string cardTypeToString(int type);

class CardData {
public:
    CardData(int type, const std::string& name, int rarity, int target);

    std::string getTypeName() const;
    // One more copy at the level, never beyond kMaxCardCopies.
    void addCopy(int level);
    // atoi of the parameter; 0 when absent.
    int getParamInt(const std::string& key) const;
    float getParamFloat(const std::string& key) const;
    // The highest level owned, 0 when none.
    int getMaxLevel() const;

    int type;
    std::string name;
    int rarity;
    int target;
    ParamCollection params;
    bool inDeck = false;
    // Owned copies per level, levels ascending; an entry may hold 0 copies.
    std::map<int, int> levels;
    bool createUnitByTap = false;
    // Random card rewards and the shop's lists may hand it out.
    bool availabled = true;
};

// Lower rarity first, then the name byte-wise. Both names are looked up in the catalogue.
bool compareCardsByRarity(const std::string& a, const std::string& b);
struct CompareCardsByRarity {
    bool operator()(const std::string& a, const std::string& b) const { return compareCardsByRarity(a, b); }
};
using CardsMap = std::map<std::string, CardData*, CompareCardsByRarity>;

// Keeps the macro "<card>_lvl" of a tower card at its highest owned level.
void setTowerLevelMacro(const CardData* card);

class CardsController : public Singlton<CardsController> {
public:
    // The catalogue is read under the resource roots and the collection from the profile.
    static constexpr bool kRebuiltBetweenTests = true;

    static constexpr int64_t kTicksPerSecond = 10000000;

    // Catalogue, collection, slots and upgrade times; the default decks for a deck-less profile.
    void onCreate() override;

    void loadCards(const pugi::xml_node& root);
    void loadSlots(const pugi::xml_node& root);
    void loadUpgradeTimes(const pugi::xml_node& root);
    void loadCollection();
    // Into the profile document only; the file is written by the caller's next save point.
    void saveCollection();
    // Once per profile.
    void loadDefaultDecks();

    // Null for a name the catalogue does not have.
    CardData* getCard(const std::string& name);
    CardsMap getCardsByType(int mask);
    CardsMap getCollectedCards(int mask);
    CardsMap getDeckCards(int mask);

    // Names outside the catalogue and levels outside 1..kMaxCardLevel are ignored (logged).
    void addCard(const std::string& name, int level);
    void setDeckCards(const std::list<std::string>& names, int mask);
    void setDeckCards(const std::vector<std::string>& names, int mask);
    int getUnlockedDeckSlots() const;

    // The card upgrade: two copies of a level merge into one of the next after a wall-clock wait.
    // Each step is refused (logged, false) where it means nothing: a start while one runs, a
    // fast finish or a collection with nothing running, a collection before the wait is over.
    float getUpgradeTime(int level) const;
    bool startUpgrade(const std::string& name, int level, int seconds);
    bool finishUpgradeNow();
    // Never more than the level's own wait, whatever the clock did since the start.
    int getUpgradeTimeLeft() const;
    // Pulls an end further away than the level's wait (saved under a clock that was ahead, or
    // the clock set back since) in to now + that wait; loading the state does it too.
    void boundUpgradeEnd();
    bool collectUpgrade();
    std::pair<int, std::string> getUpgradeCard() const;
    void saveUpgradeState();
    void loadUpgradeState();

    // The wall clock in 100-nanosecond ticks since 1970-01-01 UTC.
    static int64_t now();

    Observer<void(UICard*)> observerCardTap;
    Observer<void(UICard*, Vec2)> observerCardDragBegan;
    Observer<void(UICard*, Vec2)> observerCardDragMoved;
    Observer<void(UICard*, Vec2)> observerCardDragEnded;
    // A drag that lost its touch (switched off, paused, a layer pushed over it): no drop.
    Observer<void(UICard*)> observerCardDragCancelled;

    // By name, byte-wise.
    std::map<std::string, CardData> cards;
    // Slot count -> stars needed.
    std::map<int, int> slots;
    // Seconds per level, index = level - 1.
    std::vector<float> upgradeTimes;
    int64_t upgradeEndTime = 0;
    std::string upgradeCardName;
    int upgradeLevel = 0;
    bool upgradeInProgress = false;

private:
    std::string upgradeStateText() const;
    template <class Names>
    void applyDeckCards(const Names& names, int mask);
};

} // namespace cocos2d
