#pragma once
#include <functional>
#include <vector>

#include "base/BlockPool.h"
#include "base/EventListener.h"

namespace cocos2d {

class Event;
class Touch;

// One touch at a time. A true onTouchBegan claims the touch: the claiming listener alone gets
// its moves and end, and when swallowing, no later listener hears of it. Made from a pool, so
// the thousands a touch asks in turn lie together.
class EventListenerTouchOneByOne : public EventListener, public platform::Pooled<EventListenerTouchOneByOne> {
public:
    static const std::string LISTENER_ID;
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne* clone() override;
    bool checkAvailable() override;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    std::function<bool(Touch*, Event*)> onTouchBegan;   // first: it shares a line with what a dispatch reads
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

    friend class EventDispatcher;
    std::vector<Touch*> _claimedTouches;
    bool _needSwallow = false;
};

// Gets every touch no swallowing one-by-one listener kept for itself.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;
    static EventListenerTouchAllAtOnce* create();
    EventListenerTouchAllAtOnce* clone() override;
    bool checkAvailable() override;

    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace cocos2d
