/*
 * Declares an indicator whose health fraction drives a ProgressTimer's percentage and whose armour
 * setters do nothing; the timer pointer is null until init has run.
 */
#pragma once
// A picture-based health bar without an armour row.
#include "battle/units/IndicatorNode.h"

namespace cocos2d {

class ProgressTimer;

class ProgressIndicatorNode : public IndicatorNode {
public:
    static IntrusivePtr<ProgressIndicatorNode> create();
    bool init() override;

    void setHealthFraction(float value) override;
    void setArmorFraction(float value) override;
    void setArmorVisible(bool visible) override;

    ProgressTimer* getProgress() const { return _progress; }

private:
    ProgressTimer* _progress = nullptr;
};

} // namespace cocos2d
