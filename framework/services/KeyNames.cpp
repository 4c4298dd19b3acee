/*
 * Translates between key names and numeric codes over one constant map, built on the first call
 * and shared by later ones. Going from name to code is a map search, while going from code to name
 * scans the entries in name order.
 */
#include "framework/services/KeyNames.h"

namespace cocos2d {
namespace {

std::map<std::string, int> buildTable() {
    std::map<std::string, int> table = {
        {"ESCAPE", 6},      {"BACKSPACE", 7},    {"TAB", 8},         {"RETURN", 10},
        {"SHIFT", 12},      {"LEFT_SHIFT", 12},  {"RIGHT_SHIFT", 13}, {"CTRL", 14},
        {"LEFT_CTRL", 14},  {"RIGHT_CTRL", 15},  {"ALT", 16},        {"LEFT_ALT", 16},
        {"RIGHT_ALT", 17},  {"LEFT_ARROW", 26},  {"RIGHT_ARROW", 27}, {"UP_ARROW", 28},
        {"DOWN_ARROW", 29}, {"=", 89},           {"-", 73},          {"SPACE", 59},
        {"F1", 47},         {"F2", 48},          {"F3", 49},         {"F4", 50},
        {"F5", 51},         {"F6", 52},          {"F7", 53},         {"F8", 54},
        {"F9", 55},         {"F10", 56},         {"F11", 57},        {"F12", 58},
        {"TILDE", 153},     {"ENTER", 164},      {"GRAVE", 123},
    };
    // Digits and letters have consecutive codes, so they are computed: "7" gives 76 + 7 = 83, and
    // in the next loop "Z" gives 124 + 25 = 149.
    for (int i = 0; i < 10; ++i) table[std::string(1, char('0' + i))] = 76 + i;
    for (int i = 0; i < 26; ++i) table[std::string(1, char('A' + i))] = 124 + i;
    return table;
}

} // namespace

const std::map<std::string, int>& keyNameTable() {
    static const std::map<std::string, int> table = buildTable();
    return table;
}

int keyCodeByName(const std::string& name, int fallback) {
    const auto& table = keyNameTable();
    auto it = table.find(name);
    return it != table.end() ? it->second : fallback;
}

bool isKeyName(const std::string& name) { return keyNameTable().count(name) != 0; }

std::string keyNameByCode(int code) {
    // Code 12 belongs to both "LEFT_SHIFT" and "SHIFT"; the scan meets "LEFT_SHIFT" first, so
    // "SHIFT" does not survive the trip to a code and back.
    for (const auto& entry : keyNameTable())
        if (entry.second == code) return entry.first;
    return std::string();
}

} // namespace cocos2d
