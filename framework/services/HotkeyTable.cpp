/*
 * Fills a process-wide map from an XML file and answers key-code lookups from it. Loading replaces
 * the whole table, and the other functions reach it through one function-local static, built on
 * first use. A lookup made before a load finds nothing and gives 0.
 */
#include "framework/services/HotkeyTable.h"

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "framework/services/KeyNames.h"

namespace cocos2d {

std::map<std::string, int>& HotkeyTable::storage() {
    static std::map<std::string, int> table;
    return table;
}

const std::map<std::string, int>& HotkeyTable::table() { return storage(); }

void HotkeyTable::clear() { storage().clear(); }

int HotkeyTable::keyFor(const std::string& nameOrPath) {
    auto& table = storage();
    auto it = table.find(nameOrPath);
    return it != table.end() ? it->second : 0;
}

void HotkeyTable::load(const std::string& path) {
    auto& table = storage();
    // Cleared before the file is looked at, so a file that fails to parse also leaves the table
    // empty rather than with the previous bindings.
    table.clear();
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(path)) return;

    std::string text = files->getStringFromFile(path);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) return;

    pugi::xml_node root = doc.first_child();
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::string name = child.attribute("name").as_string();
        if (name.empty()) continue;
        // A key name we do not know binds the item to nothing; a later entry wins.
        table[name] = keyCodeByName(child.text().as_string(), 0);
    }
}

} // namespace cocos2d
