#pragma once
// A sprite that can be described in XML ("spriteext").
#include "2d/Sprite.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SpriteExt : public Sprite, public NodeExt {
public:
    SpriteExt() = default;
    static IntrusivePtr<SpriteExt> create();
    bool init() override;
};

} // namespace cocos2d
