/*
 * Fills a layer from its XML description during init() and closes it by popping the running scene,
 * so the scene underneath returns.
 */
#include "cards/HangarLayer.h"

#include "base/Director.h"

namespace cocos2d {

HangarLayer::~HangarLayer() = default;

IntrusivePtr<HangarLayer> HangarLayer::create() { return make<HangarLayer>(); }

bool HangarLayer::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    NodeExt::load("ini/hangar/layer.xml");
    return true;
}

void HangarLayer::disappearance() { Director::getInstance()->popScene(); }

} // namespace cocos2d
