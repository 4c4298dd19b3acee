/*
 * Plays a one-shot splash at a random spot near the given position. Actions govern its whole life:
 * when the frames have played, RemoveSelf takes the node away.
 */
#include "battlescreen/ShootsEffectsBullet.h"

#include <string>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "battlescreen/ShootsEffects.h"
#include "framework/nodes/FrameAnimation.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectsBullet> ShootsEffectsBullet::create(const Vec2& position) {
    return make<ShootsEffectsBullet>(position);
}

bool ShootsEffectsBullet::init(const Vec2& position) {
    if (!Sprite::init()) return false;
    std::vector<std::string> frames;
    for (int i = 1; i <= 11; ++i) {
        char name[48];
        std::snprintf(name, sizeof(name), "splash::splash1_%04d.png", i);
        frames.emplace_back(name);
    }
    // Maps a fraction of 0 to 1 onto -25 to 25, so 0.75 gives 12.5. The vertical spread is 12
    // either way before the isometric division.
    const float dx = (2 * randomFraction() - 1) * 25;
    const float dy = (2 * randomFraction() - 1) * 12;
    setPosition(Vec2(position.x + dx, position.y + dy / isometricDivisor()));
    runAction(Sequence::create(Animate::create(createAnimation(frames, 0.5f)), RemoveSelf::create()));
    return true;
}

} // namespace cocos2d
