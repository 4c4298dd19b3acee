/*
 * Keeps the scene's layers in a stack of levels and runs just the top one, stopping and restarting
 * the level below as levels open and close. Layers are stopped and started by calling their onExit
 * and onEnter directly, and a pushed layer's exit also reports back to onLayerExit. The _active
 * flag tells the two apart: an exit heard while it is true is a removal and pops the layer, one
 * heard while it is false is ignored.
 */
#include "framework/widgets/SmartScene.h"

#include <algorithm>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "framework/loader/LogMessage.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {

SmartScene::~SmartScene() = default;

IntrusivePtr<SmartScene> SmartScene::create() { return make<SmartScene>(); }

IntrusivePtr<SmartScene> SmartScene::create(const IntrusivePtr<Layer>& mainLayer) {
    IntrusivePtr<SmartScene> scene = makeIntrusive<SmartScene>();
    if (!scene->init(mainLayer)) scene.reset();
    return scene;
}

bool SmartScene::init(const IntrusivePtr<Layer>& mainLayer) {
    Scene::init();
    _shadowImage = "images/square.png";
    setMainLayer(mainLayer);
    return true;
}

void SmartScene::setMainLayer(Layer* layer) {
    if (layer == _mainLayer.get()) return;
    while (_stacks.size() > 1) {
        // While active, each removal pops through onLayerExit, which drops the level itself.
        Level top = _stacks.back();
        // The level is copied and its size compared because removing a layer changes the stack. If
        // no removal dropped the level, it is popped here, so the loop always advances.
        size_t before = _stacks.size();
        for (const IntrusivePtr<Layer>& pushed : top) removeChild(pushed, true);
        if (_stacks.size() == before) _stacks.pop_back();
    }
    if (_mainLayer) {
        removeChild(_mainLayer, true);
        _stacks.clear();
    }
    _mainLayer = layer;
    if (_mainLayer) {
        addChild(_mainLayer, 0);
        _stacks.push_back(Level{_mainLayer});
    }
}

int SmartScene::topZ() const {
    if (_stacks.empty() || _stacks.back().empty()) return 0;
    return _stacks.back().back()->getLocalZOrder();
}

void SmartScene::pushLayer(Layer* layer, bool exclusive, bool keepOwnZ) {
    if (_pushMode == 1) exclusive = true;
    else if (_pushMode == 2) exclusive = false;
    if (!layer) return;
    if (layer->getParent()) {
        logMessage("SmartScene: layer [%s] pushed while it already has a parent", layer->getName().c_str());
        return;
    }
    IntrusivePtr<Layer> held(layer);
    // Steps of 2 leave a gap for the shadow: over a main layer at 0 the first push gets 2 with its
    // shadow at 1, the next 4 with its shadow at 3.
    int z = keepOwnZ ? layer->getLocalZOrder() : topZ() + 2;
    std::weak_ptr<bool> alive = _alive;
    layer->setOnExitCallback([this, alive, layer] {
        if (alive.lock()) onLayerExit(layer);
    });
    addChild(layer, z);

    if (exclusive || _stacks.empty()) {
        _stacks.push_back(Level{held});
        if (exclusive) {
            bool wasActive = _active;
            // The layers below are stopped, not removed. Were the scene active, the exit callbacks
            // of pushed ones among them would pop them from their level.
            _active = false;
            if (_stacks.size() > 1) {
                for (const IntrusivePtr<Layer>& below : Level(_stacks[_stacks.size() - 2])) {
                    if (below->isRunning()) below->onExit();
                }
            }
            addShadow();
            // Not running, the scene stays inactive until it enters.
            _active = wasActive;
        }
    } else {
        _stacks.back().push_back(held);
    }
    onLayerPushed(held);
}

void SmartScene::addShadow() {
    int z = _stacks.empty() || _stacks.back().empty() ? 1 : topZ() - 1;
    Sprite* sprite = ImageManager::shared().createSprite(_shadowImage);
    // Without its image the level still gets its (invisible) shadow, so pops stay paired.
    if (!sprite) sprite = Sprite::create();
    Size design;
    if (GLView* view = Director::getInstance()->getOpenGLView()) design = view->getDesignResolutionSize();
    sprite->setName("shadow");
    // Scaling by the design size lets an image one point across cover the whole view.
    sprite->setScale(design.width, design.height);
    sprite->setColor(_shadowColor);
    sprite->setOpacity(0);
    sprite->setPosition(design.width / 2, design.height / 2);
    _shadows.push_back(IntrusivePtr<Sprite>(sprite));
    sprite->runAction(FadeTo::create(_shadowTime, s_shadowOpacity));
    addChild(sprite, z);
}

