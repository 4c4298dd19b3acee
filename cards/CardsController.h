#pragma once
// The card catalogue read from "ini/cards/cards.xml" and the player's owned levels per card.
#include <map>
#include <string>

#include <pugixml.hpp>

#include "framework/loader/ParamCollection.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

enum CardType { kCardTower = 1, kCardHero = 2, kCardAbility = 4, kCardHangar = 8, kCardOther = 16 };

int cardTypeFromString(const std::string& name);

class CardData {
public:
    CardData(int type, const std::string& name, int rarity, int target);

    // One more copy at the level.
    void addCopy(int level);

    int type;
    std::string name;
    int rarity;
    int target;
    ParamCollection params;
    bool inDeck = false;
    // Owned copies per level, levels ascending.
    std::map<int, int> levels;
};

// Lower rarity first, then the name byte-wise.
struct CompareCardsByRarity {
    bool operator()(const std::string& a, const std::string& b) const;
};
using CardsMap = std::map<std::string, CardData*, CompareCardsByRarity>;

class CardsController : public Singlton<CardsController> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    void onCreate() override;
    void loadCards(const pugi::xml_node& root);

    // Null for a name the catalogue does not have.
    CardData* getCard(const std::string& name);
    CardsMap getCardsByType(int mask);

    std::map<std::string, CardData> cards;
};

} // namespace cocos2d
