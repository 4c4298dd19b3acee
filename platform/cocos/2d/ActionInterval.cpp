/*
 * Runs actions that last: update gets the elapsed share of the duration and sets a property of the
 * target from a start value plus a change. The start value is read from the node in
 * startWithTarget, so that call must come before update, and an action object can serve only one
 * run at a time. Containers retain their inner actions and translate the time for them, except
 * RepeatForever, which passes seconds on through step. The "To" actions store an absolute goal,
 * work out the change at the start and have no reverse; the "By" actions carry the change itself.
 */
#include "2d/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "2d/Node.h"
#include "base/Macros.h"
#include "base/Numbers.h"

namespace cocos2d {

namespace {

// Pads a one-member Sequence or Spawn: an instant that changes nothing.
class PadInstant : public ActionInstant {
public:
    static PadInstant* create() {
        auto* a = new PadInstant();
        a->autorelease();
        return a;
    }
    PadInstant* clone() const override { return create(); }
    PadInstant* reverse() const override { return create(); }
};

// A null ends the list, and whatever follows it is dropped: {a, null, b} gives {a}. A null in
// first place gives an empty list, for which the containers return null.
std::vector<FiniteTimeAction*> untilNull(std::initializer_list<FiniteTimeAction*> list) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : list) {
        if (!a) break;
        out.push_back(a);
    }
    return out;
}

// Copies bare pointers without retaining them, so the caller's Vector must outlive the use of the
// result.
std::vector<FiniteTimeAction*> fromVector(const Vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> out;
    for (FiniteTimeAction* a : actions) out.push_back(a);
    return out;
}

} // namespace

// ---------------------------------------------------------------- Sequence

Sequence::~Sequence() {
    // A member is still null here if init refused its arguments.
    CC_SAFE_RELEASE(_actions[0]);
    CC_SAFE_RELEASE(_actions[1]);
}

Sequence* Sequence::createFromList(std::initializer_list<FiniteTimeAction*> list) {
    return createFromVector(untilNull(list));
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) { return createFromVector(fromVector(actions)); }

// Builds nested pairs from the left: a, b, c becomes ((a, b), c). With lengths 1, 1 and 2 the
// outer pair splits at 0.5, so an outer time of 0.25 reaches the inner pair as 0.5, which is where
// b begins.
Sequence* Sequence::createFromVector(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    if (actions.size() == 1) return createWithTwoActions(actions[0], PadInstant::create());
    Sequence* seq = createWithTwoActions(actions[0], actions[1]);
    // Each earlier pair becomes a member of the next, which retains it; the loop ends early if a
    // pair could not be made.
    for (size_t i = 2; i < actions.size() && seq; ++i) seq = createWithTwoActions(seq, actions[i]);
    return seq;
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* seq = new Sequence();
    return autoreleasedIf(seq, seq->initWithTwoActions(one, two));
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) {
        log("Sequence: a member is null");
        return false;
    }
    ActionInterval::initWithDuration(one->getDuration() + two->getDuration());
    // Retain before release: if init is called again with an action already held here, releasing
    // first could destroy it.
    one->retain();
    two->retain();
    CC_SAFE_RELEASE(_actions[0]);
    CC_SAFE_RELEASE(_actions[1]);
    _actions[0] = one;
    _actions[1] = two;
    return true;
}

Sequence* Sequence::clone() const { return createWithTwoActions(_actions[0]->clone(), _actions[1]->clone()); }

// Swaps the order as well as reversing each member, so the last one plays first. One member
// without a reverse, such as a MoveTo, makes the whole result null.
Sequence* Sequence::reverse() const {
    FiniteTimeAction* a = _actions[1]->reverse();
    FiniteTimeAction* b = _actions[0]->reverse();
    if (!a || !b) return nullptr;
    return createWithTwoActions(a, b);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The share of the total time that belongs to the first member: lengths 1 and 3 give 0.25. A
    // total of zero gives 0, which sends the first update straight to the second member after the
    // first has been completed.
    _split = _duration > 0 ? _actions[0]->getDuration() / _duration : 0;
    _split = std::min(1.0f, std::max(0.0f, _split));
    // -1 means that no member has been started in this run; otherwise _last is the index of the
    // running one.
    _last = -1;
}

void Sequence::stop() {
    // Only the member at _last can be running, since the other was stopped when the time moved on.
    // Stopped before any update, there is nothing to stop.
    if (_last != -1) _actions[_last]->stop();
    ActionInterval::stop();
}

