#pragma once
// The title screen. For now it is an empty layer over the whole visible area; the screen's own
// content and menus come with the title screen itself.
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/NodeCsb.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Scene;

class TitleLayer : public LayerExt, public NodeCsb {
public:
    TitleLayer() = default;
    static IntrusivePtr<TitleLayer> create();

    // The scene the program starts with: a smart scene named "TitleScene" whose main layer is a
    // title layer sized to the visible area.
    static IntrusivePtr<Scene> scene();
};

} // namespace cocos2d
