#pragma once
#include "2d/TransitionScene.h"
#include "base/Types.h"

namespace cocos2d {

// A colour layer fades in over the outgoing scene for half the time, then the incoming scene
// shows and the layer fades out.
class TransitionFade : public TransitionScene {
public:
    static constexpr int FADE_LAYER_TAG = 0x46414445;   // "FADE"

    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    virtual bool initWithDuration(float t, Scene* scene, const Color3B& color);
    bool initWithDuration(float t, Scene* scene) override;

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "<TransitionFade>"; }

protected:
    TransitionFade() = default;
    Color4B _color;
};

} // namespace cocos2d
