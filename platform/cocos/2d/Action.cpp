/*
 * Gives actions their default behaviour and timing. An interval action adds up the step times and
 * hands update a progress from 0 to 1; an instant action finishes in one step. Starting either on
 * a target resets its progress, so the same object can run again.
 */
#include "2d/Action.h"

#include <algorithm>

#include "2d/Node.h"

namespace cocos2d {

bool Action::isDone() const { return true; }
void Action::startWithTarget(Node* target) { _originalTarget = _target = target; }
void Action::stop() { _target = nullptr; }
void Action::step(float) {}
void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    _duration = d == 0 ? FLT_EPSILON : d;
    _elapsed = 0;
    _firstTick = true;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void ActionInterval::step(float dt) {
    // The first dt is dropped, so the action begins near 0 however long that frame was. With
    // duration 2 and steps of 0.5, the second step gives 0.25.
    if (_firstTick) {
        _firstTick = false;
        _elapsed = FLT_EPSILON;
    } else {
        _elapsed += dt;
    }
    float t = _duration > FLT_EPSILON ? _elapsed / _duration : 1.0f;
    // A zero-duration action is stored as FLT_EPSILON: the first step completes it.
    if (_duration <= FLT_EPSILON) t = 1.0f;
    update(std::max(0.0f, std::min(1.0f, t)));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    update(1);
    // Subclasses override update without always calling the base: done either way.
    _done = true;
}

void ActionInstant::update(float) { _done = true; }

} // namespace cocos2d