// Picks the member that owns the time t and rescales t to that member's own range. With a split of
// 0.25, t = 0.5 belongs to the second member as (0.5 - 0.25) / 0.75, about 0.33. Members are
// started here, on first use, and not in startWithTarget, so that the second one reads its start
// values after the first has finished.
void Sequence::update(float t) {
    int found;
    float local;
    if (t < _split) {
        found = 0;
        // With a split of 0 only a negative time from an ease comes here, and the division has to
        // be avoided.
        local = _split > 0 ? t / _split : 1.0f;
    } else {
        found = 1;
        // A split of 1 means the second member has no length. It gets its final time at once
        // instead of a division by zero.
        local = _split >= 1.0f ? 1.0f : (t - _split) / (1.0f - _split);
    }

    if (found == 1 && _last != 1) {
        // Moving on finishes the first member, even if the time jumped over it.
        if (_last == -1) _actions[0]->startWithTarget(_target);
        // Brings the first member to its exact end before the second starts: a MoveTo that follows
        // a MoveBy computes its way from the position left here.
        _actions[0]->update(1.0f);
        _actions[0]->stop();
    } else if (found == 0 && _last == 1) {
        // An ease below zero brings the time back: rewind the second member.
        _actions[1]->update(0);
        _actions[1]->stop();
    }

    // A member that reports itself done is not updated again; a callback in second place would
    // otherwise run on every further update.
    if (found == _last && _actions[found]->isDone()) return;
    if (found != _last) _actions[found]->startWithTarget(_target);
    _last = found;
    _actions[found]->update(local);
}

// ---------------------------------------------------------------- Spawn

Spawn::~Spawn() {
    CC_SAFE_RELEASE(_one);
    CC_SAFE_RELEASE(_two);
}

Spawn* Spawn::createFromList(std::initializer_list<FiniteTimeAction*> list) { return createFromVector(untilNull(list)); }

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) { return createFromVector(fromVector(actions)); }

Spawn* Spawn::createFromVector(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) return nullptr;
    if (actions.size() == 1) return createWithTwoActions(actions[0], PadInstant::create());
    Spawn* spawn = createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size() && spawn; ++i) spawn = createWithTwoActions(spawn, actions[i]);
    return spawn;
}

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* spawn = new Spawn();
    return autoreleasedIf(spawn, spawn->initWithTwoActions(one, two));
}

// Makes both members equally long by appending a delay to the shorter one. With lengths 2 and 3
// the first becomes a Sequence of itself and a delay of 1, and the Spawn lasts 3. This is what
// lets update hand the same time to both.
bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two) {
        log("Spawn: a member is null");
        return false;
    }
    float d1 = one->getDuration(), d2 = two->getDuration();
    ActionInterval::initWithDuration(std::max(d1, d2));
    if (d1 > d2) two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    else if (d2 > d1) one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    // This also keeps a Sequence made just above, which nothing else owns once the autorelease
    // pool is drained.
    one->retain();
    two->retain();
    CC_SAFE_RELEASE(_one);
    CC_SAFE_RELEASE(_two);
    _one = one;
    _two = two;
    return true;
}

Spawn* Spawn::clone() const { return createWithTwoActions(_one->clone(), _two->clone()); }

// Keeps the members in place and reverses each. A padded member is a Sequence, so its delay moves
// to the front: with lengths 2 and 3 the shorter one waits 1 and then plays backwards, ending
// together with the longer.
Spawn* Spawn::reverse() const {
    FiniteTimeAction* a = _one->reverse();
    FiniteTimeAction* b = _two->reverse();
    if (!a || !b) return nullptr;
    return createWithTwoActions(a, b);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _one->startWithTarget(target);
    _two->startWithTarget(target);
}

void Spawn::stop() {
    _one->stop();
    _two->stop();
    ActionInterval::stop();
}

// The first member acts first, so if both set the same property outright, the second one's value
// stays.
void Spawn::update(float t) {
    _one->update(t);
    _two->update(t);
}

// ---------------------------------------------------------------- Repeat

