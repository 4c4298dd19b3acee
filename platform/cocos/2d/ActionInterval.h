/*
 * Declares actions that run over a duration, in two groups: containers that hold other actions and
 * decide when those run, and tweens that carry a node property from a start value to an end value.
 * A run goes through startWithTarget, which binds the node and is where a tween can note its start
 * value, then update(t), with t the share of the duration passed and 1 at the end, then stop.
 * Where a relative and an absolute form are related by inheritance, the derived one keeps the
 * inherited update and differs in startWithTarget. Start values belong to one run, so an instance
 * serves one node at a time.
 */
#pragma once
// Interval actions: composition (Sequence, Spawn, Repeat, RepeatForever, DelayTime) and the
// node-property tweens. They share one header as the families of a single API.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "2d/Action.h"
#include "base/ArgList.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Geometry.h"

namespace cocos2d {

class Node;

// Left-nested pairs: (((a1, a2), a3), a4). An instant member runs when the time reaches it; a
// member that is skipped over is still finished (update(1), stop) before the next one starts.
class Sequence : public ActionInterval {
public:
    // The extra arguments may have different action types, so listItem turns them into
    // FiniteTimeAction* to fit one braced list. A nullptr argument ends the list: create(a, b,
    // nullptr) gives the same sequence as create(a, b).
    template <typename... Ts>
    static Sequence* create(FiniteTimeAction* first, Ts... rest) {
        return createFromList({first, detail::listItem<FiniteTimeAction>(rest)...});
    }
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // One call may have to serve both members. With members of 1 s and 3 s the boundary lies at 1
    // / 4 = 0.25, so a step from t = 0.2 to t = 0.5 must finish the first member and start the
    // second.
    void update(float t) override;

protected:
    // With the constructor and destructor protected, outside code can neither place a Sequence on
    // the stack nor delete it. It comes from a create function and goes by reference counting.
    Sequence() = default;
    ~Sequence() override;
    // The list stops at the first nullptr; an empty list gives nullptr.
    static Sequence* createFromList(std::initializer_list<FiniteTimeAction*> list);
    // A plain std::vector does not retain its elements as Vector does, so something else must keep
    // the actions alive during the call.
    static Sequence* createFromVector(const std::vector<FiniteTimeAction*>& actions);

    FiniteTimeAction* _actions[2] = {nullptr, nullptr};
    float _split = 0;
    // Starts at -1, which matches neither index of _actions (0 or 1), so a fresh run cannot be
    // mistaken for one already inside a member.
    int _last = -1;
};

// Runs its members together; the shorter one is padded with a delay to the longer's duration.
class Spawn : public ActionInterval {
public:
    template <typename... Ts>
    static Spawn* create(FiniteTimeAction* first, Ts... rest) {
        return createFromList({first, detail::listItem<FiniteTimeAction>(rest)...});
    }
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    // With members of 1 s and 3 s, the first gets a 2 s delay behind it and the pair lasts 3 s.
    // Equal durations are what let a single t drive both members.
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    bool initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn() = default;
    ~Spawn() override;
    static Spawn* createFromList(std::initializer_list<FiniteTimeAction*> list);
    static Spawn* createFromVector(const std::vector<FiniteTimeAction*>& actions);

    FiniteTimeAction* _one = nullptr;
    FiniteTimeAction* _two = nullptr;
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    // Accepts any FiniteTimeAction, so the inner action may be an instant one; RepeatForever is
    // stricter and wants an ActionInterval.
    bool initWithAction(FiniteTimeAction* action, unsigned int times);
    FiniteTimeAction* getInnerAction() const { return _inner; }
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

protected:
    Repeat() = default;
    ~Repeat() override;
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    // Belongs to the current run, not to the configuration, so it has to go back to 0 when the
    // action is started again.
    unsigned int _finished = 0;   // loops completed since start
};

// Never done. When the inner action ends it restarts and is stepped by the overshoot.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool initWithAction(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _inner; }
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // The looping hangs on step, and update is not overridden here, so this action has to be run
    // by itself and not as a member of a Sequence, which drives its members through update.
    // Passing on the overshoot keeps the rhythm exact: if a 1 s inner action has reached 1.02 s,
    // the new loop begins 0.02 s in and no time is lost.
    void step(float dt) override;
    // No elapsed time ends this action; it runs until something outside stops it.
    bool isDone() const override { return false; }

protected:
    RepeatForever() = default;
    ~RepeatForever() override;
    ActionInterval* _inner = nullptr;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    // Leaves the target alone. The effect of a delay is its duration, which a surrounding Sequence
    // or Spawn counts like that of another member.
    void update(float) override {}

protected:
    DelayTime() = default;
};

