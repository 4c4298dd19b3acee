/*
 * Sets up two kinds of touch listener: one handles single touches and can claim them, the other
 * takes touches in groups. Both give the base class no callback, so their public handlers have to
 * be called from outside. The objects from create() are autoreleased.
 */
#include "base/EventListenerTouch.h"

#include "base/Macros.h"

namespace cocos2d {

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->init();
    l->autorelease();
    return l;
}

// The dispatcher calls the member functions itself (it needs the claim result), so the generic
// callback stays empty.
bool EventListenerTouchOneByOne::init() { return EventListener::init(Type::TOUCH_ONE_BY_ONE, &LISTENER_ID, nullptr); }

// Copies the handlers and the swallow setting but not _claimedTouches, so a clone starts with no
// touch of its own.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->_needSwallow = _needSwallow;
    return l;
}

// onTouchBegan is required because its result decides the claim; the other three may stay empty.
bool EventListenerTouchOneByOne::checkAvailable() {
    if (!onTouchBegan) {
        log("EventListenerTouchOneByOne: onTouchBegan is required");
        return false;
    }
    return true;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->init();
    l->autorelease();
    return l;
}

bool EventListenerTouchAllAtOnce::init() { return EventListener::init(Type::TOUCH_ALL_AT_ONCE, &LISTENER_ID, nullptr); }

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* l = create();
    l->onTouchesBegan = onTouchesBegan;
    l->onTouchesMoved = onTouchesMoved;
    l->onTouchesEnded = onTouchesEnded;
    l->onTouchesCancelled = onTouchesCancelled;
    return l;
}

// One handler of the four is enough, as no claim is made here.
bool EventListenerTouchAllAtOnce::checkAvailable() {
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

} // namespace cocos2d
