#pragma once
// Cards the player has received but not looked at yet, and among them the new robot parts,
// kept in the profile under "new_cards" and "new_hangar_cards".
#include <set>
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class NewCardsCollection : public Singlton<NewCardsCollection> {
public:
    // The marks belong to the profile of one run.
    static constexpr bool kRebuiltBetweenTests = true;

    // Hangar cards get the hangar mark too. Each change writes the profile.
    void add(std::string name);
    void remove(std::string name);
    void removeHangar(std::string name);
    bool contains(std::string name) const;

    void save();
    // Adds the saved names to what the sets hold.
    void load();

    std::set<std::string> newCards;
    std::set<std::string> newHangarCards;
};

} // namespace cocos2d
