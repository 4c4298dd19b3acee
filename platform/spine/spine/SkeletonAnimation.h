/*
 * Scene node that plays skeletal animations: it holds the shared skeleton data, one skeleton posed
 * from it, and the animation state whose tracks drive that pose. Callers name animations by
 * string, while the state underneath works with spAnimation pointers and keeps its own queues and
 * fades. The node's per-frame hooks are update and draw, with the draw commands kept in the node
 * between visits. Four optional listeners cover start, end, complete and custom events.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "2d/Node.h"
#include "base/Types.h"
#include "renderer/Renderer.h"
#include "spine/AnimationState.h"
#include "spine/SkeletonData.h"

namespace spine {

using StartListener = std::function<void(spTrackEntry* entry)>;
using EndListener = std::function<void(spTrackEntry* entry)>;
using CompleteListener = std::function<void(spTrackEntry* entry)>;
using EventListener = std::function<void(spTrackEntry* entry, spEvent* event)>;

// A skeleton posed by an animation state. Drawing is one textured quad per visible region
// attachment; debug bones and slots are recorded.
class SkeletonAnimation : public cocos2d::Node, public cocos2d::BlendProtocol {
public:
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                 float scale = 1);
    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // A missing or bad file logs and leaves an empty skeleton (no animations).
    void initWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile, float scale = 1);
    bool isLoaded() const { return _loaded; }

    // The returned entry belongs to the state. Once replaced or cleared it is freed at the state's
    // next update, so don't keep the pointer across frames.
    spTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    spTrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    spTrackEntry* getCurrent(int trackIndex = 0);
    spAnimation* findAnimation(const std::string& name) const;
    // Mixes are keyed by the ordered pair of animations: a fade set from walk to run adds no entry
    // for run to walk.
    void setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    float getMix(const std::string& fromAnimation, const std::string& toAnimation) const;
    bool setSkin(const std::string& skinName);
    bool setSkin(const char* skinName);
    void clearTracks();
    void clearTrack(int trackIndex = 0);

    // Separate from the timeScale fields of the state and of each track entry; setting this one
    // leaves those unchanged.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }
    void setDebugBonesEnabled(bool enabled) { _debugBones = enabled; }
    bool getDebugBonesEnabled() const { return _debugBones; }
    void setDebugSlotsEnabled(bool enabled) { _debugSlots = enabled; }
    bool getDebugSlotsEnabled() const { return _debugSlots; }

    // Each setter replaces the previous listener of its kind, and an empty function removes it.
    void setStartListener(const StartListener& listener) { _startListener = listener; }
    void setEndListener(const EndListener& listener) { _endListener = listener; }
    void setCompleteListener(const CompleteListener& listener) { _completeListener = listener; }
    void setEventListener(const EventListener& listener) { _eventListener = listener; }

    spSkeleton* getSkeleton() { return _skeleton.get(); }
    spAnimationState* getState() { return _state.get(); }
    spSkeletonData* getSkeletonData() { return _data.get(); }
    // Skeleton-space box of the current pose's regions (empty when nothing shows).
    cocos2d::Rect getSkeletonBounds() const;

    void update(float deltaTime) override;
    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    cocos2d::Rect getBoundingBox() const override;
    void setBlendFunc(const cocos2d::BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const cocos2d::BlendFunc& getBlendFunc() const override { return _blendFunc; }

private:
    // Has the signature of spAnimationState::Listener; event is null unless the notification
    // carries one.
    void onStateEvent(spTrackEntry* entry, spEventType type, spEvent* event);
    void pose();

    // Declaration order matters: members are destroyed in reverse, so the state goes before the
    // mix table it points to, and the skeleton before the data it points to.
    std::shared_ptr<spSkeletonData> _data;
    std::unique_ptr<spSkeleton> _skeleton;
    std::unique_ptr<spAnimationStateData> _stateData;
    std::unique_ptr<spAnimationState> _state;
    bool _loaded = false;
    float _timeScale = 1;
    bool _debugBones = false;
    bool _debugSlots = false;
    cocos2d::BlendFunc _blendFunc = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
    std::vector<cocos2d::DrawCommand> _drawCommands;   // one per drawn slot, kept from visit to visit
    // Pointers into _drawCommands would dangle if that vector reallocated, so it must not grow
    // while they are held.
    std::vector<cocos2d::DrawCommand*> _pending;       // this visit's, queued at the end
    StartListener _startListener;
    EndListener _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
};

} // namespace spine
