#pragma once
// The tutorial's entry for game events. For now it takes every event and opens nothing: the
// tutorial windows and their tables come with the tutorial itself.
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class Node;

class TutorialManager : public Singlton<TutorialManager> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    TutorialManager() = default;

    // True when a window was opened, scheduled or closed; no window exists yet.
    bool onEvent(const std::string& name);
    // Forms the battle and the screens post with.
    bool onEvent(const std::string& name, Node* node);
    bool onEvent(const std::string& name, int count);
};

} // namespace cocos2d
