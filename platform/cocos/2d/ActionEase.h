/*
 * Puts a curve between the time an interval action receives and the time its inner action gets.
 * ActionEase holds that inner action, and the curve classes override update to bend the time on
 * the way through. Two macros declare the classes that differ only in their curve, one kind with a
 * rate and one without. Constructors are protected, so other code obtains objects from the static
 * create methods.
 */
#pragma once
// Easing wrappers: they forward start, stop and duration to the inner action and drive it with
// the eased time, which back and bounce curves may take outside [0, 1].
#include "2d/Action.h"

namespace cocos2d {

// Being an ActionInterval itself, an ease can sit in a Sequence or be the inner action of another
// ease.
class ActionEase : public ActionInterval {
public:
    // Has to succeed before the ease is started, as _inner is null until then.
    bool initWithAction(ActionInterval* action);
    virtual ActionInterval* getInnerAction() { return _inner; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

protected:
    ActionEase() = default;
    ~ActionEase() override;
    ActionInterval* _inner = nullptr;
};

class EaseRateAction : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float rate);
    // Stored as given, with no range check.
    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

protected:
    EaseRateAction() = default;
    float _rate = 1;
};

// Name becomes the class, its constructor and the result of create and clone. reverse returns the
// wider ActionEase*, which lets the mirror of a curve be another class.
#define CC_DECLARE_EASE_RATE(Name)                                  \
    class Name : public EaseRateAction {                            \
    public:                                                         \
        static Name* create(ActionInterval* action, float rate);    \
        void update(float time) override;                           \
        Name* clone() const override;                               \
        ActionEase* reverse() const override;                       \
                                                                    \
    protected:                                                      \
        Name() = default;                                           \
    };

#define CC_DECLARE_EASE(Name)                                       \
    class Name : public ActionEase {                                \
    public:                                                         \
        static Name* create(ActionInterval* action);                \
        void update(float time) override;                           \
        Name* clone() const override;                               \
        ActionEase* reverse() const override;                       \
                                                                    \
    protected:                                                      \
        Name() = default;                                           \
    };

// A new curve needs a line here, before the #undefs, and definitions of create, update, clone and
// reverse.
CC_DECLARE_EASE_RATE(EaseIn)
CC_DECLARE_EASE_RATE(EaseOut)
CC_DECLARE_EASE_RATE(EaseInOut)
CC_DECLARE_EASE(EaseSineIn)
CC_DECLARE_EASE(EaseSineOut)
CC_DECLARE_EASE(EaseSineInOut)
CC_DECLARE_EASE(EaseBackIn)
CC_DECLARE_EASE(EaseBackOut)
CC_DECLARE_EASE(EaseBackInOut)
CC_DECLARE_EASE(EaseBounceIn)
CC_DECLARE_EASE(EaseBounceOut)
CC_DECLARE_EASE(EaseBounceInOut)

#undef CC_DECLARE_EASE_RATE
#undef CC_DECLARE_EASE

// A cubic Bezier on the time: (1-t)^3 p0 + 3t(1-t)^2 p1 + 3t^2(1-t) p2 + t^3 p3.
class EaseBezierAction : public ActionEase {
public:
    // Takes no curve values: set them with setBezierParamer afterwards.
    static EaseBezierAction* create(ActionInterval* action);
    // The engine's spelling.
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);
    void update(float time) override;
    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;

protected:
    EaseBezierAction() = default;
    // All zeros give 0 at every time. With 0, 0, 1, 1 the time 0.5 gives 0.375 + 0.125 = 0.5.
    float _p0 = 0, _p1 = 0, _p2 = 0, _p3 = 0;
};

// The curves, for reuse and tests.
namespace tweenfunc {
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
// The time comes last here, but first in the functions above.
float bezieratFunction(float a, float b, float c, float d, float t);
} // namespace tweenfunc

} // namespace cocos2d
