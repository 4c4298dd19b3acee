/*
 * Turns the bindings file into a map from key code to action index and answers lookups in both
 * directions. Loading translates each line's two names into numbers, the action through the table
 * here and the key through keyCodeByName. An action's position in that table is its index, so the
 * table's order must match the index constants of the class.
 */
#include "battlescreen/HotkeyBindings.h"

#include <pugixml.hpp>

#include "framework/loader/XmlLoader.h"
#include "framework/services/KeyNames.h"

namespace cocos2d {

namespace {

// The controls screen shows an action's key through a macro of this name.
const char* const kActionKeys[HotkeyBindings::kActionCount] = {
    "setting_controls_options_value",
    "setting_controls_wawe_next_value",
    "setting_controls_hero_select_value",
    "setting_controls_select_slot_1_value",
    "setting_controls_select_slot_2_value",
    "setting_controls_select_slot_3_value",
    "setting_controls_select_slot_4_value",
    "setting_controls_select_slot_5_value",
    "setting_controls_select_slot_6_value",
    "setting_controls_select_slot_7_value",
    "setting_controls_select_slot_8_value",
    "setting_controls_select_slot_9_value",
    "setting_controls_select_slot_10_value",
    "setting_controls_robot_skill_1_value",
    "setting_controls_robot_skill_2_value",
    "setting_controls_zoom_in_value",
    "setting_controls_zoom_out_value",
    "setting_controls_hero_ressurect_value",
    "setting_controls_speed_value",
    "setting_controls_hero_skill_value",
};

} // namespace

const char* const HotkeyBindings::kDefaultsFile = "ini/maings/hotkeys_default.xml";

HotkeyBindings::HotkeyBindings() {
    for (int i = 0; i < kActionCount; ++i) _actionKeys[i] = kActionKeys[i];
}

void HotkeyBindings::onCreate() { loadDefaults(); }

int HotkeyBindings::actionForKey(int keyCode) const {
    auto found = _keyToAction.find(keyCode);
    return found == _keyToAction.end() ? -1 : found->second;
}

int HotkeyBindings::actionIndex(const std::string& actionKey) {
    // The match is case-sensitive, and the position found is the action's index:
    // "setting_controls_speed_value" gives 18, which is kSpeed.
    for (int i = 0; i < kActionCount; ++i)
        if (actionKey == kActionKeys[i]) return i;
    return -1;
}

std::string HotkeyBindings::actionKey(int index) const {
    if (index < 0 || index >= kActionCount) return std::string();
    return _actionKeys[index];
}

int HotkeyBindings::keyForAction(int action) const {
    // The map runs in ascending key order, so the first match is the smallest code: with keys 27
    // and 80 on one action, 27 is returned.
    for (const auto& entry : _keyToAction)
        if (entry.second == action && entry.first != 0) return entry.first;
    return 0;
}

void HotkeyBindings::loadDefaults() { load(kDefaultsFile); }

void HotkeyBindings::load(const std::string& path) {
    // Clearing first makes a load replace the old bindings instead of merging with them, so a file
    // that yields no lines leaves the map empty.
    _keyToAction.clear();
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    for (pugi::xml_node line = root.first_child(); line; line = line.next_sibling()) {
        if (line.type() != pugi::node_element) continue;
        const int action = actionIndex(line.attribute("keyname").as_string());
        const int code = keyCodeByName(line.attribute("keycode").as_string(), 0);
        // An unknown action name is stored as -1, so actionForKey answers as for an unbound key,
        // though the entry still appears in getKeyToAction. Such a line also overrides an earlier
        // valid one for the same key. Unknown key names all share the entry for code 0.
        _keyToAction[code] = action;
    }
}

} // namespace cocos2d
