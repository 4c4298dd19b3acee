#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/EventListener.h"
#include "base/Ref.h"

namespace cocos2d {

class Event;
class EventCustom;
class EventListenerCustom;
class Node;

// Holds every listener with its priority. Listeners tied to a node are paused while the node is
// not running; fixed-priority ones always hear.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& customEventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    void setPriority(EventListener* listener, int fixedPriority);
    void setEnabled(bool isEnabled) { _isEnabled = isEnabled; }
    bool isEnabled() const { return _isEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* optionalUserData = nullptr);

    bool hasEventListener(const EventListener::ListenerID& listenerID) const;

    // The listeners in the order one event of this id would reach them (for tests and dispatch).
    std::vector<EventListener*> orderedListeners(const EventListener::ListenerID& listenerID);

private:
    struct Registration {
        EventListener* listener;
        unsigned long order;   // order of addition
        bool removed = false;
    };
    using Registrations = std::vector<std::shared_ptr<Registration>>;
    Registrations orderedRegistrations(const EventListener::ListenerID& listenerID);
    static bool skipped(const Registration& reg);
    void addListener(EventListener* listener);
    void collectSceneGraphOrder(Node* node, std::vector<Node*>& out);
    void dispatchTouchEvent(Event* event);
    void dispatchSimple(Event* event, const EventListener::ListenerID& id);

    std::vector<std::shared_ptr<Registration>> _listeners;
    unsigned long _nextOrder = 0;
    bool _isEnabled = true;
    int _inDispatch = 0;
};

} // namespace cocos2d
