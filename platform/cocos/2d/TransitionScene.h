#pragma once
#include "2d/Scene.h"

namespace cocos2d {

// Runs between two scenes as the running scene. The outgoing scene only gets
// onExitTransitionDidStart and the incoming one only onEnter; both keep running and are drawn
// under the transition's own children, and input is off. finish() asks the director to put the
// incoming scene in its place: the outgoing scene then gets onExit (and cleanup when the
// transition came by a replace) and the incoming one onEnterTransitionDidFinish.
class TransitionScene : public Scene {
public:
    static TransitionScene* create(float t, Scene* scene);
    virtual bool initWithDuration(float t, Scene* scene);

    bool isTransitionScene() const override { return true; }
    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    // Hands over to the incoming scene.
    void finish();
    // Shows the incoming scene and hides the outgoing one.
    void hideOutShowIn();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string getDescription() const override { return "<TransitionScene>"; }

protected:
    TransitionScene() = default;
    ~TransitionScene() override;

    Scene* _inScene = nullptr;
    Scene* _outScene = nullptr;
    float _duration = 0;
    bool _isInSceneOnTop = true;
    bool _sendCleanupToOutScene = false;
    bool _finished = false;
};

} // namespace cocos2d
