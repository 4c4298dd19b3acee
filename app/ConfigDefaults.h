#pragma once
// The configuration's built-in defaults and the XML macros the start-up derives from the
// configuration and from "ini/sounds.xml".
#include <utility>
#include <vector>

namespace cocos2d {

// A key of "ini/config.xml" and the value it takes when the file does not set it.
struct ConfigDefault {
    const char* key;
    const char* value;
};

// Before the fuel macros, in the order they are applied.
const std::vector<ConfigDefault>& configDefaultsBeforeFuel();
// After the fuel macros.
const std::vector<ConfigDefault>& configDefaultsAfterFuel();

// Fills the defaults, the fuel macros and the shadow opacity, then copies every configuration
// pair into the macro table.
void setConfigDefaults();
// The sound and music folders, the names of "ini/sounds.xml" and the platform macros.
void loadSoundMacros();

} // namespace cocos2d
