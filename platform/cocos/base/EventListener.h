#pragma once
#include <functional>
#include <string>

#include "base/Ref.h"

namespace cocos2d {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE, ACCELERATION, FOCUS,
                      GAME_CONTROLLER, CUSTOM };
    using ListenerID = std::string;

    virtual bool checkAvailable() = 0;
    virtual EventListener* clone() = 0;

    void setEnabled(bool enabled) { _isEnabled = enabled; }
    bool isEnabled() const { return _isEnabled; }

    Type getType() const { return _type; }
    const ListenerID& getListenerID() const { return *_id; }
    bool isRegistered() const { return _isRegistered; }
    bool isPaused() const { return _paused; }
    int getFixedPriority() const { return _fixedPriority; }
    Node* getAssociatedNode() const { return _node; }

protected:
    EventListener() = default;
    // The engine's own kinds point at their static id (shared by every listener of the kind);
    // a custom listener at the event name it keeps itself.
    bool init(Type type, const ListenerID* id, const std::function<void(Event*)>& callback, bool shared = true) {
        _type = type;
        _id = id;
        _idShared = shared;
        _onEvent = callback;
        return true;
    }

    friend class EventDispatcher;
    void setPaused(bool paused) { _paused = paused; }
    void setRegistered(bool registered) { _isRegistered = registered; }
    void setFixedPriority(int priority) { _fixedPriority = priority; }
    void setAssociatedNode(Node* node) { _node = node; }

    // With the reference count, one cache line; a touch listener takes four in all, and the
    // thousands of a large scene are made, asked and dropped line by line.
    std::function<void(Event*)> _onEvent;
    const ListenerID* _id = &s_noID;
    Type _type = Type::UNKNOWN;
    int _fixedPriority = 0;   // 0 means scene-graph priority
    // What a dispatch reads of every listener it passes, last and starting a cache line, so that
    // the callback a derived kind declares first (its std::function's call pointer) lies in the
    // same line: asking a listener then costs one line.
    // The dispatcher's current registration of this listener (nullptr when not registered): a
    // dispatch tells a listener removed, or removed and added again, since its order was taken.
    alignas(64) const void* _registration = nullptr;
    Node* _node = nullptr;
    bool _paused = true;
    bool _isEnabled = true;
    bool _isRegistered = false;
    bool _idShared = true;

private:
    static inline const ListenerID s_noID;
};

} // namespace cocos2d
