#pragma once
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class Event;

// The process-wide keyboard service. Its engine listener sits at a fixed priority below every
// scene-graph listener, so it hears each released key first; the key is then offered to the
// subscribers, oldest first, until one takes it. Nothing is offered until it is enabled.
class KeyboardListener : public Singlton<KeyboardListener> {
public:
    static constexpr int kPriority = -9999;
    static constexpr bool kRebuiltBetweenTests = true;   // its listener goes with the director's purge

    using KeyObserver = Observer<bool(EventKeyboard::KeyCode)>;

    // The shared instance, listening again after a director restart dropped its listener.
    static KeyboardListener& shared();

    // Subscribers add their handler under their object id and remove it the same way.
    KeyObserver& observer() { return m_observer; }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    EventListenerKeyboard* getListener() const { return m_listener.get(); }

    KeyboardListener(const KeyboardListener&) = delete;
    KeyboardListener& operator=(const KeyboardListener&) = delete;
    ~KeyboardListener();

    // First use through either accessor: start listening.
    void onCreate() override;

private:
    friend class Singlton<KeyboardListener>;
    KeyboardListener();
    void attach();
    void onKeyReleased(EventKeyboard::KeyCode key, Event* event);

    KeyObserver m_observer;
    bool m_enabled = false;
    IntrusivePtr<EventListenerKeyboard> m_listener;
};

} // namespace cocos2d
