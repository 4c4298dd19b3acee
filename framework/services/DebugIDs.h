#pragma once
// The developer switch: developer features are on only when the current id is one of the
// developer ids. The current id comes from the configuration ("developerId").
#include <set>
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class DebugIDs : public Singlton<DebugIDs> {
public:
    // Follows the configuration, which each test run reads anew.
    static constexpr bool kRebuiltBetweenTests = true;

    DebugIDs() = default;
    // Reads the current id on first use, once the configuration can be read.
    void onCreate() override;

    std::string getCurrentId() const { return _currentId; }
    // True when the current id is not empty and is one of the ids.
    bool isDebug() const;

    // The start-up adds the current id in developer builds; the title screen's developer menu
    // switches the mode.
    std::set<std::string> ids;
    bool developerMode = false;

private:
    std::string _currentId;
};

} // namespace cocos2d
