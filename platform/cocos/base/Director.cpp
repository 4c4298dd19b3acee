/*
 * Steps the program one frame at a time and keeps the scenes, view and matrix stacks a frame
 * needs. mainLoop settles the time step and hands it to frame, which updates the scheduler,
 * switches to a pending scene, draws and drains the autorelease pool. Scene calls edit the stack
 * and leave the incoming scene in _nextScene; setNextScene then makes the exit, cleanup and enter
 * calls. end() only raises a flag, and the next frame purges instead of drawing. After a purge,
 * restart() resets the state and runWithScene() sets frames going again.
 */
#include "base/Director.h"

#include "2d/Scene.h"
#include "base/ActionManager.h"
#include "base/Clock.h"
#include "base/Console.h"
#include "base/EventDispatcher.h"
#include "base/GLView.h"
#include "base/MainThread.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

Director* Director::getInstance() {
    platform::markMainThread();
    return platform::EngineSingleton<Director>::instance();
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    // Actions advance only because their manager is registered here for the scheduler's updates.
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    _eventDispatcher = new EventDispatcher();
    _renderer = new Renderer();
}

TextureCache* Director::getTextureCache() const {
    // Never destroyed, like the director: exit-time destructors may still release textures.
    static TextureCache* cache = new TextureCache();
    return cache;
}

Console* Director::getConsole() const {
    static Console* console = new Console();
    return console;
}

void Director::setScheduler(Scheduler* scheduler) {
    if (!scheduler || scheduler == _scheduler) return;
    scheduler->retain();
    _scheduler->release();
    _scheduler = scheduler;
}

void Director::setOpenGLView(GLView* view) {
    if (view == _openGLView) return;
    // Taking the new reference first keeps the view alive even if letting the old one go drops
    // other references to it.
    if (view) view->retain();
    if (_openGLView) _openGLView->release();
    _openGLView = view;
    onViewChanged();
}

void Director::onViewChanged() {
    Size win = getWinSize();
    Mat4 projection;
    // With no view the size is 0 by 0; an extent of 1 stands in, as the projection divides by
    // width and height.
    Mat4::createOrthographicOffCenter(0, win.width > 0 ? win.width : 1, 0, win.height > 0 ? win.height : 1, -1024,
                                      1024, &projection);
    _projectionStack.assign(1, projection);
}

Size Director::getWinSize() const {
    return _openGLView ? _openGLView->getDesignResolutionSize() : Size::ZERO;
}

Size Director::getWinSizeInPixels() const {
    if (!_openGLView) return Size::ZERO;
    Size s = getWinSize();
    return Size(s.width * _openGLView->getScaleX(), s.height * _openGLView->getScaleY());
}

Size Director::getVisibleSize() const { return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO; }
Vec2 Director::getVisibleOrigin() const { return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO; }

// The y axis is flipped about the window height: with a height of 640, a y of 100 becomes 540, and
// the same formula turns it back.
Vec2 Director::convertToGL(const Vec2& uiPoint) const { return Vec2(uiPoint.x, getWinSize().height - uiPoint.y); }
Vec2 Director::convertToUI(const Vec2& glPoint) const { return Vec2(glPoint.x, getWinSize().height - glPoint.y); }

// ---------------------------------------------------------------- scenes

void Director::runWithScene(Scene* scene) {
    PLATFORM_ASSERT_MAIN_THREAD("Director::runWithScene");
    if (!scene) return;
    if (_runningScene) {
        log("Director::runWithScene: a scene is already running");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    PLATFORM_ASSERT_MAIN_THREAD("Director::pushScene");
    if (!scene) return;
    // The scene being covered stays on the stack, so the switch exits it without cleaning it up.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::popScene() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::popScene");
    if (_scenesStack.empty()) return;
    _scenesStack.popBack();
    // The popped scene may still be running; purgeDirector exits and cleans it up in the next
    // frame.
    if (_scenesStack.empty()) {
        log("popScene on the last scene: ending");
        end();
        return;
    }
    // With an ordinary scene A under a running B, A becomes pending, and B, now off the stack, is
    // exited and cleaned up at the switch.
    _sendCleanupToScene = true;
    revealTop();
}

// After a pop the scene on top comes back; when that is the running scene (the popped one was
// still pending) there is nothing to switch, and the running scene must not be cleaned.
void Director::revealTop() {
    Scene* top = _scenesStack.back();
    _nextScene = top == _runningScene ? nullptr : top;
}

void Director::popToRootScene() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::popToRootScene");
    while (_scenesStack.size() > 1) {
        Scene* top = _scenesStack.back();
        // The running scene is left to setNextScene. The others get no switch of their own, so
        // they are cleaned up here, before the stack drops its reference.
        if (top != _runningScene) {
            if (top->isRunning()) {
                top->onExitTransitionDidStart();
                top->onExit();
            }
            top->cleanup();
        }
        _scenesStack.popBack();
    }
    if (_scenesStack.empty()) return;
    _sendCleanupToScene = true;
    revealTop();
}

