#pragma once
// An invisible layer the world map adds so the special offer's clock also runs there; it
// writes the time left into the map's offer ribbon.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SpecialOfferLayer : public LayerExt {
public:
    static IntrusivePtr<SpecialOfferLayer> create();
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
};

} // namespace cocos2d
