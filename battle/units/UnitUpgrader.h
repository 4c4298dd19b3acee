#pragma once
// The table of card-level values (from "ini/cards/cards.xml") and tower upgrade branches (from
// each card's unit file), kept per card name for the life of the process.
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "battle/units/UpgradeBranch.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

struct UnitUpgradeInfo {
    // Entry 0 is card level 1.
    std::vector<std::map<std::string, std::string>> cardLevels;
    std::vector<UpgradeBranch> branches;
};

class UnitUpgrader : public Singlton<UnitUpgrader> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    void onCreate() override;
    // Rebuilds the whole table.
    void load();
    bool hasUpgrades(const std::string& cardName) const;
    // Null (and logged) for a name without a record.
    const UnitUpgradeInfo* getInfo(const std::string& cardName) const;

    // "@name" in a level's "desc" becomes that attribute's value.
    static void replaceDescReferences(std::map<std::string, std::string>& level);

private:
    void readBranches(UnitUpgradeInfo& info, const pugi::xml_node& upgrades);

    std::map<std::string, UnitUpgradeInfo> _records;
};

} // namespace cocos2d
