#pragma once
// Counts a number on a label over its duration: prefix + number + suffix every frame. The count
// starts from the number the label shows when the action starts.
#include <string>

#include "2d/ActionInterval.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class ActionText : public ActionInterval {
public:
    // Empty when the duration is refused.
    static IntrusivePtr<ActionText> create(float duration, float endValue, bool integerMode,
                                           const std::string& prefix = std::string(),
                                           const std::string& suffix = std::string());

    ActionText() = default;
    ~ActionText() override = default;

    // Counts back from wherever the label then stands to where this one began.
    ActionText* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ActionText* clone() const override;

    float getStartValue() const { return _startValue; }
    float getEndValue() const { return _endValue; }

private:
    bool _integerMode = true;
    float _startValue = 0;   // read from the label at start; 0 before the first start
    float _endValue = 0;
    std::string _prefix;
    std::string _suffix;
};

} // namespace cocos2d
