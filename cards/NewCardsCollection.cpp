/*
 * Keeps two sets of card names and mirrors them into the profile as comma-joined strings. add(),
 * remove() and removeHangar() end in save(), which rewrites both strings, so a change to one set
 * stores the other as well.
 */
#include "cards/NewCardsCollection.h"

#include "cards/CardsController.h"
#include "framework/loader/ValueText.h"
#include "profile/UserData.h"

namespace cocos2d {

namespace {

// A comma follows the last name too: {a, b} gives "a,b,". A name that held a comma would come back
// from load() as two.
std::string joined(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + ",";
    return text;
}

} // namespace

void NewCardsCollection::add(std::string name) {
    newCards.insert(name);
    const CardData* card = CardsController::shared().getCard(name);
    if (card && card->type == kCardHangar) newHangarCards.insert(name);
    save();
}

void NewCardsCollection::remove(std::string name) {
    // The hangar mark stays behind; removeHangar() clears that one.
    newCards.erase(name);
    save();
}

void NewCardsCollection::removeHangar(std::string name) {
    newHangarCards.erase(name);
    save();
}

bool NewCardsCollection::contains(std::string name) const { return newCards.count(name) != 0; }

void NewCardsCollection::save() {
    UserData& profile = UserData::shared();
    profile.setString("new_cards", joined(newCards));
    profile.setString("new_hangar_cards", joined(newHangarCards));
    profile.save();
}

void NewCardsCollection::load() {
    const UserData& profile = UserData::shared();
    for (const std::string& name : split(profile.getString("new_cards"), ',')) newCards.insert(name);
    for (const std::string& name : split(profile.getString("new_hangar_cards"), ',')) newHangarCards.insert(name);
}

} // namespace cocos2d
