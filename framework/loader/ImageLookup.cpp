#include "framework/loader/ImageLookup.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"

namespace cocos2d {

SpriteFrame* findImageFrame(const std::string& name) {
    if (name.empty()) return nullptr;
    return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

IntrusivePtr<Sprite> createImageSprite(const std::string& name) {
    if (SpriteFrame* frame = findImageFrame(name)) return IntrusivePtr<Sprite>(Sprite::createWithSpriteFrame(frame));
    return IntrusivePtr<Sprite>(Sprite::create(name));
}

void setSpriteImage(Sprite* sprite, const std::string& name) {
    if (!sprite) return;
    if (SpriteFrame* frame = findImageFrame(name)) sprite->setSpriteFrame(frame);
    else sprite->setTexture(name);
}

} // namespace cocos2d
