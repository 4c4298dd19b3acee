/*
 * Moves a ProgressTimer's percentage in a straight line over the duration of an action. ProgressTo
 * reads its starting value from the node, so startWithTarget must run before update;
 * ProgressFromTo is given both ends. Both look the node up again through asProgress on each update
 * and change nothing if it is of another type.
 */
#include "2d/ActionProgressTimer.h"

#include "2d/ProgressTimer.h"
#include "base/Macros.h"

namespace cocos2d {

namespace {
ProgressTimer* asProgress(Node* target) {
    auto* p = dynamic_cast<ProgressTimer*>(target);
    // A null target passes silently. For a wrong node type the message repeats with each update,
    // since update comes through here.
    if (!p && target) log("progress action on a node that is not a ProgressTimer");
    return p;
}
} // namespace

ProgressTo* ProgressTo::create(float duration, float percent) {
    auto* a = new ProgressTo();
    a->initWithDuration(duration, percent);
    a->autorelease();
    return a;
}

bool ProgressTo::initWithDuration(float duration, float percent) {
    ActionInterval::initWithDuration(duration);
    _to = percent;
    return true;
}

ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }
ProgressTo* ProgressTo::reverse() const {
    // The starting percentage is known only once the action runs, so there is no fixed value to
    // return to. Callers must expect nullptr.
    log("ProgressTo has no reverse");
    return nullptr;
}

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    ProgressTimer* p = asProgress(target);
    _from = p ? p->getPercentage() : 0;
}

void ProgressTo::update(float time) {
    // From 20 to 80, time 0.25 gives 20 + 60 * 0.25 = 35.
    if (ProgressTimer* p = asProgress(_target)) p->setPercentage(_from + (_to - _from) * time);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* a = new ProgressFromTo();
    a->initWithDuration(duration, fromPercentage, toPercentage);
    a->autorelease();
    return a;
}

bool ProgressFromTo::initWithDuration(float duration, float fromPercentage, float toPercentage) {
    ActionInterval::initWithDuration(duration);
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }
ProgressFromTo* ProgressFromTo::reverse() const { return create(_duration, _to, _from); }

void ProgressFromTo::update(float time) {
    if (ProgressTimer* p = asProgress(_target)) p->setPercentage(_from + (_to - _from) * time);
}

} // namespace cocos2d
