#pragma once
#include <string>

#include "ui/UIWidget.h"

namespace cocos2d {
class Sprite;
}

namespace cocos2d::ui {

// A picture widget: a file or a sprite frame; its content size is the picture's.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& imageFileName, TextureResType texType = TextureResType::LOCAL);
    bool init() override;

    void loadTexture(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    // Scale-9: the picture is drawn as a panel of the widget's content size, its corners (outside
    // the cap insets, points of the picture from its top-left) unscaled.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    void setContentSize(const Size& size) override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override { return "<ImageView>"; }

protected:
    ImageView() = default;
    Sprite* _imageRenderer = nullptr;
    std::string _textureFile;
    bool _scale9Enabled = false;
    Rect _capInsets;
    Size _pictureSize;

private:
    void layoutRenderer();
};

// Loads a file or a frame name into a sprite; false (and the sprite unchanged) when it fails.
bool loadSpriteTexture(Sprite* sprite, const std::string& name, Widget::TextureResType type);

} // namespace cocos2d::ui
