/*
 * Builds one record per card name from two sources and answers lookups from memory afterwards.
 * load() first walks the battle cards and reads the "upgrades" of each unit file into branches,
 * then appends the card levels found in the cards file. Descriptions are expanded while the
 * branches are read, so readers of a record get finished text.
 */
#include "battle/units/UnitUpgrader.h"

#include <cstdlib>
#include <cstring>

#include "base/FileUtils.h"
#include "battle/units/UnitFiles.h"
#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"
#include "base/ReadLimits.h"

namespace cocos2d {

namespace {

std::map<std::string, std::string> attributesOf(const pugi::xml_node& xml) {
    std::map<std::string, std::string> values;
    for (pugi::xml_attribute attribute = xml.first_attribute(); attribute; attribute = attribute.next_attribute())
        values[attribute.name()] = attribute.value();
    return values;
}

// A reference whose value holds the reference again would grow the text without end.
const int kMaxDescReplacements = limits::kDescriptionReplacements;

} // namespace

void UnitUpgrader::onCreate() { load(); }

void UnitUpgrader::load() {
    // Both passes append to the records, so a reload without this would double every level and
    // branch.
    _records.clear();
    const int kBattleCards = kCardTower | kCardHero | kCardAbility;
    for (const auto& entry : CardsController::shared().getCardsByType(kBattleCards)) {
        const std::string& name = entry.first;
        // The lookup creates the record even when no unit file follows, so hasUpgrades() is true
        // for every battle card.
        UnitUpgradeInfo& info = _records[name];
        const std::string path = unitFilePath(name);
        // Cards without a unit of their own (abilities, mostly) keep an empty record, quietly.
        if (path.empty() || !FileUtils::getInstance()->isFileExist(path)) continue;
        pugi::xml_document doc;
        pugi::xml_node root = xmlLoader::readDocument(doc, path);
        readBranches(info, root.child("upgrades"));
    }

    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/cards/cards.xml");
    for (pugi::xml_node card = root.child("cards").first_child(); card; card = card.next_sibling()) {
        if (card.type() != pugi::node_element) continue;
        // Finds the record of the first pass or creates one, so a card outside the battle types
        // gets its levels too.
        UnitUpgradeInfo& info = _records[card.attribute("name").as_string()];
        for (pugi::xml_node level = card.child("cardlevels").first_child(); level; level = level.next_sibling()) {
            if (level.type() != pugi::node_element) continue;
            info.cardLevels.push_back(attributesOf(level));
        }
    }
}

void UnitUpgrader::readBranches(UnitUpgradeInfo& info, const pugi::xml_node& upgrades) {
    for (pugi::xml_node element = upgrades.first_child(); element; element = element.next_sibling()) {
        if (element.type() != pugi::node_element) continue;
        UpgradeBranch branch;
        for (pugi::xml_node level = element.first_child(); level; level = level.next_sibling()) {
            if (level.type() != pugi::node_element) continue;
            branch.levels.push_back(attributesOf(level));
            // Each level overwrites the last, so levels asking for 1, 3 and 5 leave 5; a missing
            // attribute reads as 0.
            branch.cardLevel = static_cast<int>(std::strtol(level.attribute("cardlevel").as_string(), nullptr, 10));
        }
        for (auto& level : branch.levels) replaceDescReferences(level);
        info.branches.push_back(branch);
    }
}

void UnitUpgrader::replaceDescReferences(std::map<std::string, std::string>& level) {
    auto descIt = level.find("desc");
    if (descIt == level.end()) return;
    std::string desc = descIt->second;
    size_t p = 0;
    // With damage "25", "Deals @damage." has its "@" at 6 and the name's end at 13, and becomes
    // "Deals 25.".
    for (int replaced = 0; replaced < kMaxDescReplacements; ++replaced) {
        const size_t at = desc.find('@', p);
        if (at == std::string::npos) break;
        // "@" ends a name too, so "@a@b" is two references.
        size_t end = desc.find_first_of(" .,;\n\t'@", at + 1);
        if (end == std::string::npos) end = desc.size();
        const std::string name = desc.substr(at + 1, end - at - 1);
        auto value = level.find(name);
        // A bare "@" or a name the level does not have stays as written.
        if (!name.empty() && value != level.end()) desc.replace(at, end - at, value->second);
        // Resumes just after the "@" position and not after the inserted text, so references
        // further inside a value are expanded as well.
        p = at + 1;
    }
    descIt->second = desc;
}

bool UnitUpgrader::hasUpgrades(const std::string& cardName) const { return _records.count(cardName) != 0; }

const UnitUpgradeInfo* UnitUpgrader::getInfo(const std::string& cardName) const {
    auto it = _records.find(cardName);
    if (it == _records.end()) {
        logMessage("unit upgrades: no record for card [%s]", cardName.c_str());
        return nullptr;
    }
    return &it->second;
}

} // namespace cocos2d
