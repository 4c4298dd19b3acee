#include "framework/nodes/ActionText.h"

#include <cmath>
#include <limits>

#include "2d/Label.h"
#include "2d/Node.h"
#include "framework/loader/ValueText.h"
#include "base/Numbers.h"

namespace cocos2d {
namespace {

// Truncated toward zero; a count past what an int holds shows the nearest end.
int wholeNumber(float value) { return platform::numbers::toInt(value); }

// The engine hands actions around as autoreleased raw pointers.
template <class T>
T* autoreleased(const IntrusivePtr<T>& action) {
    if (!action) return nullptr;
    action->retain();
    action->autorelease();
    return action.get();
}

} // namespace

IntrusivePtr<ActionText> ActionText::create(float duration, float endValue, bool integerMode,
                                            const std::string& prefix, const std::string& suffix) {
    IntrusivePtr<ActionText> action = makeIntrusive<ActionText>();
    if (!action->initWithDuration(duration)) return IntrusivePtr<ActionText>();
    action->_endValue = endValue;
    action->_integerMode = integerMode;
    action->_prefix = prefix;
    action->_suffix = suffix;
    return action;
}

ActionText* ActionText::reverse() const {
    return autoreleased(create(getDuration(), _startValue, _integerMode, _prefix, _suffix));
}

ActionText* ActionText::clone() const {
    return autoreleased(create(getDuration(), _endValue, _integerMode, _prefix, _suffix));
}

void ActionText::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The whole text is read, prefix included: a label that starts with the prefix reads as 0.
    if (auto* label = dynamic_cast<LabelProtocol*>(target)) _startValue = strTo<float>(label->getString());
}

void ActionText::update(float t) {
    auto* label = dynamic_cast<LabelProtocol*>(getTarget());
    if (!label) return;
    const float value = _startValue + (_endValue - _startValue) * t;
    const std::string number = _integerMode ? toStr<int>(wholeNumber(value)) : toStr<float>(value);
    label->setString(_prefix + number + _suffix);
}

} // namespace cocos2d
