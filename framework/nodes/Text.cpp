/*
 * Keeps text, font and wrapping width in step while each is changed separately. The setters
 * remember their value and pass it to Label; a TrueType change also sends the current string
 * through setString again, so the stretch is refitted to the new glyphs.
 */
#include "framework/nodes/Text.h"

#include "framework/services/Language.h"

namespace cocos2d {

Text::~Text() = default;

IntrusivePtr<Text> Text::create() { return make<Text>(); }

bool Text::init() { return Label::init(); }

void Text::setString(const std::string& text) {
    Label::setString(Language::shared().string(text));
    applyStretch(this, _stretch);
}

void Text::setScale(float scaleX, float scaleY) {
    Label::setScale(scaleX, scaleY);
    _scale = Vec2(scaleX, scaleY);
    applyTextWidth();
}

void Text::setTextWidth(float width) {
    _textWidth = width;
    applyTextWidth();
}

void Text::applyTextWidth() {
    // A zero scale has no width to wrap at.
    if (_scale.x != 0) setWidth(_textWidth / _scale.x);
}

bool Text::setBMFontFilePath(const std::string& path, const Vec2& imageOffset, float fontSize) {
    const Language& language = Language::shared();
    if (language.isOnlySystemFont()) {
        // Path, offset and fontSize play no part here: the system font is drawn at _fontSize.
        setSystemFontName(language.getSystemFont());
        return false;
    }
    return Label::setBMFontFilePath(path, imageOffset, fontSize);
}

void Text::setSystemFontName(const std::string& name) {
    _systemFontName = name;
    Label::setSystemFontSize(static_cast<float>(_fontSize));
    Label::setSystemFontName(name);
}

void Text::setFontTTF(const std::string& file) {
    _fontTTF = file;
    setTTFConfig(TTFConfig(file, static_cast<float>(_fontSize)));
    setString(getString());
}

void Text::setFontSize(int size) {
    _fontSize = size;
    // Tested first because _systemFontName has a default and so cannot tell which font is in use.
    if (!_fontTTF.empty()) {
        setTTFConfig(TTFConfig(_fontTTF, static_cast<float>(size)));
        setString(getString());
    } else if (!_systemFontName.empty() && getLabelType() != LabelType::BMFONT) {
        // A bitmap-font label keeps its font; any other takes the size in the system font.
        Label::setSystemFontSize(static_cast<float>(size));
        Label::setSystemFontName(_systemFontName);
    }
}

} // namespace cocos2d
