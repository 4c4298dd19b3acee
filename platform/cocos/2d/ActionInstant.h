/*
 * Declares actions that change a node or call a function in a single step. Each class pairs a
 * static create with a protected constructor, puts its effect in update, and can build a copy or a
 * reverse of itself. Parameters are kept in protected fields filled at creation, and these classes
 * add no setters for them.
 */
#pragma once
// Instant actions: one update(1) and done.
#include <functional>

#include "2d/Action.h"
#include "math/Vec2.h"

namespace cocos2d {

class Node;

// reverse returns ActionInstant* because the opposite of a Show is a Hide, which is a sibling
// class and not a Show. Hide does the same.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float time) override;
    Show* clone() const override;
    ActionInstant* reverse() const override;

protected:
    Show() = default;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float time) override;
    Hide* clone() const override;
    ActionInstant* reverse() const override;

protected:
    Hide() = default;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float time) override;
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;

protected:
    ToggleVisibility() = default;
};

// Removes the target from its parent; the target may die here (the manager keeps it alive
// until the step is over).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    void update(float time) override;
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;

protected:
    RemoveSelf() = default;
    // Handed to removeFromParentAndCleanup, and carried over by both clone and reverse.
    bool _isNeedCleanUp = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& pos);
    void update(float time) override;
    Place* clone() const override;
    Place* reverse() const override;

protected:
    Place() = default;
    Vec2 _position;
};

// Flips a Sprite target; other targets are left alone.
class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    void update(float time) override;
    FlipX* clone() const override;
    FlipX* reverse() const override;

protected:
    FlipX() = default;
    bool _flipX = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    void update(float time) override;
    FlipY* clone() const override;
    FlipY* reverse() const override;

protected:
    FlipY() = default;
    bool _flipY = false;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    // A direct call skips the retain that update puts around it, so the caller must then keep the
    // action alive.
    virtual void execute();
    void update(float time) override;
    CallFunc* clone() const override;
    CallFunc* reverse() const override;

protected:
    CallFunc() = default;
    // May be empty, in which case execute does nothing. Copies made by clone share whatever
    // objects the function captured by pointer.
    std::function<void()> _function;
};

// Inherits update from CallFunc and replaces only what execute calls. The inherited _function
// stays empty here.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    void execute() override;
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;

protected:
    CallFuncN() = default;
    std::function<void(Node*)> _functionN;
};

} // namespace cocos2d
