#include "2d/TransitionScene.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Macros.h"

namespace cocos2d {

TransitionScene* TransitionScene::create(float t, Scene* scene) {
    auto* transition = new TransitionScene();
    return autoreleasedIf(transition, transition->initWithDuration(t, scene));
}

bool TransitionScene::initWithDuration(float t, Scene* scene) {
    if (!scene) {
        log("TransitionScene: no incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    _duration = t;
    scene->retain();
    CC_SAFE_RELEASE(_inScene);
    _inScene = scene;
    // The scene running now is the one we leave; the director drops its own hold on it when we
    // take its place, so we keep it alive until we are done.
    _outScene = Director::getInstance()->getRunningScene();
    if (_outScene == _inScene) {
        log("TransitionScene: incoming and outgoing scene are the same");
        _outScene = nullptr;
    }
    CC_SAFE_RETAIN(_outScene);
    return true;
}

TransitionScene::~TransitionScene() {
    CC_SAFE_RELEASE(_inScene);
    CC_SAFE_RELEASE(_outScene);
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    Scene* under = _isInSceneOnTop ? _outScene : _inScene;
    Scene* over = _isInSceneOnTop ? _inScene : _outScene;
    if (under) under->visit(renderer, transform, flags);
    if (over) over->visit(renderer, transform, flags);
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    _finished = false;
    // Whether the request that brought us was a replace: the outgoing scene is then done for.
    _sendCleanupToOutScene = Director::getInstance()->isSendCleanupToScene();
    _eventDispatcher->setEnabled(false);
    if (_outScene) _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    _eventDispatcher->setEnabled(true);
    if (_outScene) {
        _outScene->onExit();
        // A pushed-over scene waits on the stack and must be drawn again when revealed.
        _outScene->setVisible(true);
    }
    _inScene->setVisible(true);
    if (!_inScene->isRunning()) {
        // Handed over, then dropped by a replace before the switch: it was told already.
    } else if (_finished) {
        _inScene->onEnterTransitionDidFinish();
    } else {
        // Another scene change cut us short: the incoming scene never takes over.
        _inScene->onExit();
        _inScene->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_outScene && _sendCleanupToOutScene) _outScene->cleanup();
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
}

void TransitionScene::finish() {
    if (_finished) return;
    _finished = true;
    _inScene->setVisible(true);
    if (_outScene) _outScene->setVisible(false);
    Director::getInstance()->replaceScene(_inScene);
}

} // namespace cocos2d