void SmartScene::removeShadow() {
    if (_shadows.empty()) return;
    IntrusivePtr<Sprite> shadow = _shadows.back();
    // The shadow leaves the list at once, while its sprite stays a child until it has faded and
    // removes itself.
    _shadows.pop_back();
    shadow->runAction(Sequence::create(FadeTo::create(_shadowTime, 0), RemoveSelf::create(true), nullptr));
}

IntrusivePtr<Layer> SmartScene::takeFromLevels(Layer* layer, size_t& levelIndex) {
    for (size_t i = 0; i < _stacks.size(); ++i) {
        Level& level = _stacks[i];
        auto it = std::find(level.begin(), level.end(), layer);
        if (it == level.end()) continue;
        IntrusivePtr<Layer> taken = *it;
        level.erase(it);
        levelIndex = i;
        return taken;
    }
    return nullptr;
}

void SmartScene::onLayerExit(Layer* layer) {
    if (!_active) return;
    size_t i = 0;
    IntrusivePtr<Layer> popped = takeFromLevels(layer, i);
    if (!popped) return;
    // A level that still holds other layers stays, and nothing below restarts. Once it is empty,
    // the level below is entered again before the hook hears of the pop.
    if (_stacks[i].empty()) {
        if (i > 0) {
            for (const IntrusivePtr<Layer>& below : Level(_stacks[i - 1])) {
                if (!below->isRunning()) below->onEnter();
            }
        }
        removeShadow();
        _stacks.erase(_stacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    onLayerPopped(popped);
}

void SmartScene::removeChild(Node* child, bool cleanup) {
    // Removal may drop the last other reference, and the pointer is still needed for the cast
    // below.
    IntrusivePtr<Node> keep(child);
    Scene::removeChild(child, cleanup);
    // While active, the layer's exit callback has popped it already.
    if (!_active) forgetLayer(dynamic_cast<Layer*>(child));
}

void SmartScene::forgetLayer(Layer* layer) {
    if (!layer || layer == _mainLayer.get()) return;
    size_t i = 0;
    IntrusivePtr<Layer> popped = takeFromLevels(layer, i);
    if (!popped) return;
    if (_stacks[i].empty() && i > 0) {
        // Level i's shadow was added with it: the (i - 1)th. Nothing shows it now, so it goes at once.
        if (i - 1 < _shadows.size()) {
            // With levels 0, 1 and 2, emptying level 1 drops shadow 0; level 2 becomes level 1 and
            // its shadow moves to index 0, so the pairing holds.
            IntrusivePtr<Sprite> shadow = _shadows[i - 1];
            _shadows.erase(_shadows.begin() + static_cast<std::ptrdiff_t>(i - 1));
            Scene::removeChild(shadow.get(), true);
        }
        _stacks.erase(_stacks.begin() + static_cast<std::ptrdiff_t>(i));
    }
    onLayerPopped(popped);
}

void SmartScene::onEnter() {
    Scene::onEnter();
    // The engine has just entered the children of all levels, so the lower ones are stopped again.
    // The flag stays false meanwhile, or their exits would count as pops.
    _active = false;
    for (size_t i = 0; i + 1 < _stacks.size(); ++i) {
        for (const IntrusivePtr<Layer>& layer : Level(_stacks[i])) {
            if (layer->isRunning()) layer->onExit();
        }
    }
    if (!_stacks.empty()) {
        for (const IntrusivePtr<Layer>& layer : Level(_stacks.back())) {
            if (!layer->isRunning()) layer->onEnter();
        }
    }
    _active = true;
}

void SmartScene::onExit() {
    // Cleared before the engine's exit; otherwise leaving the scene would pop its pushed layers.
    _active = false;
    // The engine's exit reaches every running child, the top level's layers among them, once.
    Scene::onExit();
}

void SmartScene::reset() {
    // The levels are emptied first, so the exit callbacks fired by removing the children find no
    // layer to pop and restart nothing.
    _stacks.clear();
    _shadows.clear();
    removeAllChildren();
    setMainLayer(nullptr);
}

void SmartScene::onLayerPushed(IntrusivePtr<Layer>) {}

void SmartScene::onLayerPopped(IntrusivePtr<Layer>) {}

} // namespace cocos2d
