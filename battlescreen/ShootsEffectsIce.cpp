/*
 * Shows one patch that fades in, holds and fades out by its own clock. The FadeTo action drives
 * the opacity for the first 0.2 s, update afterwards. The factory renews a patch by writing
 * duration and elapsed, so its age must be judged from these two fields alone.
 */
#include "battlescreen/ShootsEffectsIce.h"

#include <algorithm>
#include <string>

#include "2d/ActionInterval.h"
#include "battle/units/Unit.h"
#include "battlescreen/ShootsEffects.h"
#include "framework/loader/ImageLookup.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectsIce> ShootsEffectsIce::create(const Vec2& position, float seconds) {
    return make<ShootsEffectsIce>(position, seconds);
}

bool ShootsEffectsIce::init(const Vec2& position, float seconds) {
    if (!Sprite::init()) return false;
    duration = seconds;
    setSpriteImage(this, "images/effects/ice" + std::to_string(shootsEffectsRandom() % 3 + 1) + ".png");
    setLocalZOrder(-9999);
    setPosition(position);
    setOpacity(0);
    runAction(FadeTo::create(0.2f, 200));
    scheduleUpdate();
    return true;
}

void ShootsEffectsIce::update(float dt) {
    elapsed += dt;
    if (elapsed > 0.2f) {
        // Full until the last second, then linear: with duration 3 and elapsed 2.5, left is 0.5
        // and the opacity 100.
        const float left = std::max(std::min(1.0f, duration - elapsed), 0.0f);
        setOpacity(static_cast<GLubyte>(left * 200));
    }
    if (elapsed <= duration) return;
    // The registry and the parent both drop their references below; this one keeps the object
    // alive until the function ends.
    IntrusivePtr<ShootsEffectsIce> hold(this);
    IceRegistry& registry = iceByShooter();
    for (auto entry = registry.begin(); entry != registry.end(); ++entry) {
        auto& pieces = entry->second;
        auto it = std::find(pieces.begin(), pieces.end(), hold);
        if (it == pieces.end()) continue;
        pieces.erase(it);
        // Without its key the shooter's next hit lays new patches. The erase invalidates entry, so
        // the loop must break right after.
        if (pieces.empty()) registry.erase(entry);
        break;
    }
    unscheduleUpdate();
    removeFromParent();
}

} // namespace cocos2d
