/*
 * Shows an Animation's frames on a sprite by mapping the action's time to a frame index.
 * initWithAnimation turns the frames' delay units into start fractions of one loop,
 * startWithTarget remembers the sprite's current frame, update picks the frame and stop may put
 * the remembered one back. The fractions are computed only at init, so a change to the Animation's
 * frames needs another init.
 */
#include "2d/Animate.h"

#include <cmath>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Macros.h"

namespace cocos2d {

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    return autoreleasedIf(a, a->initWithAnimation(animation));
}

Animate::~Animate() {
    CC_SAFE_RELEASE(_animation);
    CC_SAFE_RELEASE(_origFrame);
}

void Animate::setAnimation(Animation* animation) {
    if (animation == _animation) return;
    CC_SAFE_RETAIN(animation);
    CC_SAFE_RELEASE(_animation);
    _animation = animation;
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        log("Animate: no animation");
        return false;
    }
    // The game re-times by passing the animation we already hold: keep it alive through the swap.
    setAnimation(animation);
    float oneLoop = animation->getDuration();
    // Three units of 0.1 s played for 2 loops last 0.6 s.
    ActionInterval::initWithDuration(oneLoop * static_cast<float>(animation->getLoops()));

    _splitTimes.clear();
    float total = animation->getTotalDelayUnits();
    float units = 0;
    for (AnimationFrame* frame : animation->getFrames()) {
        // The start is stored before the frame's own units are added: units 1, 2, 1 give 0, 0.25,
        // 0.75. A total of 0 would divide by zero, so the starts are then 0.
        _splitTimes.push_back(total > 0 ? units / total : 0);
        units += frame->getDelayUnits();
    }
    _currentFrameIndex = -1;
    return true;
}

// The copy gets its own Animation, so re-timing one action leaves the other alone.
Animate* Animate::clone() const { return create(_animation->clone()); }

Animate* Animate::reverse() const {
    Vector<AnimationFrame*> frames;
    const Vector<AnimationFrame*>& own = _animation->getFrames();
    for (ssize_t i = own.size() - 1; i >= 0; --i) frames.pushBack(own.at(i)->clone());
    Animation* reversed = Animation::create(frames, _animation->getDelayPerUnit(), _animation->getLoops());
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _currentFrameIndex = -1;
    SpriteFrame* original = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) original = sprite->getSpriteFrame();
    else if (target) log("Animate: the target is not a sprite");
    // Retain before release: on a restart the sprite may still show the frame held in _origFrame,
    // and releasing first could free it.
    CC_SAFE_RETAIN(original);
    CC_SAFE_RELEASE(_origFrame);
    _origFrame = original;
}

void Animate::stop() {
    // Comes before the base stop because it still needs _target.
    if (_animation->getRestoreOriginalFrame() && _origFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite || _splitTimes.empty()) return;

    // Position inside the current loop; the very end belongs to the last loop, not a new one.
    float loops = static_cast<float>(_animation->getLoops());
    float inLoop = 1;
    if (t < 1 && loops > 0) {
        // With 2 loops, t = 0.75 gives 1.5, so 0.5 into the second loop. At t = 1 the fraction
        // would be 0 and show the first frame, hence the preset 1.
        float progress = t * loops;
        inLoop = progress - std::floor(progress);
    }

    int index = 0;
    for (size_t i = 0; i < _splitTimes.size(); ++i)
        if (_splitTimes[i] <= inLoop) index = static_cast<int>(i);
    if (index == _currentFrameIndex) return;
    _currentFrameIndex = index;
    if (SpriteFrame* frame = _animation->getFrames().at(index)->getSpriteFrame()) sprite->setSpriteFrame(frame);
}

} // namespace cocos2d
