#pragma once
// The next-wave button at a road entrance: it shows some time after its wave was queued, counts
// down and starts the wave, early for a gear bonus when tapped. This least version keeps the
// timing and the activation; its look comes with the HUD's work.
#include <functional>

#include "2d/Menu.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class GameLayer;

class WaveIcon : public Menu, public NodeExt {
public:
    using StartCallback = std::function<void(WaveIcon*, float, float)>;
    WaveIcon() = default;
    ~WaveIcon() override;
    static IntrusivePtr<WaveIcon> create(GameLayer* layer, const Vec2& entrance, float waveCooldown,
                                         const StartCallback& callback, int routeType, float delay);

    Node* asNode() override { return this; }
    bool init() override { return Menu::init(); }
    using Menu::init;
    bool init(GameLayer* owner, const Vec2& entrancePoint, float waveCooldown, const StartCallback& callback,
              int routeType, float waveDelay);
    void update(float dt) override;
    // Calls the start callback with the time shown and the delay.
    void activate();

    // Not owned.
    GameLayer* layer = nullptr;
    StartCallback startCallback;
    Vec2 entrance;
    float elapsed = 0;
    float appearDelay = 0;
    float delay = 0;
    bool countdownStarted = false;
    bool forceHide = false;
};

} // namespace cocos2d
