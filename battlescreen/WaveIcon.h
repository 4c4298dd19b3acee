#pragma once
// The next-wave button at a road entrance. It shows up a while after its wave is queued, stays
// on screen at the edge nearest the entrance with an arrow toward it, fills its ring while the
// wave waits and starts the wave when the ring is full; a tap starts it early.
#include <functional>
#include <string>

#include "2d/Menu.h"
#include "2d/ProgressTimer.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/znMenuItem.h"
#include "math/Vec2.h"

namespace cocos2d {

class GameLayer;

class WaveIcon : public Menu, public NodeExt {
public:
    // (icon, seconds shown, wave delay)
    using StartCallback = std::function<void(WaveIcon*, float, float)>;

    // Margins from the screen edges the icon keeps.
    static constexpr float kMarginX = 150.0f;
    static constexpr float kMarginY = 120.0f;

    static IntrusivePtr<WaveIcon> create(GameLayer* layer, const Vec2& entrance, float waveCooldown,
                                         const StartCallback& startCallback, int routeType, float delay);

    WaveIcon() = default;
    ~WaveIcon() override;

    using Menu::init;
    // False when one of its images cannot be made.
    bool init(GameLayer* layer, const Vec2& entrance, float waveCooldown, const StartCallback& startCallback,
              int routeType, float delay);
    void update(float dt) override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    void activate();
    // A finished wave shows the waiting icon at once.
    void raiseElapsed(float atLeast);

    float getElapsed() const { return _elapsed; }
    float getAppearDelay() const { return _appearDelay; }
    float getDelay() const { return _delay; }
    bool isCountdownStarted() const { return _countdownStarted; }
    Node* getArrow() const { return _arrow.get(); }
    znMenuItem* getButton() const { return _button.get(); }
    ProgressTimer* getCountdown() const { return _countdown; }
    const Vec2& getEntrance() const { return _entrance; }

private:
    // The entrance in screen space, through the map's scrolled content.
    Vec2 entranceOnScreen() const;

    GameLayer* _layer = nullptr;
    IntrusivePtr<Node> _arrow;
    IntrusivePtr<znMenuItem> _button;
    ProgressTimer* _countdown = nullptr;
    StartCallback _startCallback;
    Vec2 _entrance;
    float _elapsed = 0;
    float _appearDelay = 0;
    float _delay = 0;
    bool _countdownStarted = false;
    bool _forceHide = false;
};

} // namespace cocos2d
