/*
 * Turns unit names into file paths and builds units from them. Both loaders go through
 * unitFilePath, so a refused name ends as a null unit before a file is read.
 */
#include "battle/units/UnitFiles.h"

#include "battle/units/Unit.h"
#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

bool isPlainUnitName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        // Explicit ranges keep the test independent of the locale. Dots and slashes fail it, so
        // "../a" never becomes a path.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-';
        if (!plain) return false;
    }
    return true;
}

std::string unitFilePath(const std::string& name) {
    if (!isPlainUnitName(name)) {
        logMessage("unit name refused, not a plain name: [%s]", name.c_str());
        return std::string();
    }
    return "ini/units/" + name + ".xml";
}

IntrusivePtr<Unit> loadUnit(const std::string& name, const std::string& type) {
    const std::string path = unitFilePath(name);
    if (path.empty()) return IntrusivePtr<Unit>();
    return xmlLoader::loadNode<Unit>(path, type);
}

IntrusivePtr<Unit> loadCardUnit(const CardData& card) {
    // Other card types stop here, before their name is tried as a unit file.
    if (card.type != kCardTower && card.type != kCardHero && card.type != kCardAbility) return IntrusivePtr<Unit>();
    return loadUnit(card.name);
}

} // namespace cocos2d
