/*
 * Draws a button by keeping three sprites and a title label as children and making one sprite
 * visible at a time. Loading a picture records whether it worked, and shownState() combines those
 * flags with the widget's bright and highlight state. Every load and press change ends in
 * updateShown(), which applies the answer. The normal picture sets the content size, and with it
 * the centre on which the sprites and title are placed.
 */
#include "ui/UIButton.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "ui/UIImageView.h"

namespace cocos2d::ui {

Button* Button::create() {
    auto* b = new Button();
    return autoreleasedIf(b, b->init());
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* b = new Button();
    const bool ok = b->init();
    if (ok) b->loadTextures(normalImage, selectedImage, disableImage, texType);
    return autoreleasedIf(b, ok);
}

bool Button::init() {
    // A repeated init() keeps the existing children instead of adding a second set.
    if (_buttonNormalRenderer) return Widget::init();
    _buttonNormalRenderer = Sprite::create();
    _buttonClickedRenderer = Sprite::create();
    _buttonDisabledRenderer = Sprite::create();
    _titleRenderer = Label::create();
    addProtectedChild(_buttonNormalRenderer);
    addProtectedChild(_buttonClickedRenderer);
    addProtectedChild(_buttonDisabledRenderer);
    addProtectedChild(_titleRenderer);
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    // No picture is loaded yet, so this leaves the normal sprite visible and hides the other two.
    updateShown();
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    // A failed load or an empty name keeps the previous picture and size.
    if (!loadSpriteTexture(_buttonNormalRenderer, normal, texType)) return;
    Size size = _buttonNormalRenderer->getContentSize();
    setContentSize(size);
    Vec2 centre(size.width / 2, size.height / 2);
    // All three sprites are centred on the normal picture's size, whatever their own: for 100 x 40
    // they sit at (50, 20).
    _buttonNormalRenderer->setPosition(centre);
    _buttonClickedRenderer->setPosition(centre);
    _buttonDisabledRenderer->setPosition(centre);
    updateTitlePosition();
    updateShown();
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    // The flag follows the latest attempt, so an empty name or a failed load makes a press fall
    // back to the normal picture even if a pressed one was loaded before.
    _pressedTextureLoaded = loadSpriteTexture(_buttonClickedRenderer, selected, texType);
    updateShown();
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    _disabledTextureLoaded = loadSpriteTexture(_buttonDisabledRenderer, disabled, texType);
    updateShown();
}

// Disabled wins over pressed, and each needs its own picture. A button that is not bright and has
// no disabled picture shows the normal one, even while highlighted.
int Button::shownState() const {
    if (!_bright && _disabledTextureLoaded) return 2;
    if (_highlight && _bright && _pressedTextureLoaded) return 1;
    return 0;
}

void Button::updateShown() {
    if (!_buttonNormalRenderer) return;
    int state = shownState();
    _buttonNormalRenderer->setVisible(state == 0);
    _buttonClickedRenderer->setVisible(state == 1);
    _buttonDisabledRenderer->setVisible(state == 2);
}

void Button::onPressStateChangedToNormal() {
    updateShown();
    // Undoes the zoom a press may have applied.
    if (_buttonNormalRenderer) _buttonNormalRenderer->setScale(1.0f);
}

// With the default zoom of 0.1 the normal sprite grows to 1.1. Only that sprite is scaled, so the
// title keeps its size.
void Button::onPressStateChangedToPressed() {
    updateShown();
    // Without a pressed picture the normal one zooms to show the press.
    if (_buttonNormalRenderer && !_pressedTextureLoaded && _pressedActionEnabled)
        _buttonNormalRenderer->setScale(1.0f + _zoomScale);
}

void Button::onPressStateChangedToDisabled() { updateShown(); }

void Button::setTitleText(const std::string& text) {
    _titleRenderer->setString(text);
    updateTitlePosition();
}

const std::string& Button::getTitleText() const { return _titleRenderer->getString(); }

// Only a name ending in exactly ".ttf", in lower case, is tried as a font file. If that load
// fails, or for any other name, the text goes to the system font of that name at the current size.
void Button::setTitleFontName(const std::string& fontName) {
    _titleFontName = fontName;
    size_t dot = fontName.find_last_of('.');
    if (dot != std::string::npos && fontName.substr(dot) == ".ttf" &&
        _titleRenderer->setTTFConfig(TTFConfig(fontName, _titleFontSize))) {
        updateTitlePosition();
        return;
    }
    _titleRenderer->setSystemFontName(fontName);
    _titleRenderer->setSystemFontSize(_titleFontSize);
    updateTitlePosition();
}

void Button::setTitleFontSize(float size) {
    _titleFontSize = size;
    if (_titleRenderer->getLabelType() == Label::LabelType::TTF) {
        // The current configuration is copied and only its size changed, so the font file and
        // other settings survive.
        TTFConfig config = _titleRenderer->getTTFConfig();
        config.fontSize = size;
        _titleRenderer->setTTFConfig(config);
    } else {
        _titleRenderer->setSystemFontSize(size);
    }
    updateTitlePosition();
}

void Button::setTitleColor(const Color3B& color) { _titleRenderer->setTextColor(Color4B(color)); }

Color3B Button::getTitleColor() const { return Color3B(_titleRenderer->getTextColor()); }

void Button::updateTitlePosition() { _titleRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2); }

Node* Button::getVirtualRenderer() {
    switch (shownState()) {
    case 1: return _buttonClickedRenderer;
    case 2: return _buttonDisabledRenderer;
    default: return _buttonNormalRenderer;
    }
}

// Reports the normal picture's size even while another one shows, so the size does not jump during
// a press.
Size Button::getVirtualRendererSize() const { return _buttonNormalRenderer->getContentSize(); }

} // namespace cocos2d::ui
