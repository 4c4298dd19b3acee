#pragma once
// Images named in descriptions: a frame of the image manager when it has one, else a file.
// Every image name of the loader, the action texts and the animations goes through here, so
// the lookup has one place to change.
#include <string>

#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Sprite;
class SpriteFrame;

// The known frame of that name, or null.
SpriteFrame* findImageFrame(const std::string& name);
// A sprite of the frame, else of the file; empty when neither gives one.
IntrusivePtr<Sprite> createImageSprite(const std::string& name);
// The frame when there is one, else the file as the sprite's texture.
void setSpriteImage(Sprite* sprite, const std::string& name);

} // namespace cocos2d