void Director::replaceScene(Scene* scene) {
    PLATFORM_ASSERT_MAIN_THREAD("Director::replaceScene");
    if (!scene) return;
    if (!_runningScene && _scenesStack.empty()) {
        runWithScene(scene);
        return;
    }
    // Already pending: going on would clean up the very scene that is about to enter.
    if (scene == _nextScene) return;
    if (_nextScene) {
        // The pending scene never becomes the running one.
        if (_nextScene->isRunning()) {
            _nextScene->onExitTransitionDidStart();
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }
    ssize_t index = _scenesStack.size() - 1;
    _sendCleanupToScene = true;
    // With A running and B pushed but pending, replacing with C gives the stack A, C: B was
    // cleaned up above, and A keeps its state because it is still on the stack.
    _scenesStack.replace(index, scene);
    _nextScene = scene;
}

// Needs a pending scene; frame() checks for one before calling.
void Director::setNextScene() {
    bool runningIsTransition = _runningScene && _runningScene->isTransitionScene();
    bool newIsTransition = _nextScene->isTransitionScene();

    Scene* next = _nextScene;
    // This reference passes to _runningScene and is held until a later switch or the purge, even
    // if a callback takes the scene off the stack.
    next->retain();
    // Cleared before the callbacks, so a scene change requested from onExit or onEnter waits for
    // the next frame instead of being overwritten.
    _nextScene = nullptr;

    Scene* old = _runningScene;
    // When a transition comes in, the old scene gets no exit or cleanup calls here.
    if (!newIsTransition && old) {
        old->onExitTransitionDidStart();
        old->onExit();
        // A scene that stays on the stack (under a push, or under a push turned into a replace
        // before it landed) comes back later and must keep its state.
        if (_sendCleanupToScene && !_scenesStack.contains(old)) old->cleanup();
    }
    _runningScene = next;
    if (old) old->release();

    // A transition already entered its incoming scene; the switch after it only finishes. A
    // different scene replacing the transition midway has not been entered yet.
    if (!runningIsTransition || !_runningScene->isRunning()) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// ---------------------------------------------------------------- run state

void Director::end() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::end");
    // Only a flag, so a call from inside a scene's callback does not tear that scene down under
    // it.
    _purgeDirectorInNextLoop = true;
}

void Director::pause() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::pause");
    if (_paused) return;
    _paused = true;
}

void Director::resume() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::resume");
    if (!_paused) return;
    _paused = false;
    // The next clocked frame gets a step of 0, so the time since the frame before is not handed to
    // the scheduler.
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::stopAnimation");
    _invalid = true;
}

void Director::startAnimation() {
    PLATFORM_ASSERT_MAIN_THREAD("Director::startAnimation");
    _invalid = false;
    _nextDeltaTimeZero = true;
}

void Director::purgeDirector() {
    _purgeDirectorInNextLoop = false;
    // The scene leaves first, while the scheduler, dispatcher and view its callbacks may use are
    // still in place.
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;
    _scenesStack.clear();
    stopAnimation();
    _scheduler->unscheduleAllWithMinPriority(Scheduler::PRIORITY_NON_SYSTEM_MIN);
    _scheduler->removeAllFunctionsToBePerformedInCocosThread();
    _actionManager->removeAllActions();
    _eventDispatcher->removeAllEventListeners();
    _renderer->clear();
    // Objects autoreleased during the teardown go before the view does.
    PoolManager::getInstance()->getCurrentPool()->clear();
    if (_openGLView) {
        _openGLView->end();
        _openGLView->release();
        _openGLView = nullptr;
    }
    _purged = true;
}

