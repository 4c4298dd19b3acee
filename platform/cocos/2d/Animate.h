#pragma once
#include <vector>

#include "2d/Action.h"

namespace cocos2d {

class Animation;
class SpriteFrame;

// Plays an Animation's frames on a Sprite target. One loop lasts delay per unit x total units;
// frame i shows from the moment its accumulated units are reached, the first one at t = 0.
// The Animate holds the Animation itself (not a copy), so a caller may change its delay per
// unit and call initWithAnimation again to re-time it.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return _animation; }
    void setAnimation(Animation* animation);
    // Index of the frame shown last, -1 before the first update.
    int getCurrentFrameIndex() const { return _currentFrameIndex; }

    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;
    ~Animate() override;

    Animation* _animation = nullptr;
    std::vector<float> _splitTimes;   // start of each frame, as a fraction of one loop
    int _currentFrameIndex = -1;
    SpriteFrame* _origFrame = nullptr;
};

} // namespace cocos2d
