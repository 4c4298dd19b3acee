#pragma once
// The scene under every screen: one main layer, and panels, dialogs and overlays pushed above
// it. For now a push puts the layer on top and remembers whether it was asked to be exclusive;
// the levels with their shadow and pausing come with the full scene.
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SmartScene : public Scene {
public:
    SmartScene() = default;
    static IntrusivePtr<SmartScene> create();
    static IntrusivePtr<SmartScene> create(const IntrusivePtr<Layer>& mainLayer);

    using Scene::init;
    bool init(const IntrusivePtr<Layer>& mainLayer);

    void setMainLayer(Layer* layer);
    Layer* getMainLayer() const { return _mainLayer; }

    // Above the current top layer (its z plus 2) unless the layer keeps its own z. A null layer
    // is ignored.
    void pushLayer(Layer* layer, bool exclusive, bool keepOwnZ = false);

    // Called after each push.
    virtual void onLayerPushed(IntrusivePtr<Layer> layer);

private:
    struct Pushed {
        IntrusivePtr<Layer> layer;
        bool exclusive = false;
    };
    int topZ() const;

    IntrusivePtr<Layer> _mainLayer;
    std::vector<Pushed> _pushed;
};

} // namespace cocos2d