Repeat::~Repeat() { CC_SAFE_RELEASE(_inner); }

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    auto* r = new Repeat();
    return autoreleasedIf(r, r->initWithAction(action, times));
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    // An inner length of 2 and 3 times give 6. Zero times give a duration of 0, and update then
    // leaves the inner action alone.
    ActionInterval::initWithDuration(action->getDuration() * times);
    action->retain();
    CC_SAFE_RELEASE(_inner);
    _inner = action;
    _times = times;
    return true;
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Counts completed loops of this run, so it must go back to 0 for the action to be used again.
    _finished = 0;
    _inner->startWithTarget(target);
}

void Repeat::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Turns the overall time into a count of loops and a rest. With 3 times, t = 0.5 gives a progress
// of 1.5: the first loop is completed, the inner action restarted and then updated with 0.5.
// Negative times count as 0, and loops already finished are not undone when an ease moves the time
// back.
void Repeat::update(float t) {
    if (_times == 0) return;
    float progress = std::max(0.0f, t) * static_cast<float>(_times);
    // Clamped before the cast: an ease may hand over a time far beyond the last loop.
    unsigned int reached =
        static_cast<unsigned int>(std::min(static_cast<double>(progress), static_cast<double>(_times)));
    // A float cannot hold every large count exactly, so the product might fall short of _times; at
    // the end all loops must count as reached.
    if (t >= 1.0f) reached = _times;
    // Finish every loop the time has passed, restarting the inner action for the next one.
    while (_finished < reached) {
        // Each loop is driven to exactly 1 even if a long frame skipped over it, so callbacks
        // inside it still run once per loop.
        _inner->update(1.0f);
        _inner->stop();
        ++_finished;
        // Not restarted after the last loop, which leaves the target in its final state.
        if (_finished < _times) _inner->startWithTarget(_target);
    }
    if (_finished < _times) _inner->update(progress - static_cast<float>(_finished));
}

// The elapsed time alone is not enough: the loops must have been completed by update as well.
bool Repeat::isDone() const { return ActionInterval::isDone() && _finished >= _times; }

// ---------------------------------------------------------------- RepeatForever

RepeatForever::~RepeatForever() { CC_SAFE_RELEASE(_inner); }

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    return autoreleasedIf(r, r->initWithAction(action));
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    CC_SAFE_RELEASE(_inner);
    _inner = action;
    // The duration is that of a single round and does not limit how long the action runs.
    ActionInterval::initWithDuration(action->getDuration());
    return true;
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Overrides step rather than update, because an endless action has no overall share of time to
// pass on. The inner action keeps its own clock, and when it is done a new round starts within the
// same frame.
void RepeatForever::step(float dt) {
    _inner->step(dt);
    if (!_inner->isDone()) return;
    // Has to be read before the restart below, while the inner action still holds the time of the
    // finished round. With a length of 2 and 2.3 elapsed it is 0.3.
    float overshoot = _inner->getElapsed() - _inner->getDuration();
    // After a long pause whole rounds are skipped, not replayed: length 2 and 7 elapsed give an
    // overshoot of 5, of which 1 is kept. Callbacks in the skipped rounds do not run.
    if (overshoot > _inner->getDuration()) overshoot = std::fmod(overshoot, _inner->getDuration());
    _inner->startWithTarget(_target);
    _inner->step(0);          // the first step of the new round
    _inner->step(overshoot);  // carries the time the last round overran
}

// ---------------------------------------------------------------- DelayTime

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    return autoreleasedIf(a, a->initWithDuration(d));
}

DelayTime* DelayTime::clone() const { return create(_duration); }
DelayTime* DelayTime::reverse() const { return create(_duration); }