// Moves stack: changes made to the position by others since the last step are carried into the
// start, so parallel moves add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& deltaPosition);
    bool initWithDuration(float duration, const Vec2& deltaPosition);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    Vec2 _positionDelta;
    Vec2 _startPosition;
    // The position this action wrote last. Whatever the node has moved beyond it came from
    // elsewhere and is added to _startPosition. Example in one axis: start 100, delta 50, so t =
    // 0.5 writes 125; if another action then shifts the node to 135, the start becomes 110 and the
    // move ends at 160 instead of 150.
    Vec2 _previousPosition;
};

// MoveBy::update runs for this class too, so the absolute goal has to be expressed as a delta in
// startWithTarget, the first moment the node's position is known. From x = 30 to x = 100 that
// delta is 70.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    // Has the same signature as MoveBy's version and a different meaning for the vector: a goal
    // here, an offset there. Which one runs depends on the class it is called through.
    bool initWithDuration(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    MoveTo() = default;
    // Kept beside the inherited _positionDelta, because the delta depends on where a run starts
    // while the goal does not.
    Vec2 _endPosition;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    Vec2 _delta;
    float _height = 0;
    int _jumps = 0;
    Vec2 _startPosition;
    // Paired with _startPosition as in MoveBy. JumpBy does not derive from MoveBy, so it needs its
    // own copy of both.
    Vec2 _previousPosition;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool initWithDuration(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    JumpTo() = default;
    // The goal as given. The inherited _delta depends on the node's position at the start of a run
    // and cannot stand in for it.
    Vec2 _endPosition;
};

// Serves both Bezier actions: BezierBy takes the points as offsets from the start position,
// BezierTo as absolute positions. The end point comes first, so a braced initializer is read as
// end, first control point, second control point.
struct ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy() = default;
    ccBezierConfig _config;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float t, const ccBezierConfig& c);
    bool initWithDuration(float t, const ccBezierConfig& c);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    BezierTo() = default;
    // Kept apart from the inherited _config, which holds offsets. From a start at (100, 0), an
    // absolute end of (300, 0) is an offset of (200, 0), and another start gives another offset.
    ccBezierConfig _toConfig;   // absolute points
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    bool initWithDuration(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    float _startScaleX = 1, _startScaleY = 1;
    float _endScaleX = 1, _endScaleY = 1;
    float _deltaX = 0, _deltaY = 0;
};

// Has neither an init nor an update of its own, so the factors go in through ScaleTo's init and
// startWithTarget is where the relative meaning can be applied.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float dstAngle);
    static RotateTo* create(float duration, float dstAngleX, float dstAngleY);
    bool initWithDuration(float duration, float dstAngleX, float dstAngleY);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;
    float _dstX = 0, _dstY = 0;
    float _startX = 0, _startY = 0;
    // Worked out per run, unlike _dstX and _dstY, which stay as requested.
    float _diffX = 0, _diffY = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaAngle);
    static RotateBy* create(float duration, float deltaAngleX, float deltaAngleY);
    bool initWithDuration(float duration, float deltaAngleX, float deltaAngleY);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    // The change is given up front, so unlike RotateTo this class needs no separate difference,
    // just the starting angles.
    float _deltaX = 0, _deltaY = 0;
    float _startX = 0, _startY = 0;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float t, float sx, float sy);
    bool initWithDuration(float t, float sx, float sy);
    SkewTo* clone() const override;
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    SkewTo() = default;
    float _endSkewX = 0, _endSkewY = 0;
    float _startSkewX = 0, _startSkewY = 0;
    float _deltaX = 0, _deltaY = 0;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float t, float deltaSkewX, float deltaSkewY);
    bool initWithDuration(float t, float deltaSkewX, float deltaSkewY);
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    SkewBy() = default;
    // The requested change, held apart from the inherited end and delta fields so that these can
    // be set from the node's skew at start without losing the request.
    float _byX = 0, _byY = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, GLubyte opacity);
    bool initWithDuration(float duration, GLubyte opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;
    GLubyte _toOpacity = 0;
    // Both ends are kept instead of a difference, which would not fit the type: 0 - 255 stored in
    // a GLubyte wraps to 1.
    GLubyte _fromOpacity = 0;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
    // Returns the common base because FadeIn and FadeOut are siblings: an override may narrow the
    // return type to a derived class, but a FadeOut* is not a FadeIn*.
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, GLubyte red, GLubyte green, GLubyte blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue);
    TintTo* clone() const override;
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;
    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintBy() = default;
    // Signed 16-bit values hold a full channel change in either direction. Going from 200 to 50 is
    // -150, which fits neither GLubyte nor int8_t.
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Blink() = default;
    int _times = 0;
    // The node's visibility from before the run, for stop to put back; a blink cut short could
    // otherwise leave the node hidden.
    bool _originalState = true;
};

} // namespace cocos2d
