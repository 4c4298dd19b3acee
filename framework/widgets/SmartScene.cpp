#include "framework/widgets/SmartScene.h"

#include <algorithm>

namespace cocos2d {

IntrusivePtr<SmartScene> SmartScene::create() { return make<SmartScene>(); }

IntrusivePtr<SmartScene> SmartScene::create(const IntrusivePtr<Layer>& mainLayer) {
    IntrusivePtr<SmartScene> scene = makeIntrusive<SmartScene>();
    if (!scene->init(mainLayer)) scene.reset();
    return scene;
}

bool SmartScene::init(const IntrusivePtr<Layer>& mainLayer) {
    Scene::init();
    setMainLayer(mainLayer);
    return true;
}

void SmartScene::setMainLayer(Layer* layer) {
    if (layer == _mainLayer.get()) return;
    if (_mainLayer) removeChild(_mainLayer, true);
    _mainLayer = layer;
    if (_mainLayer) addChild(_mainLayer, 0);
}

int SmartScene::topZ() const {
    for (auto it = _pushed.rbegin(); it != _pushed.rend(); ++it) {
        if (it->layer->getParent() == this) return it->layer->getLocalZOrder();
    }
    return _mainLayer ? _mainLayer->getLocalZOrder() : 0;
}

void SmartScene::pushLayer(Layer* layer, bool exclusive, bool keepOwnZ) {
    if (!layer) return;
    // Layers gone from the scene are no longer on it.
    _pushed.erase(std::remove_if(_pushed.begin(), _pushed.end(),
                                 [this](const Pushed& entry) { return entry.layer->getParent() != this; }),
                  _pushed.end());
    int z = keepOwnZ ? layer->getLocalZOrder() : topZ() + 2;
    addChild(layer, z);
    _pushed.push_back(Pushed{IntrusivePtr<Layer>(layer), exclusive});
    onLayerPushed(IntrusivePtr<Layer>(layer));
}

void SmartScene::onLayerPushed(IntrusivePtr<Layer>) {}

} // namespace cocos2d
