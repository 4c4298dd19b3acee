#include "framework/services/DebugIDs.h"

#include "framework/services/Config.h"

namespace cocos2d {
namespace {

const char* const kCurrentIdKey = "developerId";
// The id the game has always had, for a configuration without the setting.
const char* const kDefaultCurrentId = "__kvep9081726354qwrtyzmuxkvep__";

} // namespace

void DebugIDs::onCreate() {
    _currentId = Config::shared().get(kCurrentIdKey, kDefaultCurrentId);
}

bool DebugIDs::isDebug() const { return !_currentId.empty() && ids.count(_currentId) != 0; }

} // namespace cocos2d
