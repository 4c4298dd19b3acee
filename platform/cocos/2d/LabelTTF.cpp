/*
 * Keeps one font name and size and turns them into either a TrueType or a system font of the base
 * label. Creation and both setters go through applyFont(), so the choice is made anew at each
 * change; layout and drawing are the base class's.
 */
#include "2d/LabelTTF.h"

#include <cctype>

#include "2d/FontMetrics.h"

namespace cocos2d {


LabelTTF* LabelTTF::create() {
    auto* l = new LabelTTF();
    return autoreleasedIf(l, l->init());
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = new LabelTTF();
    return autoreleasedIf(l, l->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment));
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    _fontName = fontName;
    _fontSize = fontSize;
    applyFont();
    setDimensions(dimensions.width, dimensions.height);
    setAlignment(hAlignment, vAlignment);
    setString(text);
    return true;
}

void LabelTTF::setFontName(const std::string& fontName) {
    if (fontName == _fontName) return;
    _fontName = fontName;
    applyFont();
}

void LabelTTF::setFontSize(float fontSize) {
    if (fontSize == _fontSize) return;
    _fontSize = fontSize;
    applyFont();
}

// A font file that setTTFConfig() refuses falls through to the system font path under the same
// name.
void LabelTTF::applyFont() {
    // A file name means a TrueType font; anything else a system font.
    if (FontMetrics::isFontFileName(_fontName) && setTTFConfig(TTFConfig(_fontName, _fontSize))) return;
    // Emptied so that a non-empty name equal to the stored one still passes the check in
    // setSystemFontName() and switches the label type.
    _systemFont.clear();
    setSystemFontName(_fontName);
    _systemFontSize = _fontSize;
    markDirty();
}

} // namespace cocos2d