void Director::restart() {
    // A run in progress is ended first. So is a pending end(), which would otherwise purge the
    // fresh state on its first frame.
    if (_purgeDirectorInNextLoop || _runningScene || !_scenesStack.empty()) purgeDirector();
    _purged = false;
    _paused = false;
    // Frames do nothing until startAnimation() or runWithScene() clears this.
    _invalid = true;
    _totalFrames = 0;
    _deltaTime = 0;
    _sendCleanupToScene = false;
    _scheduler->setTimeScale(1.0f);
    _eventDispatcher->setEnabled(true);
    _animationInterval = 1.0f / 60;
    _modelViewStack.assign(1, Mat4::IDENTITY);
    _textureStack.assign(1, Mat4::IDENTITY);
    onViewChanged();
}

// ---------------------------------------------------------------- frame

void Director::mainLoop() {
    int64_t now = platform::Clock::monotonicUs();
    float dt = 0;
    if (_nextDeltaTimeZero) {
        _nextDeltaTimeZero = false;
    } else {
        // Subtracted as 64-bit integers and only then narrowed, since a float cannot hold large
        // microsecond counts exactly: 20000 us apart gives 0.02 s.
        dt = static_cast<float>(now - _lastUpdateUs) / 1000000.0f;
    }
    _lastUpdateUs = now;
    frame(dt);
}

void Director::mainLoop(float dt) {
    // The caller's step is used as given, even on the first frame after a start or resume.
    _nextDeltaTimeZero = false;
    frame(dt);
}

void Director::frame(float dt) {
    PLATFORM_ASSERT_MAIN_THREAD("Director::mainLoop");
    // Checked before _invalid, so end() is carried out even while animation is stopped.
    if (_purgeDirectorInNextLoop) {
        purgeDirector();
        return;
    }
    if (_invalid) return;
    _deltaTime = dt;
    platform::render::openFrame();
    // Pausing holds back only the scheduler; scene switches and drawing go on.
    if (!_paused) _scheduler->update(dt);
    // After the update and before drawing, so a scene requested during the update is drawn in this
    // same frame.
    if (_nextScene) setNextScene();
    drawScene();
    platform::render::closeFrame();
    // Drained last, so objects autoreleased during the update live through drawing.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ++_totalFrames;
}

void Director::drawScene() {
    if (_runningScene) {
        _runningScene->visit(_renderer, getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 0);
    }
    platform::render::setFinalRender(true);
    _renderer->render();
    platform::render::setFinalRender(false);
    if (_openGLView) _openGLView->swapBuffers();
}

// ---------------------------------------------------------------- matrices

std::vector<Mat4>& Director::stack(MATRIX_STACK_TYPE type) {
    switch (type) {
    case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION: return _projectionStack;
    case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE: return _textureStack;
    default: return _modelViewStack;
    }
}
const std::vector<Mat4>& Director::stack(MATRIX_STACK_TYPE type) const {
    return const_cast<Director*>(this)->stack(type);
}
// Duplicates the top, so later changes touch the copy and popMatrix brings the old matrix back.
void Director::pushMatrix(MATRIX_STACK_TYPE type) { stack(type).push_back(stack(type).back()); }
void Director::popMatrix(MATRIX_STACK_TYPE type) {
    // The bottom matrix stays and an unmatched pop is ignored, so back() has an element to return.
    if (stack(type).size() > 1) stack(type).pop_back();
}
void Director::loadIdentityMatrix(MATRIX_STACK_TYPE type) { stack(type).back() = Mat4::IDENTITY; }
void Director::loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) { stack(type).back() = mat; }
// Multiplied on the right: with P on top, P * mat applies mat to a point first and P after it.
void Director::multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat) { stack(type).back() = stack(type).back() * mat; }
const Mat4& Director::getMatrix(MATRIX_STACK_TYPE type) const { return stack(type).back(); }

} // namespace cocos2d
