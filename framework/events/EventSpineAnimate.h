#pragma once
// Plays an animation, and queues a next one, on a skeleton target. A skeleton not loaded yet is
// handed the names as the properties "spinePlay" and "spineNext", which it applies once loaded.
#include <string>

#include "framework/events/EventBase.h"

namespace cocos2d {

class EventSpineAnimate : public EventBase {
public:
    static IntrusivePtr<EventSpineAnimate> create() { return makeIntrusive<EventSpineAnimate>(); }
    EventSpineAnimate() = default;

    void execute(NodeExt* context) override;
    // "play", "next", "mixTime", "loop", each macro-expanded; the rest goes to the base.
    void setParam(const std::string& name, const std::string& value) override;
    std::string getParam(const std::string& name) override;

private:
    std::string _play;
    std::string _next;
    float _mixTime = -1.0f;
    bool _loop = true;
};

} // namespace cocos2d
