#include "cards/CardsController.h"

#include <cstdlib>

#include "framework/loader/XmlLoader.h"

namespace cocos2d {

int cardTypeFromString(const std::string& name) {
    if (name == "hero") return kCardHero;
    if (name == "ability") return kCardAbility;
    if (name == "hangar") return kCardHangar;
    if (name == "other") return kCardOther;
    return kCardTower;
}

CardData::CardData(int type_, const std::string& name_, int rarity_, int target_)
    : type(type_), name(name_), rarity(rarity_), target(target_) {}

void CardData::addCopy(int level) { ++levels[level]; }

bool CompareCardsByRarity::operator()(const std::string& a, const std::string& b) const {
    CardsController& controller = CardsController::shared();
    const CardData* cardA = controller.getCard(a);
    const CardData* cardB = controller.getCard(b);
    const int rarityA = cardA ? cardA->rarity : 0;
    const int rarityB = cardB ? cardB->rarity : 0;
    if (rarityA != rarityB) return rarityA < rarityB;
    return a < b;
}

void CardsController::onCreate() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/cards/cards.xml");
    loadCards(root);
}

void CardsController::loadCards(const pugi::xml_node& root) {
    for (pugi::xml_node child = root.child("cards").first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const int type = cardTypeFromString(child.name());
        const std::string name = child.attribute("name").as_string();
        const int rarity = static_cast<int>(std::strtol(child.attribute("rarity").as_string(), nullptr, 10));
        const std::string targetText = child.attribute("target").as_string();
        int target = type == kCardTower ? 4 : 2;
        if (targetText == "no") target = 1;
        else if (targetText == "road") target = 2;
        else if (targetText == "tower_place") target = 4;
        else if (!targetText.empty()) target = 2;
        // A repeated name keeps its first record.
        CardData& card = cards.emplace(name, CardData(type, name, rarity, target)).first->second;
        card.params.parse(child.attribute("paramcollection").as_string());
        // pugixml's reading of a flag: the text begins with '1', 't', 'T', 'y' or 'Y'.
        if (child.attribute("early").as_bool()) {
            card.levels.clear();
            card.levels[1] = 1;
        }
    }
}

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

} // namespace cocos2d
