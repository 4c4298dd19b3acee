#include "battlescreen/WaveIcon.h"

#include <algorithm>

namespace cocos2d {

WaveIcon::~WaveIcon() = default;

IntrusivePtr<WaveIcon> WaveIcon::create(GameLayer* layer, const Vec2& entrance, float waveCooldown,
                                        const StartCallback& callback, int routeType, float delay) {
    return make<WaveIcon>(layer, entrance, waveCooldown, callback, routeType, delay);
}

bool WaveIcon::init(GameLayer* owner, const Vec2& entrancePoint, float waveCooldown, const StartCallback& callback,
                    int, float waveDelay) {
    if (!Menu::init()) return false;
    setPosition(Vec2::ZERO);
    layer = owner;
    entrance = entrancePoint;
    startCallback = callback;
    delay = waveDelay;
    appearDelay = std::min(waveDelay, waveCooldown);
    setVisible(false);
    scheduleUpdate();
    return true;
}

void WaveIcon::update(float dt) {
    setVisible(elapsed > appearDelay && !forceHide);
    elapsed += dt;
}

void WaveIcon::activate() {
    if (startCallback) startCallback(this, elapsed - appearDelay, delay);
}

} // namespace cocos2d