// ---------------------------------------------------------------- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition) {
    auto* a = new MoveBy();
    return autoreleasedIf(a, a->initWithDuration(duration, deltaPosition));
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition) {
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const { return create(_duration, _positionDelta); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_positionDelta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

// Takes over whatever moved the node since the last update by shifting the start point, so several
// moves on one node add up. Example: from 0 with a delta of 100, t = 0.5 writes 50; something else
// moves the node to 60; the start becomes 10, and t = 0.6 writes 70.
void MoveBy::update(float t) {
    if (!_target) return;
    Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + _positionDelta * t;
    _target->setPosition(next);
    // Must be exactly what was written, or the next update would take the difference for an
    // outside move.
    _previousPosition = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    return autoreleasedIf(a, a->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(_duration, _endPosition); }
MoveTo* MoveTo::reverse() const {
    log("MoveTo has no reverse");
    return nullptr;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out on each start, so the same action can be run again from another place. Outside
    // moves during the run still shift the end point, as update is inherited from MoveBy.
    _positionDelta = _endPosition - target->getPosition();
}

// ---------------------------------------------------------------- JumpBy / JumpTo

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpBy();
    return autoreleasedIf(a, a->initWithDuration(duration, position, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    // Zero jumps are allowed and give a straight move, because the arc term in update is then 0.
    if (jumps < 0) return false;
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    // The position within the current jump, from 0 up to 1. At t = 1 it wraps to 0, so the node
    // lands exactly on the end of its path.
    float f = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    // The parabola 4f(1 - f) is 0 at both ends and 1 in the middle, so _height is the peak. With 2
    // jumps and a height of 50, t = 0.25 gives f = 0.5 and an arc of 50, plus a quarter of
    // _delta.y.
    float y = _height * 4 * f * (1 - f) + _delta.y * t;
    float x = _delta.x * t;
    Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    return autoreleasedIf(a, a->initWithDuration(duration, position, height, jumps));
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    if (!JumpBy::initWithDuration(duration, position, height, jumps)) return false;
    _endPosition = position;
    return true;
}

JumpTo* JumpTo::clone() const { return create(_duration, _endPosition, _height, _jumps); }
JumpTo* JumpTo::reverse() const {
    log("JumpTo has no reverse");
    return nullptr;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Until this point _delta holds the absolute goal that the JumpBy init stored. The base start
    // must run first, since it sets _startPosition.
    _delta = _endPosition - _startPosition;
}

// ---------------------------------------------------------------- BezierBy / BezierTo

namespace {
// Gives a at t = 0 and d at t = 1. At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float t, const ccBezierConfig& c) {
    auto* a = new BezierBy();
    return autoreleasedIf(a, a->initWithDuration(t, c));
}

bool BezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    ActionInterval::initWithDuration(t);
    _config = c;
    return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

BezierBy* BezierBy::reverse() const {
    // The same curve walked back from the end point.
    ccBezierConfig r;
    // All points are relative to the start of the curve, so the old end becomes the new origin and
    // the control points swap. With control points (2, 5) and (8, 5) and the end (10, 0), the
    // result is (-2, 5), (-8, 5) and (-10, 0).
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previousPosition = _startPosition = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target) return;
    // The first point is 0 because the curve is an offset from _startPosition, which is added
    // below.
    float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    Vec2 next = _startPosition + Vec2(x, y);
    _target->setPosition(next);
    _previousPosition = next;
}

BezierTo* BezierTo::create(float t, const ccBezierConfig& c) {
    auto* a = new BezierTo();
    return autoreleasedIf(a, a->initWithDuration(t, c));
}

bool BezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    ActionInterval::initWithDuration(t);
    _toConfig = c;
    return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }
BezierTo* BezierTo::reverse() const {
    log("BezierTo has no reverse");
    return nullptr;
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Turns absolute points into offsets in _config, which the inherited update reads. _toConfig
    // stays untouched, so clone and later runs still have the absolute points.
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ---------------------------------------------------------------- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    return autoreleasedIf(a, a->initWithDuration(duration, sx, sy));
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy) {
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endScaleX, _endScaleY); }
ScaleTo* ScaleTo::reverse() const {
    log("ScaleTo has no reverse");
    return nullptr;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    _target->setScaleX(_startScaleX + _deltaX * t);
    _target->setScaleY(_startScaleY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    return autoreleasedIf(a, a->initWithDuration(duration, sx, sy));
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _endScaleX, _endScaleY); }
// Factors are undone by their inverse: growing by 4 is reversed by 0.25.
ScaleBy* ScaleBy::reverse() const { return create(_duration, 1 / _endScaleX, 1 / _endScaleY); }

// The base call reads the current scale and also sets deltas, which are replaced below. A start
// scale of 2 with a factor of 3 gives a delta of 4 and ends at 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Here the "end" values are factors.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
}

// ---------------------------------------------------------------- RotateTo / RotateBy

