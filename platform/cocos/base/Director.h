/*
 * Declares the object that holds the engine's services and steps the program frame by frame. The
 * scheduler, action manager, dispatcher and renderer exist from construction, while the view is
 * supplied from outside and let go at a purge. _scenesStack records the scenes as requested,
 * _runningScene the one actually entered, and _nextScene bridges the two until a frame makes the
 * switch.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "base/EngineSingleton.h"

namespace cocos2d {

class ActionManager;
class Console;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

// Runs the frame: scheduler (actions first), the pending scene switch, drawing, the autorelease
// drain. Scene changes are applied at the switch point of a frame, never at the call.
class Director : public Ref {
public:
    enum class MATRIX_STACK_TYPE { MATRIX_STACK_MODELVIEW, MATRIX_STACK_PROJECTION, MATRIX_STACK_TEXTURE };
    static Director* getInstance();

    // scenes
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void replaceScene(Scene* scene);
    // Still the old scene, or null at first, until the switch, even right after pushScene() or
    // runWithScene().
    Scene* getRunningScene() const { return _runningScene; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    // A pending scene counts too, so this can be 1 while nothing is running yet.
    ssize_t getSceneCount() const { return _scenesStack.size(); }

    // run state
    void end();
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    void stopAnimation();
    void startAnimation();
    bool isAnimationStopped() const { return _invalid; }
    // In seconds. mainLoop() does not wait for it; pacing is up to its caller.
    void setAnimationInterval(float interval) { _animationInterval = interval; }
    float getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool display) { _displayStats = display; }
    bool isDisplayStats() const { return _displayStats; }

    // view
    GLView* getOpenGLView() const { return _openGLView; }
    void setOpenGLView(GLView* view);
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;
    // To be called when the design resolution changes: it rebuilds the projection and drops any
    // pushed ones.
    void onViewChanged();

    // services
    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    Renderer* getRenderer() const { return _renderer; }
    TextureCache* getTextureCache() const;
    Console* getConsole() const;

    // matrices
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;

    float getDeltaTime() const { return _deltaTime; }
    // Paused frames count; stopped ones and the purging one do not.
    unsigned int getTotalFrames() const { return _totalFrames; }

    void mainLoop();            // one frame, dt from the clock
    void mainLoop(float dt);    // one frame with this dt
    void drawScene();

    // True once end() has been carried out; Application::run returns then.
    bool isPurged() const { return _purged; }
    // True from end() until the frame that carries it out.
    bool isPurgePending() const { return _purgeDirectorInNextLoop; }
    // Brings a purged director back to a clean, runnable state (tests, a second run).
    void restart();

private:
    friend class platform::EngineSingleton<Director>;
    Director();
    void setNextScene();
    void revealTop();
    void purgeDirector();
    void frame(float dt);
    std::vector<Mat4>& stack(MATRIX_STACK_TYPE type);
    const std::vector<Mat4>& stack(MATRIX_STACK_TYPE type) const;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    Renderer* _renderer = nullptr;
    // Retained while set. Without one, the size and origin getters return zero.
    GLView* _openGLView = nullptr;

    Vector<Scene*> _scenesStack;
    // Retained apart from the stack, so a popped scene lives until the switch has exited it.
    Scene* _runningScene = nullptr;
    // Not retained here: the stack's reference keeps it alive until setNextScene() takes its own.
    Scene* _nextScene = nullptr;
    // Set by a pop or replace, cleared by a push. A scene still on the stack is spared even when
    // this is true.
    bool _sendCleanupToScene = false;

    bool _paused = false;
    bool _invalid = true;             // animation stopped
    bool _purgeDirectorInNextLoop = false;
    bool _purged = false;
    // Starts true because the first clocked frame has no earlier time to measure from.
    bool _nextDeltaTimeZero = true;
    bool _displayStats = false;
    float _animationInterval = 1.0f / 60;
    float _deltaTime = 0;
    int64_t _lastUpdateUs = 0;
    unsigned int _totalFrames = 0;

    // Each stack starts with one matrix, which the methods working on the top rely on.
    std::vector<Mat4> _modelViewStack{Mat4::IDENTITY};
    std::vector<Mat4> _projectionStack{Mat4::IDENTITY};
    std::vector<Mat4> _textureStack{Mat4::IDENTITY};
};

} // namespace cocos2d
