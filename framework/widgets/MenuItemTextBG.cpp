/*
 * Makes a menu item out of a text label with a tinted square sprite stretched behind it. The init
 * step needs the label before the sprite, and setString comes last because it fits the sprite to
 * the label's measured size.
 */
#include "framework/widgets/MenuItemTextBG.h"

#include "2d/LabelTTF.h"
#include "2d/Sprite.h"
#include "framework/loader/ImageLookup.h"

namespace cocos2d {

MenuItemTextBG* MenuItemTextBG::create(const std::string& text, const ccMenuCallback& callback,
                                       const Color3B& textColor, const Color4F& backgroundColor) {
    auto* item = new MenuItemTextBG();
    return autoreleasedIf(item, item->init(text, callback, textColor, backgroundColor));
}

bool MenuItemTextBG::init(const std::string& text, const ccMenuCallback& callback, const Color3B& textColor,
                          const Color4F& backgroundColor) {
    LabelTTF* label = LabelTTF::create(text, "Arial", 16, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    if (!label || !initWithLabel(label, callback)) return false;
    _text = label;
    _text->setColor(textColor);

    IntrusivePtr<Sprite> background = createImageSprite("images/square.png");
    _background = background.get();
    if (_background) {
        _background->setAnchorPoint(Vec2::ZERO);
        // The casts cut off the fraction, so a component of 0.5 gives 127.5 and is stored as 127.
        _background->setColor(Color3B(static_cast<GLubyte>(backgroundColor.r * 255),
                                      static_cast<GLubyte>(backgroundColor.g * 255),
                                      static_cast<GLubyte>(backgroundColor.b * 255)));
        _background->setOpacity(static_cast<GLubyte>(backgroundColor.a * 255));
        addChild(_background, -1);
    }
    // The label already has this text; the call is here for its second half, which can size the
    // background only once _background is set.
    setString(text);
    return true;
}

void MenuItemTextBG::setString(const std::string& text) {
    MenuItemLabel::setString(text);
    if (_background) {
        const Size size = _text->getContentSize();
        // The label's size serves directly as the scale, so a 120 by 20 label gives factors of 120
        // and 20.
        _background->setScale(size.width, size.height);
    }
}

} // namespace cocos2d
