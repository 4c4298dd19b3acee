#pragma once
// Plays a Studio scene once in place of the running scene, then pops the scene stack so play
// goes on with the scene below.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventCutscene : public EventBase {
public:
    static IntrusivePtr<EventCutscene> create() { return makeIntrusive<EventCutscene>(); }
    EventCutscene() = default;

    // The target is not used.
    void execute(NodeExt* context) override;
    // "path", macro-expanded; anything else is ignored.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

private:
    std::string _path;
};

} // namespace cocos2d
