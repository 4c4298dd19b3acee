/*
 * Shows one picture, from a file or a sprite frame, in a child sprite. loadTexture() notes the
 * picture's natural size and takes it as the widget's size. Every later change of size, insets or
 * scale-9 mode passes through layoutRenderer(), which decides between stretching the sprite and
 * keeping its natural size. The loading helper is shared with other widgets.
 */
#include "ui/UIImageView.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d::ui {

bool loadSpriteTexture(Sprite* sprite, const std::string& name, Widget::TextureResType type) {
    if (!sprite || name.empty()) return false;
    if (type == Widget::TextureResType::PLIST) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        if (!frame) return false;
        sprite->setSpriteFrame(frame);
        return true;
    }
    // The file is loaded into the cache first, so a missing picture is noticed before the sprite
    // is touched.
    if (!Director::getInstance()->getTextureCache()->addImage(name)) return false;
    sprite->setTexture(name);   // the whole picture, no frame's trim left over
    return true;
}

ImageView* ImageView::create() {
    auto* v = new ImageView();
    return autoreleasedIf(v, v->init());
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* v = new ImageView();
    const bool ok = v->init();
    if (ok) v->loadTexture(imageFileName, texType);
    return autoreleasedIf(v, ok);
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    // Created once, so a repeated init() adds no second sprite. Until then layoutRenderer()
    // returns early, which lets setContentSize() run before the sprite exists.
    if (!_imageRenderer) {
        _imageRenderer = Sprite::create();
        addProtectedChild(_imageRenderer);
    }
    return true;
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (!loadSpriteTexture(_imageRenderer, fileName, texType)) return;
    _textureFile = fileName;
    // A new picture brings its own size; a panel is sized again afterwards.
    _pictureSize = _imageRenderer->getContentSize();
    if (_scale9Enabled) _imageRenderer->setCenterRect(_capInsets);
    // Must follow the update of _pictureSize, because this call lays the sprite out with it. A 200
    // x 80 panel given a 64 x 64 picture becomes 64 x 64.
    setContentSize(_pictureSize);
}

void ImageView::setScale9Enabled(bool enabled) {
    _scale9Enabled = enabled;
    // Switching off passes an empty rectangle but keeps _capInsets, so switching on again restores
    // the same insets.
    _imageRenderer->setCenterRect(enabled ? _capInsets : Rect());
    layoutRenderer();
}

void ImageView::setCapInsets(const Rect& capInsets) {
    // Stored even while scale-9 is off, and applied once it is enabled.
    _capInsets = capInsets;
    if (_scale9Enabled) _imageRenderer->setCenterRect(_capInsets);
    layoutRenderer();
}

void ImageView::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    layoutRenderer();
}

void ImageView::layoutRenderer() {
    if (!_imageRenderer) return;
    // Without scale-9 the picture keeps its own size, centred.
    if (_scale9Enabled) _imageRenderer->setContentSize(_contentSize);
    else _imageRenderer->setContentSize(_pictureSize);
    // For a 200 x 80 widget the centre is (100, 40). A 64 x 64 picture stays that size there, or
    // fills 200 x 80 with scale-9 on.
    _imageRenderer->setPosition(_contentSize.width / 2, _contentSize.height / 2);
}

Node* ImageView::getVirtualRenderer() { return _imageRenderer; }
Size ImageView::getVirtualRendererSize() const { return _imageRenderer->getContentSize(); }

} // namespace cocos2d::ui
