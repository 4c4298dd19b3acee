#pragma once
// The battle's keyboard, one per HUD: key releases run the bound actions (pause, next wave,
// hero selection, zoom, resurrection, speed), and the card keys simulate a touch on the top
// card of a pile: the press picks it up, mouse moves drag it with the cursor, the release drops
// it, so cards placed by key take the same drag-and-drop path as cards placed by mouse.
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class CardsStack;
class Event;
class EventListenerKeyboard;
class EventListenerMouse;
class EventMouse;
class GameInterface;
class Touch;
class UICard;

class HotkeysHandler {
public:
    HotkeysHandler() = default;
    ~HotkeysHandler();
    HotkeysHandler(const HotkeysHandler&) = delete;
    HotkeysHandler& operator=(const HotkeysHandler&) = delete;

    // Listens to the keyboard and the mouse for the HUD; once per HUD (a second call changes
    // nothing).
    void install(GameInterface* hud);

    void onKeyPressed(EventKeyboard::KeyCode key, Event* event);
    void onKeyReleased(EventKeyboard::KeyCode key, Event* event);
    void onMouseMove(EventMouse* event);

    // Whether the battle shows its deck selector, pause menu or shop (keys then do nothing).
    bool isBlocked() const;
    void pressCard(CardsStack* pile, Event* event);
    void releaseCard();
    void useHeroSkill();
    void selectNextHero();
    // By `step` at the cursor, within the scroller's limits.
    void zoom(double step);

    bool isHolding() const { return static_cast<bool>(touch); }
    UICard* getPressedCard() const { return pressedCard; }

    // Not owned: the HUD holds this handler.
    GameInterface* owner = nullptr;
    // Not owned: the card whose simulated touch runs.
    UICard* pressedCard = nullptr;
    IntrusivePtr<Touch> touch;

private:
    // The custom cursor's place in the running scene; without that node, where the mouse was
    // last seen; false when neither is known.
    bool cursorPosition(Vec2& position) const;
    void moveTouchToCursor();
    void dispatchTouch(EventTouch::EventCode code);

    Vec2 _lastMouse;
    bool _mouseSeen = false;
    // Owned by the event dispatcher; removed with the HUD node.
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerMouse* _mouseListener = nullptr;
};

} // namespace cocos2d
