/*
 * Keeps one engine key listener registered and passes released keys from it to the observer. The
 * constructor only builds the listener; registration happens in attach, which checks first and can
 * therefore run on every access.
 */
#include "framework/services/KeyboardListener.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"

namespace cocos2d {

KeyboardListener& KeyboardListener::shared() {
    KeyboardListener& instance = Singlton<KeyboardListener>::shared();
    // A director restart drops every listener; put ours back so the service keeps hearing.
    instance.attach();
    return instance;
}

KeyboardListener::KeyboardListener() {
    m_listener = EventListenerKeyboard::create();
    m_listener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
}

void KeyboardListener::onCreate() { attach(); }

// The listener's callback captures this object, so it has to leave the dispatcher before the
// object goes.
KeyboardListener::~KeyboardListener() {
    if (m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
}

void KeyboardListener::attach() {
    if (!m_listener->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(m_listener, kPriority);
}

void KeyboardListener::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    // Keys released while disabled are dropped, not kept for later.
    if (m_enabled) m_observer.pushevent(key);
}

} // namespace cocos2d
