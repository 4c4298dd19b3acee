#pragma once
// Types a text into a label: it starts empty and shows one more character each time the delay
// has passed. Characters are UTF-8 code points, so the label never shows half of one. Stopping
// early shows the whole text.
#include <string>
#include <vector>

#include "2d/ActionInterval.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class TypeAction : public ActionInterval {
public:
    // Lasts one delay per character. Empty when the duration is refused.
    static IntrusivePtr<TypeAction> create(const std::string& text, float delayPerCharacter);

    TypeAction() = default;
    ~TypeAction() override = default;

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    TypeAction* clone() const override;
    // Typing has no way back: the reverse types the text again.
    TypeAction* reverse() const override;

    const std::string& getText() const { return _text; }

private:
    void setTargetText(const std::string& text);

    float _delay = 0;
    bool _finished = false;
    std::string _text;
    // Byte length of the first i characters, i from 0 to the character count.
    std::vector<size_t> _prefixBytes;
};

// Byte lengths of the first 0, 1, 2... characters of a UTF-8 text. A byte that starts no valid
// sequence counts as a character of its own.
std::vector<size_t> utf8PrefixLengths(const std::string& text);

} // namespace cocos2d
