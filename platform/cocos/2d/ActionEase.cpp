/*
 * Bends the progress of another action. An ease wraps an inner interval action, takes over its
 * duration and keeps its own time; at each step it puts the progress through a curve and passes
 * the result to the inner action's update. The curves are plain functions in tweenfunc, and two
 * macros generate the classes that bind one curve each, with or without a rate.
 */
#include "2d/ActionEase.h"

#include <cmath>

#include "base/Macros.h"

namespace cocos2d {

namespace {
constexpr float kPi = 3.14159265358979f;
// Sets how far the back curves swing outside 0 to 1; a larger value swings farther.
constexpr float kBack = 1.70158f;
} // namespace

namespace tweenfunc {

// With rate 2, t = 0.5 gives 0.25 here and about 0.71 in easeOut, which is the inverse power and
// needs a rate other than 0.
float easeIn(float t, float rate) { return std::pow(t, rate); }
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }

// Each half covers half the way and they meet at 0.5. With rate 2, t = 0.25 gives 0.125 and t =
// 0.75 gives 0.875.
float easeInOut(float t, float rate) {
    float u = t * 2;
    if (u < 1) return 0.5f * std::pow(u, rate);
    return 1.0f - 0.5f * std::pow(2 - u, rate);
}

float sineEaseIn(float t) { return 1 - std::cos(t * kPi / 2); }
float sineEaseOut(float t) { return std::sin(t * kPi / 2); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

// Goes below 0 before rising: t = 0.5 gives about -0.088. backEaseOut is its mirror, 1 -
// backEaseIn(1 - t), and so passes 1 and comes back: about 1.088 at 0.5.
float backEaseIn(float t) { return t * t * ((kBack + 1) * t - kBack); }

float backEaseOut(float t) {
    float u = t - 1;
    return u * u * ((kBack + 1) * u + kBack) + 1;
}

float backEaseInOut(float t) {
    // The larger constant deepens the swing, as each half is scaled down by two. Both halves give
    // 0.5 in the middle.
    const float o = kBack * 1.525f;
    float u = t * 2;
    if (u < 1) return (u * u * ((o + 1) * u - o)) / 2;
    u -= 2;
    return (u * u * ((o + 1) * u + o)) / 2 + 1;
}

float bounceEaseOut(float t) {
    // Four parabolic arcs, each lower than the last.
    const float k = 7.5625f, d = 2.75f;
    // k equals d squared, so this arc reaches exactly 1 at t = 1/d, about 0.364. The later arcs
    // start and end at 1 and dip to 0.75, 0.9375 and 0.984375; the shifts of t put each dip in the
    // middle of its arc.
    if (t < 1 / d) return k * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return k * t * t + 0.984375f;
}

float bounceEaseIn(float t) { return 1 - bounceEaseOut(1 - t); }

float bounceEaseInOut(float t) {
    if (t < 0.5f) return bounceEaseIn(t * 2) * 0.5f;
    return bounceEaseOut(t * 2 - 1) * 0.5f + 0.5f;
}

// Cubic Bezier in one dimension: the weights add up to 1, the result is a at t = 0 and d at t = 1,
// and b and c pull the curve between them.
float bezieratFunction(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace tweenfunc

// The inner action is still null if the init was refused, hence the null-tolerant release.
ActionEase::~ActionEase() { CC_SAFE_RELEASE(_inner); }

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) return false;
    ActionInterval::initWithDuration(action->getDuration());
    // Retained before the old one is released, so passing the same action again cannot destroy it.
    action->retain();
    CC_SAFE_RELEASE(_inner);
    _inner = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The base call comes first because it sets _target.
    _inner->startWithTarget(_target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Only update is forwarded, not step, so the wrapper alone decides the timing. Curve values below
// 0 or above 1 reach the inner action unclamped.
void ActionEase::update(float time) { _inner->update(time); }

bool EaseRateAction::initWithAction(ActionInterval* action, float rate) {
    if (!ActionEase::initWithAction(action)) return false;
    _rate = rate;
    return true;
}

// reverseExpr may use r, the reversed inner action, and _rate. An inner action that has no reverse
// gives null. clone copies the inner action too, so the two eases share no running state.
#define CC_DEFINE_EASE_RATE(Name, curve, reverseExpr)                                          \
    Name* Name::create(ActionInterval* action, float rate) {                                   \
        auto* e = new Name();                                                                  \
        return autoreleasedIf(e, e->initWithAction(action, rate));                              \
    }                                                                                          \
    void Name::update(float time) { _inner->update(tweenfunc::curve(time, _rate)); }           \
    Name* Name::clone() const { return create(_inner->clone(), _rate); }                      \
    ActionEase* Name::reverse() const {                                                        \
        ActionInterval* r = _inner->reverse();                                                 \
        return r ? reverseExpr : nullptr;                                                      \
    }

// Reverse names the class whose curve mirrors this one, so In and Out name each other and InOut
// names itself.
#define CC_DEFINE_EASE(Name, curve, Reverse)                                                   \
    Name* Name::create(ActionInterval* action) {                                               \
        auto* e = new Name();                                                                  \
        return autoreleasedIf(e, e->initWithAction(action));                                    \
    }                                                                                          \
    void Name::update(float time) { _inner->update(tweenfunc::curve(time)); }                  \
    Name* Name::clone() const { return create(_inner->clone()); }                             \
    ActionEase* Name::reverse() const {                                                        \
        ActionInterval* r = _inner->reverse();                                                 \
        return r ? static_cast<ActionEase*>(Reverse::create(r)) : nullptr;                     \
    }

// EaseIn and EaseOut reverse with the reciprocal rate, 2 becoming 0.5. EaseInOut is symmetric and
// keeps its rate.
CC_DEFINE_EASE_RATE(EaseIn, easeIn, static_cast<ActionEase*>(EaseIn::create(r, 1 / _rate)))
CC_DEFINE_EASE_RATE(EaseOut, easeOut, static_cast<ActionEase*>(EaseOut::create(r, 1 / _rate)))
CC_DEFINE_EASE_RATE(EaseInOut, easeInOut, static_cast<ActionEase*>(EaseInOut::create(r, _rate)))
CC_DEFINE_EASE(EaseSineIn, sineEaseIn, EaseSineOut)
CC_DEFINE_EASE(EaseSineOut, sineEaseOut, EaseSineIn)
CC_DEFINE_EASE(EaseSineInOut, sineEaseInOut, EaseSineInOut)
CC_DEFINE_EASE(EaseBackIn, backEaseIn, EaseBackOut)
CC_DEFINE_EASE(EaseBackOut, backEaseOut, EaseBackIn)
CC_DEFINE_EASE(EaseBackInOut, backEaseInOut, EaseBackInOut)
CC_DEFINE_EASE(EaseBounceIn, bounceEaseIn, EaseBounceOut)
CC_DEFINE_EASE(EaseBounceOut, bounceEaseOut, EaseBounceIn)
CC_DEFINE_EASE(EaseBounceInOut, bounceEaseInOut, EaseBounceInOut)

#undef CC_DEFINE_EASE_RATE
#undef CC_DEFINE_EASE

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    auto* e = new EaseBezierAction();
    return autoreleasedIf(e, e->initWithAction(action));
}

// p0 is the value at the start and p3 at the end, so a curve that runs the whole inner action has
// 0 and 1 there.
void EaseBezierAction::setBezierParamer(float p0, float p1, float p2, float p3) {
    _p0 = p0;
    _p1 = p1;
    _p2 = p2;
    _p3 = p3;
}

void EaseBezierAction::update(float time) {
    _inner->update(tweenfunc::bezieratFunction(_p0, _p1, _p2, _p3, time));
}

EaseBezierAction* EaseBezierAction::clone() const {
    EaseBezierAction* e = create(_inner->clone());
    // create takes only the inner action, so the curve has to be copied separately.
    if (e) e->setBezierParamer(_p0, _p1, _p2, _p3);
    return e;
}

// The control values swap ends and are subtracted from 1: 0, 0.2, 0.6, 1 becomes 0, 0.4, 0.8, 1.
EaseBezierAction* EaseBezierAction::reverse() const {
    ActionInterval* r = _inner->reverse();
    if (!r) return nullptr;
    EaseBezierAction* e = create(r);
    // The mirrored curve: time runs backwards.
    if (e) e->setBezierParamer(1 - _p3, 1 - _p2, 1 - _p1, 1 - _p0);
    return e;
}

} // namespace cocos2d