namespace {
// Into [-180, 180]: the short way round.
float shortTurn(float diff) {
    // fmod keeps the sign, leaving a value between -360 and 360, so one correction in either
    // direction is enough. Exactly 180 or -180 stays as it is.
    diff = std::fmod(diff, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    return diff;
}

// Equal angles go through setRotation as a plain rotation. The exact comparison works because
// equal inputs pass through the same arithmetic on both axes.
void applyRotation(Node* target, float x, float y) {
    if (x == y) target->setRotation(x);
    else {
        target->setRotationSkewX(x);
        target->setRotationSkewY(y);
    }
}
} // namespace

RotateTo* RotateTo::create(float duration, float dstAngle) { return create(duration, dstAngle, dstAngle); }

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY) {
    auto* a = new RotateTo();
    return autoreleasedIf(a, a->initWithDuration(duration, dstAngleX, dstAngleY));
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY) {
    ActionInterval::initWithDuration(duration);
    _dstX = dstAngleX;
    _dstY = dstAngleY;
    return true;
}

RotateTo* RotateTo::clone() const { return create(_duration, _dstX, _dstY); }
RotateTo* RotateTo::reverse() const {
    log("RotateTo has no reverse");
    return nullptr;
}

// Folds the start angle into one turn and then takes the short way. From 350 to 10 the difference
// of -340 becomes 20, so the node turns on to 370, the same direction as 10, instead of going back
// through 340 degrees.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = std::fmod(target->getRotationSkewX(), 360.0f);
    _startY = std::fmod(target->getRotationSkewY(), 360.0f);
    _diffX = shortTurn(_dstX - _startX);
    _diffY = shortTurn(_dstY - _startY);
}

void RotateTo::update(float t) {
    if (!_target) return;
    applyRotation(_target, _startX + _diffX * t, _startY + _diffY * t);
}

RotateBy* RotateBy::create(float duration, float deltaAngle) { return create(duration, deltaAngle, deltaAngle); }

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* a = new RotateBy();
    return autoreleasedIf(a, a->initWithDuration(duration, deltaAngleX, deltaAngleY));
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY) {
    ActionInterval::initWithDuration(duration);
    _deltaX = deltaAngleX;
    _deltaY = deltaAngleY;
    return true;
}

RotateBy* RotateBy::clone() const { return create(_duration, _deltaX, _deltaY); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_deltaX, -_deltaY); }

// Nothing is folded here, so a delta of 720 really makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (!_target) return;
    applyRotation(_target, _startX + _deltaX * t, _startY + _deltaY * t);
}

// ---------------------------------------------------------------- SkewTo / SkewBy

SkewTo* SkewTo::create(float t, float sx, float sy) {
    auto* a = new SkewTo();
    return autoreleasedIf(a, a->initWithDuration(t, sx, sy));
}

bool SkewTo::initWithDuration(float t, float sx, float sy) {
    ActionInterval::initWithDuration(t);
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}

SkewTo* SkewTo::clone() const { return create(_duration, _endSkewX, _endSkewY); }
SkewTo* SkewTo::reverse() const {
    log("SkewTo has no reverse");
    return nullptr;
}

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Skew repeats after 180 degrees, so 190 starts as 10.
    _startSkewX = std::fmod(target->getSkewX(), 180.0f);
    _startSkewY = std::fmod(target->getSkewY(), 180.0f);
    _deltaX = shortTurn(_endSkewX - _startSkewX);
    _deltaY = shortTurn(_endSkewY - _startSkewY);
}

void SkewTo::update(float t) {
    if (!_target) return;
    _target->setSkewX(_startSkewX + _deltaX * t);
    _target->setSkewY(_startSkewY + _deltaY * t);
}

SkewBy* SkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
    auto* a = new SkewBy();
    return autoreleasedIf(a, a->initWithDuration(t, deltaSkewX, deltaSkewY));
}

// Fills the SkewTo fields too, but the run uses _byX and _byY, which clone and reverse also read.
bool SkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
    SkewTo::initWithDuration(t, deltaSkewX, deltaSkewY);
    _byX = deltaSkewX;
    _byY = deltaSkewY;
    return true;
}

SkewBy* SkewBy::clone() const { return create(_duration, _byX, _byY); }
SkewBy* SkewBy::reverse() const { return create(_duration, -_byX, -_byY); }

void SkewBy::startWithTarget(Node* target) {
    // Calls the ActionInterval start and passes over the one in SkewTo, which would shorten the
    // deltas to at most half a turn.
    ActionInterval::startWithTarget(target);
    _startSkewX = target->getSkewX();
    _startSkewY = target->getSkewY();
    _deltaX = _byX;
    _deltaY = _byY;
}

// ---------------------------------------------------------------- fades

