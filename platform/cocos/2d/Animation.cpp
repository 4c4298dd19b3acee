/*
 * Holds the frames of an animation with their timing: each AnimationFrame pairs a sprite frame
 * with a length in delay units, and Animation adds the length of one unit and the loop count. The
 * init functions, setFrames and addSpriteFrame keep _totalDelayUnits equal to the sum over
 * _frames, which Animate relies on to place frames in time. The file and texture variants end in
 * addSpriteFrame.
 */
#include "2d/Animation.h"

#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* f = new AnimationFrame();
    return autoreleasedIf(f, f->initWithSpriteFrame(spriteFrame, delayUnits, userInfo));
}

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    setSpriteFrame(spriteFrame);
    _delayUnits = delayUnits;
    _userInfo = userInfo;
    return true;
}

AnimationFrame::~AnimationFrame() { CC_SAFE_RELEASE(_spriteFrame); }

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == _spriteFrame) return;
    // The frame is retained here and released on replacement or in the destructor, so the caller
    // need not keep it alive.
    CC_SAFE_RETAIN(frame);
    CC_SAFE_RELEASE(_spriteFrame);
    _spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    // The sprite frame is cloned too, so changing the copy's picture does not touch the original;
    // a frame without a picture stays without one.
    return create(_spriteFrame ? _spriteFrame->clone() : nullptr, _delayUnits, _userInfo);
}

Animation* Animation::create() {
    auto* a = new Animation();
    return autoreleasedIf(a, a->init());
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    auto* a = new Animation();
    a->initWithSpriteFrames(frames, delay, loops);
    a->autorelease();
    return a;
}

Animation* Animation::create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    auto* a = new Animation();
    a->initWithAnimationFrames(frames, delayPerUnit, loops);
    a->autorelease();
    return a;
}

// An empty animation is set to one loop with a zero unit delay; frames can be added afterwards.
bool Animation::init() { return initWithSpriteFrames(Vector<SpriteFrame*>(), 0, 1); }

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops) {
    _delayPerUnit = delay;
    _loops = loops;
    _frames.clear();
    // Must be zeroed along with the list, as addSpriteFrame counts up from the present value and a
    // second init would otherwise keep the old total.
    _totalDelayUnits = 0;
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit,
                                        unsigned int loops) {
    _delayPerUnit = delayPerUnit;
    _loops = loops;
    setFrames(frames);
    return true;
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) {
    _frames = frames;
    _totalDelayUnits = 0;
    // Summed once, at this moment: frames of 1, 2 and 1 units give 4.
    for (AnimationFrame* f : _frames) _totalDelayUnits += f->getDelayUnits();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    // A null frame adds neither an entry nor a unit, so list and total stay in step.
    if (!frame) return;
    _frames.pushBack(AnimationFrame::create(frame, 1.0f, ValueMap()));
    _totalDelayUnits += 1;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(filename);
    // If the image cannot be loaded the animation stays as it was, and the caller is not told.
    if (!texture) return;
    addSpriteFrameWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const {
    auto* a = new Animation();
    // Copies the list but not the AnimationFrame objects, so a change made to a frame through one
    // animation shows in the other. Animate::reverse clones the frames one by one instead.
    a->initWithAnimationFrames(_frames, _delayPerUnit, _loops);
    a->setRestoreOriginalFrame(_restoreOriginalFrame);
    a->autorelease();
    return a;
}

} // namespace cocos2d
