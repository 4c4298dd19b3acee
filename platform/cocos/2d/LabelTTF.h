/*
 * A label with a single font name and size, whose kind of font follows from the name. The two
 * fields hold what the caller asked for, and applyFont() carries them over to the base class's
 * font fields.
 */
#pragma once
#include <string>

#include "2d/Label.h"

namespace cocos2d {

// The older label class: a TrueType file when the name is a file, a system font otherwise.
class LabelTTF : public Label {
public:
    static LabelTTF* create();
    // Centres by default, whereas initWithString() defaults to LEFT; the value given here is
    // passed on to it.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);

    void setFontName(const std::string& fontName);
    const std::string& getFontName() const { return _fontName; }
    void setFontSize(float fontSize);
    float getFontSize() const { return _fontSize; }

protected:
    LabelTTF() = default;

private:
    void applyFont();
    // Compared by setFontName(), so a repeated name does not apply the font again.
    std::string _fontName;
    float _fontSize = 12;
};

} // namespace cocos2d
