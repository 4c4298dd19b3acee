/*
 * Carries an event's kind, stopped flag and current target along the listeners; the dispatcher
 * sets the target before a callback and stops once the flag is up.
 */
#pragma once
#include "base/Ref.h"

namespace cocos2d {

class Node;

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, ACCELERATION, MOUSE, FOCUS, GAME_CONTROLLER, CUSTOM };

    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    void stopPropagation() { _isStopped = true; }
    bool isStopped() const { return _isStopped; }
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* target) { _currentTarget = target; }

protected:
    Type _type;
    bool _isStopped = false;
    // Not retained; the dispatcher keeps the node alive around the callback.
    Node* _currentTarget = nullptr;
};

} // namespace cocos2d
