/*
 * Two timed actions on a ProgressTimer's percentage, siblings that share no state, one starting
 * from the node's current value and the other from a given one.
 */
#pragma once
#include "2d/Action.h"

namespace cocos2d {

// Runs a ProgressTimer's percentage from its current value to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool initWithDuration(float duration, float percent);
    ProgressTo* clone() const override;
    ProgressTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    ProgressTo() = default;
    float _to = 0;
    // Overwritten by startWithTarget on each run.
    float _from = 0;
};

// Does not override startWithTarget, so _from stays as configured and a second run begins there
// again, wherever the node stands.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool initWithDuration(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void update(float time) override;

protected:
    ProgressFromTo() = default;
    float _to = 0;
    float _from = 0;
};

} // namespace cocos2d
