/*
 * Keeps a wave's start button at the screen edge nearest its road entrance, with an arrow towards
 * the entrance and a ring that fills as the countdown runs. The per-frame update places the icon,
 * decides whether it shows and starts the countdown once. A tap and the end of the countdown both
 * lead to activate(), which hands the timing to the start callback.
 */
#include "battlescreen/WaveIcon.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/ActionProgressTimer.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "battlescreen/GameLayer.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Config.h"
#include "framework/widgets/Scroller.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

IntrusivePtr<WaveIcon> WaveIcon::create(GameLayer* layer, const Vec2& entrance, float waveCooldown,
                                        const StartCallback& startCallback, int routeType, float delay) {
    return make<WaveIcon>(layer, entrance, waveCooldown, startCallback, routeType, delay);
}

WaveIcon::~WaveIcon() = default;

bool WaveIcon::init(GameLayer* layer, const Vec2& entrance, float waveCooldown, const StartCallback& startCallback,
                    int routeType, float delay) {
    if (!Menu::init()) return false;
    setPosition(Vec2::ZERO);
    _layer = layer;
    _startCallback = startCallback;
    _delay = delay;
    // The icon waits for the shorter of the two times: a delay of 10 with a cooldown of 3 makes it
    // appear after 3 seconds, while a delay of 2 makes it appear after 2.
    _appearDelay = std::min(delay, waveCooldown);

    const std::string folder = Config::shared().get("resourceGameSceneFolder");
    const std::string image = folder + (routeType == 2 ? "wave_direction0.png" : "wave_direction1.png");
    _button = znMenuItem::create(image, "", "", "", "", [this](Ref*) { activate(); });
    _arrow = Node::create();
    IntrusivePtr<Sprite> arrowSprite = createImageSprite(folder + "wave_direction2.png");
    IntrusivePtr<Sprite> ringSprite = createImageSprite(folder + "wave_direction3.png");
    ProgressTimer* ring = ringSprite ? ProgressTimer::create(ringSprite.get()) : nullptr;
    // Every part is checked before the first is attached, so a missing image makes init fail with
    // no child added.
    if (!_button || !_button->getNormalImage() || !_arrow || !arrowSprite || !ring) return false;
    _button->setSound("");
    _button->setName("icon");
    _arrow->setName("arrow");
    _countdown = ring;
    _entrance = entrance;

    addChild(_button.get());
    const Size buttonSize = _button->getContentSize();
    const Vec2 centre(buttonSize.width / 2, buttonSize.height / 2);
    _button->addChild(_arrow.get(), -1);
    _arrow->setPosition(centre);
    _arrow->addChild(arrowSprite.get());
    arrowSprite->setPosition(Vec2(35, 0));
    Node* face = _button->getNormalImage();
    face->addChild(ring, 1);
    ring->setPosition(Vec2(face->getContentSize().width / 2, face->getContentSize().height / 2));

    arrowSprite->runAction(RepeatForever::create(
        Sequence::create(EaseInOut::create(MoveBy::create(0.5f, Vec2(10, 0)), 2),
                         EaseInOut::create(MoveBy::create(0.5f, Vec2(-10, 0)), 2))));
    _button->runAction(RepeatForever::create(Sequence::create(EaseInOut::create(ScaleTo::create(0.5f, 1.05f), 2),
                                                              EaseInOut::create(ScaleTo::create(0.5f, 1.0f), 2))));
    setVisible(false);
    // Places the icon and turns its arrow before the first frame; a step of 0 leaves the elapsed
    // time unchanged.
    update(0);
    scheduleUpdate();
    return true;
}

// Converted anew on each call, so the icon follows the map as it scrolls. Without a layer or
// scroller the entrance is taken as a screen point already.
Vec2 WaveIcon::entranceOnScreen() const {
    Node* content = _layer ? _layer->getScroller() : nullptr;
    return content ? content->convertToWorldSpace(_entrance) : _entrance;
}

void WaveIcon::update(float dt) {
    const Vec2 target = entranceOnScreen();
    const Size design = Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    // A design narrower than both margins keeps the icon in the middle instead of inverting.
    const float maxX = std::max(kMarginX, design.width - kMarginX);
    // std::clamp needs a lower bound no greater than the upper one, which the two std::max calls
    // guarantee.
    const float maxY = std::max(kMarginY, design.height - kMarginY);
    const Vec2 position(std::clamp(target.x, kMarginX, maxX), std::clamp(target.y, kMarginY, maxY));
    setPosition(position);

    const Vec2 toEntrance = target - position;
    // atan2 counts counterclockwise in radians and node rotation clockwise in degrees, hence the
    // minus. An entrance straight above gives 90, so a rotation of -90; one inside the margins
    // gives a zero vector and a rotation of 0.
    _arrow->setRotation(-std::atan2(toEntrance.y, toEntrance.x) * 180.0f / static_cast<float>(M_PI));

    // The comparison is strict and the step is added at the end of update, so even an icon with no
    // delay stays hidden until a frame after time has passed.
    const bool shown = _elapsed > _appearDelay && !_forceHide;
    // Sent on each change from hidden to shown, so also when "forcehide" is lifted again.
    if (shown && !isVisible()) TutorialManager::shared().onEvent("level_show_wave_icon");
    setVisible(shown);
    // The flag keeps a later hide and show from starting a second countdown.
    if (shown && !_countdownStarted) {
        _countdownStarted = true;
        if (_delay > 0) {
            _countdown->runAction(Sequence::create(ProgressFromTo::create(_delay, 0, 100),
                                                   CallFunc::create([this]() { activate(); })));
        } else {
            // Without a delay the ring is simply full and no timed start is set up; the wave then
            // waits for a tap.
            _countdown->setPercentage(100);
        }
    }
    _elapsed += dt;
}

bool WaveIcon::setProperty(const std::string& name, const std::string& value) {
    if (name == "forcehide") {
        _forceHide = strTo<bool>(value);
        return true;
    }
    return NodeExt::setProperty(name, value);
}

void WaveIcon::activate() {
    if (!_startCallback) return;
    // Starting the wave takes every icon off the HUD, this one too.
    IntrusivePtr<WaveIcon> self(this);
    // The call runs on a copy, so it stays valid even if the member is changed meanwhile.
    StartCallback callback = _startCallback;
    // With an appear delay of 3 and a delay of 10, a tap at 5 seconds passes 2 and 10.
    callback(this, _elapsed - _appearDelay, _delay);
}

// Time only moves forward here: a smaller value changes nothing, a larger one can make the icon
// show at its next update.
void WaveIcon::raiseElapsed(float atLeast) { _elapsed = std::max(_elapsed, atLeast); }

} // namespace cocos2d
