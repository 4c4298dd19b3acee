#pragma once
#include <map>
#include <string>

namespace cocos2d {

// The key names written in our hot-key files, with the engine key codes they stand for. Several
// names share a code ("SHIFT" and "LEFT_SHIFT"); the table is ordered by name.
const std::map<std::string, int>& keyNameTable();

// The code of that exact name (case matters), or `fallback` when no key has that name.
int keyCodeByName(const std::string& name, int fallback = 0);
// Whether that exact name is in the table.
bool isKeyName(const std::string& name);
// The alphabetically first name with this code; empty when no name has it.
std::string keyNameByCode(int code);

} // namespace cocos2d