FadeTo* FadeTo::create(float duration, GLubyte opacity) {
    auto* a = new FadeTo();
    return autoreleasedIf(a, a->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, GLubyte opacity) {
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }
FadeTo* FadeTo::reverse() const {
    log("FadeTo has no reverse");
    return nullptr;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fades begin at the opacity the node has now. A FadeIn on a half visible node therefore rises
    // from there and not from 0.
    _fromOpacity = target->getOpacity();
}

// Interpolates in float and limits the result before the cast, as a float outside the byte range
// must not be converted directly. From 0 to 200 an eased time of 1.5 would give 300, which becomes
// 255.
void FadeTo::update(float t) {
    if (!_target) return;
    float v = _fromOpacity + (static_cast<float>(_toOpacity) - _fromOpacity) * t;
    v = std::max(0.0f, std::min(255.0f, v));   // eases may overshoot
    _target->setOpacity(static_cast<GLubyte>(v));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    return autoreleasedIf(a, a->initWithDuration(d, 255));
}

FadeIn* FadeIn::clone() const { return create(_duration); }
// Reverses to the fixed opposite end, not to the opacity the node had before.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    return autoreleasedIf(a, a->initWithDuration(d, 0));
}

FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

// ---------------------------------------------------------------- tints

namespace {
// Through int so that out-of-range values wrap as a byte cast does, without undefined behaviour.
// Eases can push a channel far past what an int holds: those saturate to the nearer end instead.
GLubyte wrapByte(float v) {
    // Written as a negated comparison because comparisons with NaN are false, which sends NaN to 0
    // as well.
    if (!(v > -2147483648.0f)) return 0;     // also NaN
    if (!(v < 2147483648.0f)) return 255;
    // Here the value fits an int and the cast keeps its low 8 bits: 300 becomes 44 and -10 becomes
    // 246.
    return static_cast<GLubyte>(platform::numbers::toInt(v));
}
} // namespace

TintTo* TintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    auto* a = new TintTo();
    return autoreleasedIf(a, a->initWithDuration(duration, red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }

bool TintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }
TintTo* TintTo::reverse() const {
    log("TintTo has no reverse");
    return nullptr;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // One channel: from 100 to 200 a time of 0.5 gives 150. Times outside 0 to 1 can leave the
    // byte range, where wrapByte wraps the value, unlike the limit used for fades.
    auto lerp = [t](GLubyte a, GLubyte b) { return wrapByte(a + (static_cast<float>(b) - a) * t); };
    _target->setColor(Color3B(lerp(_from.r, _to.r), lerp(_from.g, _to.g), lerp(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* a = new TintBy();
    return autoreleasedIf(a, a->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue));
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    ActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }
TintBy* TintBy::reverse() const {
    // Negating an int16_t yields an int, so each value is cast back.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The channels are copied out, so the setColor calls in update do not shift the base they are
    // computed from.
    const Color3B& c = target->getColor();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

// Adds a share of the change to the starting color. A sum beyond a byte wraps: 250 with a delta of
// 20 ends at 14.
void TintBy::update(float t) {
    if (!_target) return;
    _target->setColor(Color3B(wrapByte(_fromR + _deltaR * t), wrapByte(_fromG + _deltaG * t),
                              wrapByte(_fromB + _deltaB * t)));
}

// ---------------------------------------------------------------- Blink

Blink* Blink::create(float duration, int blinks) {
    auto* a = new Blink();
    return autoreleasedIf(a, a->initWithDuration(duration, blinks));
}

bool Blink::initWithDuration(float duration, int blinks) {
    // update divides by the count, so zero is refused along with negative values.
    if (blinks <= 0) return false;
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Blink* Blink::clone() const { return create(_duration, _times); }
Blink* Blink::reverse() const { return create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalState = target->isVisible();
}

// Blinking can end on a hidden phase, so the visibility from before the run is put back, whether
// the action finished or was cut short. It happens before the base stop, while _target is still as
// the run left it.
void Blink::stop() {
    if (_target) _target->setVisible(_originalState);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!_target) return;
    // Each blink takes one slice, hidden in its first half and visible in its second. With 2
    // blinks a slice is 0.5: t = 0.1 hides the node and t = 0.3 shows it.
    float slice = 1.0f / static_cast<float>(_times);
    _target->setVisible(std::fmod(t, slice) > slice / 2);
}

} // namespace cocos2d
