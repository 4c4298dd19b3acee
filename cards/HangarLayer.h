#pragma once
// The robot hangar screen ("ini/hangar/layer.xml"), the main layer of a scene of its own. Its
// parts deck and robot view come with the hangar itself.
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class HangarLayer : public LayerExt {
public:
    HangarLayer() = default;
    ~HangarLayer() override;
    static IntrusivePtr<HangarLayer> create();
    bool init() override;
    // The close button and the back key: back to the scene it was opened from.
    void disappearance() override;
};

} // namespace cocos2d
