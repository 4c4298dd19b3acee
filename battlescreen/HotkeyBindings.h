#pragma once
// Which keyboard key does which battle action: the twenty actions by index, each named by the
// key its controls screen shows it under, and the key-code-to-action map read once from the
// default bindings file. The map is shown read-only by the controls screen; nothing rebinds it
// while the game runs.
#include <array>
#include <map>
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class HotkeyBindings : public Singlton<HotkeyBindings> {
public:
    // Read under the resource roots: each engine run reads the file afresh.
    static constexpr bool kRebuiltBetweenTests = true;

    static constexpr int kActionCount = 20;
    // Action indices.
    static constexpr int kPause = 0;
    static constexpr int kNextWave = 1;
    static constexpr int kHeroSelect = 2;
    static constexpr int kCardSlotFirst = 3;    // ten card slots: 3 .. 12
    static constexpr int kCardSlotLast = 12;
    static constexpr int kRobotSkill1 = 13;
    static constexpr int kRobotSkill2 = 14;
    static constexpr int kZoomIn = 15;
    static constexpr int kZoomOut = 16;
    static constexpr int kHeroResurrect = 17;
    static constexpr int kSpeed = 18;
    static constexpr int kHeroSkill = 19;

    static const char* const kDefaultsFile;   // "ini/maings/hotkeys_default.xml"

    HotkeyBindings();
    HotkeyBindings(const HotkeyBindings&) = delete;
    HotkeyBindings& operator=(const HotkeyBindings&) = delete;

    // Loads the default bindings on first use.
    void onCreate() override;

    // The action bound to the key code; -1 when the key is not bound.
    int actionForKey(int keyCode) const;
    // 0 .. 19 for one of the action keys (exact text), else -1.
    static int actionIndex(const std::string& actionKey);
    // Empty past the table.
    std::string actionKey(int index) const;
    // The smallest key code bound to the action, 0 when none (code 0 stands for an unknown key
    // name, so it never counts as a binding).
    int keyForAction(int action) const;

    // Ascending key codes, as the controls screen walks them.
    const std::map<int, int>& getKeyToAction() const { return _keyToAction; }

    // Every child element of the root binds "keycode" (a key name) to "keyname" (an action key);
    // a later line for the same key replaces an earlier one. A missing file binds nothing.
    void loadDefaults();
    void load(const std::string& path);

private:
    std::array<std::string, kActionCount> _actionKeys;
    std::map<int, int> _keyToAction;
};

} // namespace cocos2d
