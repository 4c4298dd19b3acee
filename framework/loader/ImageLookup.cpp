/*
 * Turns an image name into a frame, a sprite or a change to an existing sprite, asking the shared
 * ImageManager.
 */
#include "framework/loader/ImageLookup.h"

#include "2d/Sprite.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {

SpriteFrame* findImageFrame(const std::string& name) {
    if (name.empty()) return nullptr;
    return ImageManager::shared().getSpriteFrame(name);
}

IntrusivePtr<Sprite> createImageSprite(const std::string& name) {
    if (name.empty()) return IntrusivePtr<Sprite>();
    return IntrusivePtr<Sprite>(ImageManager::shared().createSprite(name));
}

void setSpriteImage(Sprite* sprite, const std::string& name) {
    if (!sprite) return;
    // An empty name finds no frame either, so it goes on to setTexture as it is.
    if (SpriteFrame* frame = findImageFrame(name)) sprite->setSpriteFrame(frame);
    else sprite->setTexture(name);
}

} // namespace cocos2d
