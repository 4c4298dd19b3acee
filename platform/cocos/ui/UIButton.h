/*
 * Declares a button widget whose look follows from two things: which pictures loaded successfully
 * and the press state kept by Widget. The public loaders and title setters change the child
 * renderers, and the protected press callbacks refresh which of them is visible. Use create(),
 * since the renderers exist only after init().
 */
#pragma once
#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
class Label;
class Sprite;
}

namespace cocos2d::ui {

// A button with normal, pressed and disabled pictures and a title; the content size is the
// normal picture's.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normalImage, const std::string& selectedImage = "",
                          const std::string& disableImage = "", TextureResType texType = TextureResType::LOCAL);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled = "",
                      TextureResType texType = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& normal, TextureResType texType = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& selected, TextureResType texType = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& disabled, TextureResType texType = TextureResType::LOCAL);

    // The title functions use the label without a null check, so they need a button that has been
    // through init().
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& fontName);
    const std::string& getTitleFontName() const { return _titleFontName; }
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return _titleFontSize; }
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    Label* getTitleRenderer() const { return _titleRenderer; }
    // Takes effect only while no pressed picture is loaded; otherwise the picture itself shows the
    // press.
    void setPressedActionEnabled(bool enabled) { _pressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return _pressedActionEnabled; }
    void setZoomScale(float scale) { _zoomScale = scale; }
    float getZoomScale() const { return _zoomScale; }

    // Which picture shows now: 0 normal, 1 pressed, 2 disabled.
    int shownState() const;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override { return "<Button>"; }

protected:
    // Protected so that outside code goes through create(), which also runs init().
    Button() = default;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void updateShown();
    void updateTitlePosition();

    // Null until init() creates them and adds them as protected children; the button itself does
    // not release them.
    Sprite* _buttonNormalRenderer = nullptr;
    Sprite* _buttonClickedRenderer = nullptr;
    Sprite* _buttonDisabledRenderer = nullptr;
    Label* _titleRenderer = nullptr;
    // Whether the last load of each picture succeeded. There is no such flag for the normal
    // picture, because it is the fallback.
    bool _pressedTextureLoaded = false;
    bool _disabledTextureLoaded = false;
    bool _pressedActionEnabled = false;
    // Added to a scale of 1 on a press, so 0.1 means ten per cent larger.
    float _zoomScale = 0.1f;
    std::string _titleFontName;
    // Kept here as well as in the label, so that a later change of font name applies the same
    // size.
    float _titleFontSize = 14;
};

} // namespace cocos2d::ui
