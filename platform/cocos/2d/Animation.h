/*
 * Holds the data of a frame animation and plays nothing itself. An Animation keeps an ordered list
 * of AnimationFrame objects, and each of those pairs a sprite frame with a length in abstract
 * delay units. One delay per unit turns units into time, so changing it alone speeds up or slows
 * down the whole animation while the frames keep their proportions.
 */
#pragma once
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace cocos2d {

class Rect;
class SpriteFrame;
class Texture2D;

// One frame of an animation: a sprite frame shown for a number of delay units.
class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);
    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    // Changes this frame only. The _totalDelayUnits of an Animation that already holds the frame
    // keeps its value.
    void setDelayUnits(float delayUnits) { _delayUnits = delayUnits; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    // Gives access to the stored map itself, so edits through this reference change the frame.
    ValueMap& getUserInfo() { return _userInfo; }
    void setUserInfo(const ValueMap& userInfo) { _userInfo = userInfo; }
    AnimationFrame* clone() const;

    ~AnimationFrame() override;

protected:
    AnimationFrame() = default;

private:
    SpriteFrame* _spriteFrame = nullptr;
    float _delayUnits = 0;
    ValueMap _userInfo;
};

// Frames with a delay per unit; duration = total units x delay per unit.
class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay = 0.0f,
                                             unsigned int loops = 1);
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);

    bool init();
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delay, unsigned int loops);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

    void addSpriteFrame(SpriteFrame* frame);
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames);
    float getTotalDelayUnits() const { return _totalDelayUnits; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float delay) { _delayPerUnit = delay; }
    // Computed at each call, so a new delay per unit counts at once: frames of 1 and 2 units at
    // 0.1 per unit last 3 x 0.1 = 0.3.
    float getDuration() const { return _totalDelayUnits * _delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    Animation* clone() const;

protected:
    Animation() = default;

private:
    Vector<AnimationFrame*> _frames;
    // The sum is stored, not recounted from _frames by the getters, so code that changes the list
    // must keep it in step.
    float _totalDelayUnits = 0;
    float _delayPerUnit = 0;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

} // namespace cocos2d
