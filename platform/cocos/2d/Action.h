#pragma once
#include <cfloat>

#include "base/Ref.h"

namespace cocos2d {

class Node;

// Base of every action. Run by the ActionManager: startWithTarget at once, then one step per
// action pass until isDone, then stop.
class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    Action* clone() const override = 0;
    virtual Action* reverse() const = 0;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;
    Node* _originalTarget = nullptr;
    Node* _target = nullptr;
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;
    float _duration = 0;
};

// An action over a duration. The first step counts as elapsed FLT_EPSILON so it updates at
// t ~ 0, and a zero-duration action completes on its first step.
class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return _elapsed; }
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;
    virtual bool initWithDuration(float d);
    void setAmplitudeRate(float amp) { _amplitudeRate = amp; }
    float getAmplitudeRate() const { return _amplitudeRate; }

protected:
    float _elapsed = 0;
    bool _firstTick = true;
    float _amplitudeRate = 1.0f;
};

class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override = 0;
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void update(float time) override;
    void startWithTarget(Node* target) override;

protected:
    bool _done = false;
};

} // namespace cocos2d
