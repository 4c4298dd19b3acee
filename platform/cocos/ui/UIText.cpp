/*
 * Wraps a label in a widget and keeps the two the same size. Setters that can change the text's
 * extent pass the value to the label and then call updateSize, which copies the label's size back;
 * colours and effects go to the label alone. The font is either a file or a system font, and _type
 * records which, because the label takes its font size differently in each case. The label exists
 * only after init.
 */
#include "ui/UIText.h"

#include <cctype>

#include "2d/FontMetrics.h"

namespace cocos2d::ui {


Text* Text::create() {
    auto* t = new Text();
    return autoreleasedIf(t, t->init());
}

Text* Text::create(const std::string& textContent, const std::string& fontName, float fontSize) {
    auto* t = new Text();
    return autoreleasedIf(t, t->init(textContent, fontName, fontSize));
}

bool Text::init() {
    if (!Widget::init()) return false;
    // A second init keeps the label already attached.
    if (!_labelRenderer) {
        _labelRenderer = Label::create();
        addProtectedChild(_labelRenderer);
    }
    return true;
}

bool Text::init(const std::string& textContent, const std::string& fontName, float fontSize) {
    if (!init()) return false;
    // Stored first because setFontName reads _fontSize when it configures the label.
    _fontSize = fontSize;
    setFontName(fontName);
    setString(textContent);
    return true;
}

void Text::setString(const std::string& text) {
    // An unchanged string skips both the label update and the resize.
    if (text == _labelRenderer->getString()) return;
    _labelRenderer->setString(text);
    updateSize();
}

const std::string& Text::getString() const { return _labelRenderer->getString(); }

ssize_t Text::getStringLength() const { return _labelRenderer->getStringLength(); }

void Text::setFontSize(float size) {
    _fontSize = size;
    if (_type == Type::TTF) {
        // The current configuration is copied so that only the size changes and the font file and
        // other settings stay.
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontSize = size;
        _labelRenderer->setTTFConfig(config);
    } else {
        _labelRenderer->setSystemFontSize(size);
    }
    updateSize();
}

void Text::setFontName(const std::string& name) {
    _fontName = name;
    // A ".ttf" name is a font file; a file that cannot be used falls back to a system font.
    if (FontMetrics::isFontFileName(name)) {
        TTFConfig config = _labelRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = _fontSize;
        // _type turns to TTF only once the label accepts the file; on refusal control falls
        // through to the system font below.
        if (_labelRenderer->setTTFConfig(config)) {
            _type = Type::TTF;
            updateSize();
            return;
        }
    }
    _labelRenderer->setSystemFontName(name);
    _labelRenderer->setSystemFontSize(_fontSize);
    if (_labelRenderer->getLabelType() != Label::LabelType::STRING_TEXTURE) {
        // Same name and size as before: switch explicitly.
        _labelRenderer->setSystemFontName("");
        _labelRenderer->setSystemFontName(name);
    }
    // Must match the font the label now uses, as setFontSize picks its branch from it.
    _type = Type::SYSTEM;
    updateSize();
}

void Text::setTextColor(const Color4B& color) { _labelRenderer->setTextColor(color); }
const Color4B& Text::getTextColor() const { return _labelRenderer->getTextColor(); }

void Text::setTextAreaSize(const Size& size) {
    // The request is kept apart from the content size, which updateSize takes from what the label
    // reports.
    _textAreaSize = size;
    _labelRenderer->setDimensions(size.width, size.height);
    updateSize();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
    _labelRenderer->setHorizontalAlignment(alignment);
    updateSize();
}

TextHAlignment Text::getTextHorizontalAlignment() const { return _labelRenderer->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
    _labelRenderer->setVerticalAlignment(alignment);
    updateSize();
}

TextVAlignment Text::getTextVerticalAlignment() const { return _labelRenderer->getVerticalAlignment(); }

void Text::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    _labelRenderer->enableShadow(shadowColor, offset, blurRadius);
}

void Text::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _labelRenderer->enableOutline(outlineColor, outlineSize);
}

void Text::enableGlow(const Color4B& glowColor) { _labelRenderer->enableGlow(glowColor); }
void Text::disableEffect() { _labelRenderer->disableEffect(); }
void Text::disableEffect(LabelEffect effect) { _labelRenderer->disableEffect(effect); }

Size Text::getVirtualRendererSize() const { return _labelRenderer->getContentSize(); }

void Text::updateSize() {
    Size size = _labelRenderer->getContentSize();
    setContentSize(size);
    // Puts the label at the widget's centre: a label of 80 x 20 goes to (40, 10).
    _labelRenderer->setPosition(size.width / 2, size.height / 2);
}

} // namespace cocos2d::ui
