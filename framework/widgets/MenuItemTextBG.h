#pragma once
// A plain text button on a coloured background, for the developer menus.
#include <string>

#include "2d/MenuItem.h"

namespace cocos2d {

class LabelTTF;
class Sprite;

class MenuItemTextBG : public MenuItemLabel {
public:
    // Colour components of the background run from 0 to 1. Null when the label cannot be made.
    static MenuItemTextBG* create(const std::string& text, const ccMenuCallback& callback, const Color3B& textColor,
                                  const Color4F& backgroundColor);

    virtual LabelTTF* getLabel() const { return _text; }
    virtual Sprite* getBackground() const { return _background; }
    // The background stretches over the new text.
    void setString(const std::string& text);

protected:
    MenuItemTextBG() = default;
    bool init(const std::string& text, const ccMenuCallback& callback, const Color3B& textColor,
              const Color4F& backgroundColor);

private:
    LabelTTF* _text = nullptr;
    Sprite* _background = nullptr;
};

} // namespace cocos2d
