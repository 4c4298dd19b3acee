#include "framework/nodes/LayerExt.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Sprite.h"
#include "base/Application.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/GLView.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {
namespace {

const int kLoadingTimeoutTag = 0x10AD;

} // namespace

LayerExt::~LayerExt() = default;

IntrusivePtr<LayerExt> LayerExt::create() { return make<LayerExt>(); }

bool LayerExt::init() {
    if (!Layer::init()) return false;
    _backButtonListener = EventListenerKeyboard::create();
    _backButtonListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event*) {
        if (_dispatchBackButton && key == EventKeyboard::KeyCode::KEY_ESCAPE) disappearance();
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_backButtonListener, this);
    return true;
}

void LayerExt::onEnter() {
    Layer::onEnter();
    // Once in the layer's life, however often it is taken out and put back.
    if (_appearancePending) {
        _appearancePending = false;
        appearance();
    }
}

void LayerExt::appearance() { runEvent("appearance"); }

void LayerExt::disappearance() {
    if (runEvent("disappearance")) return;
    // Goes at the next action step, so a layer closing itself from inside a callback or a key
    // handler leaves only after that handler returns.
    runAction(CallFunc::create([this] { removeFromParent(); }));
}

std::function<void(Ref*)> LayerExt::getCallbackByDescription(const std::string& description) {
    // The callbacks hold the layer by a plain pointer: they live in its own items, and a handle
    // there would keep the layer alive through its children.
    if (description == "close" || description == "disappearance") {
        return [this](Ref*) { disappearance(); };
    }
    static const std::string kRunEvent = "runevent:";
    if (startsWith(description, kRunEvent)) {
        std::string name = description.substr(kRunEvent.size());
        return [this, name](Ref*) { runEvent(name); };
    }
    static const std::string kOpenUrl = "openurl:";
    if (startsWith(description, kOpenUrl)) {
        // The address comes from the configuration, never from the description itself, and
        // is read now, when the callback is made.
        std::string url = Singlton<Config>::shared().get(description.substr(kOpenUrl.size()));
        return [url](Ref*) {
            if (Application* application = Application::getInstance()) application->openURL(url);
        };
    }
    if (description == "popscene") {
        return [](Ref*) { Director::getInstance()->popScene(); };
    }
    static const std::string kPushLayer = "pushlayer:";
    if (startsWith(description, kPushLayer)) {
        std::string path = description.substr(kPushLayer.size());
        return [this, path](Ref*) {
            // Loaded anew on every call.
            IntrusivePtr<LayerExt> layer = xmlLoader::loadNode<LayerExt>(path);
            SmartScene* scene = getSmartScene();
            if (layer && scene) scene->pushLayer(layer, true, false);
        };
    }
    return NodeExt::getCallbackByDescription(description);
}

bool LayerExt::setProperty(const std::string& name, const std::string& value) {
    if (name == "dispatchbackbutton") {
        _dispatchBackButton = strTo<bool>(value);
        return true;
    }
    return NodeExt::setProperty(name, value);
}

void LayerExt::createLoadingIndicator(const std::string& image) {
    Sprite* sprite = ImageManager::shared().createSprite(image);
    if (sprite) _spinner = sprite;
    else _spinner = Node::create();

    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Size& design = view->getDesignResolutionSize();
        _spinner->setPosition(design.width / 2, design.height / 2);
    }

    _loadingOverlay = LayerExt::create();
    _loadingOverlay->addChild(_spinner);
    _spinnerRotation = RepeatForever::create(RotateBy::create(1.0f, 360.0f));
}

void LayerExt::showLoadingIndicator(float seconds) {
    SmartScene* scene = getSmartScene();
    if (!scene || !_loadingOverlay) return;

    LayerExt* overlay = _loadingOverlay;
    if (overlay->getParent()) {
        // Already up: one overlay, kept for the new time.
        overlay->stopAllActionsByTag(kLoadingTimeoutTag);
    } else {
        _spinner->setVisible(true);
        if (_spinnerRotation) _spinner->runAction(_spinnerRotation->clone());
        scene->pushLayer(overlay, true, false);
    }
    Action* timeout = Sequence::create(DelayTime::create(seconds), RemoveSelf::create(true), nullptr);
    timeout->setTag(kLoadingTimeoutTag);
    overlay->runAction(timeout);
}

SmartScene* LayerExt::getSmartScene() const { return dynamic_cast<SmartScene*>(getScene()); }

} // namespace cocos2d
