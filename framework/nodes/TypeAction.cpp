/*
 * Shows a growing prefix of a text, cut at places worked out once in create. Each update turns the
 * elapsed time into a character count, looks up that prefix's byte length and sets the label. When
 * the count reaches the end, update calls stop itself, which puts in the whole text and marks the
 * action finished.
 */
#include "framework/nodes/TypeAction.h"

#include <cmath>

#include "2d/Label.h"
#include "2d/Node.h"
#include "ui/UIText.h"

namespace cocos2d {

std::vector<size_t> utf8PrefixLengths(const std::string& text) {
    // The leading 0 stands for the empty prefix, so the table has one entry more than there are
    // characters: one ASCII letter followed by a two-byte character gives 0, 1, 3.
    std::vector<size_t> lengths{0};
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        size_t length = 1;
        // Bytes outside these three ranges, such as a stray continuation byte, keep the length of
        // 1.
        if (lead >= 0xF0 && lead <= 0xF4) length = 4;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        if (length > 1) {
            // Only a complete sequence counts as one character.
            if (at + length > text.size()) {
                length = 1;
            } else {
                for (size_t i = 1; i < length; ++i) {
                    // Continuation bytes have the bit form 10xxxxxx; another value breaks the
                    // sequence, and the lead byte then stands alone.
                    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) {
                        length = 1;
                        break;
                    }
                }
            }
        }
        at += length;
        lengths.push_back(at);
    }
    return lengths;
}

IntrusivePtr<TypeAction> TypeAction::create(const std::string& text, float delayPerCharacter) {
    IntrusivePtr<TypeAction> action = makeIntrusive<TypeAction>();
    std::vector<size_t> prefixBytes = utf8PrefixLengths(text);
    const float characters = static_cast<float>(prefixBytes.size() - 1);
    if (!action->initWithDuration(characters * delayPerCharacter)) return IntrusivePtr<TypeAction>();
    action->_text = text;
    action->_delay = delayPerCharacter;
    action->_prefixBytes = std::move(prefixBytes);
    return action;
}

bool TypeAction::isDone() const { return _finished || ActionInterval::isDone(); }

void TypeAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Comes after the base call, which sets the target this writes to.
    setTargetText(std::string());
    _finished = false;
}

void TypeAction::stop() {
    // Written before the base stop, which drops the target. A second stop, as when the action
    // manager ends a finished action, therefore finds no target and writes nothing.
    if (getTarget()) setTargetText(_text);
    _finished = true;
    ActionInterval::stop();
}

void TypeAction::update(float) {
    const size_t characters = _prefixBytes.size() - 1;
    // Compared before converting: a zero delay or a long run must not overflow the count.
    const double shown = _delay > 0 ? std::floor(static_cast<double>(getElapsed()) / _delay) : static_cast<double>(characters);
    if (shown < static_cast<double>(characters)) {
        // With a delay of 0.1 and 0.35 elapsed, shown is 3 and the first three characters appear.
        setTargetText(_text.substr(0, _prefixBytes[static_cast<size_t>(shown)]));
    } else {
        stop();
    }
}

TypeAction* TypeAction::clone() const {
    IntrusivePtr<TypeAction> copy = create(_text, _delay);
    if (!copy) return nullptr;
    // Leaves a reference with the autorelease pool, so the clone outlives the local pointer.
    copy->retain();
    copy->autorelease();
    return copy.get();
}

TypeAction* TypeAction::reverse() const { return clone(); }

void TypeAction::setTargetText(const std::string& text) {
    Node* target = getTarget();
    if (!target) return;
    if (auto* widget = dynamic_cast<ui::Text*>(target)) widget->setString(text);
    else if (auto* label = dynamic_cast<LabelProtocol*>(target)) label->setString(text);
}

} // namespace cocos2d
