#pragma once
#include <map>
#include <string>
#include <vector>

namespace cocos2d {

// One upgrade branch of a tower: its levels (property name to value text), the chosen level,
// the card level its last level asks for, and how many levels the card's level opens.
struct UpgradeBranch {
    std::vector<std::map<std::string, std::string>> levels;
    int current = 0;
    int cardLevel = 0;
    int openLevels = 0;
};

} // namespace cocos2d
