/*
 * Turns keyboard input into battle commands and into a simulated touch that drags a card. Pressing
 * a card or skill key takes the top card of a pile and sends a began event, mouse moves send moved
 * events at the cursor, and releasing such a key sends the ended event; the other actions run on
 * release. The held touch links these steps: while it exists no second card can be picked up, and
 * without it moves and releases send nothing. install has to run first, since the key handlers
 * return at once without an owner.
 */
#include "battlescreen/HotkeysHandler.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventMouse.h"
#include "base/Touch.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/HotkeyBindings.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DeckSelector.h"
#include "cardscreens/UICard.h"
#include "framework/widgets/Scroller.h"

namespace cocos2d {

namespace {
const double kZoomStep = 0.1;
} // namespace

HotkeysHandler::~HotkeysHandler() = default;

void HotkeysHandler::install(GameInterface* hud) {
    if (!hud || owner == hud) return;
    owner = hud;
    EventDispatcher* dispatcher = hud->getEventDispatcher();
    _keyboardListener = EventListenerKeyboard::create();
    // The lambdas keep a bare pointer to this handler, so it must live as long as the listeners,
    // which are tied to the HUD node below.
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* event) { onKeyPressed(key, event); };
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
    dispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, hud);
    _mouseListener = EventListenerMouse::create();
    _mouseListener->onMouseMove = [this](EventMouse* event) { onMouseMove(event); };
    dispatcher->addEventListenerWithSceneGraphPriority(_mouseListener, hud);
}

bool HotkeysHandler::isBlocked() const {
    // Without an owner or a scene nothing counts as blocking, so the key handlers test the owner
    // themselves.
    GameScene* scene = owner ? owner->scene : nullptr;
    return scene && (scene->deckSelector || scene->pauseLayer || scene->shopLayer);
}

void HotkeysHandler::onKeyPressed(EventKeyboard::KeyCode key, Event* event) {
    if (!owner || isBlocked()) return;
    const int action = HotkeyBindings::shared().actionForKey(static_cast<int>(key));
    // The pile index is the distance from the first slot's action: the first slot gives pile 0,
    // the next one pile 1. Slot actions must therefore stay consecutive and in pile order.
    if (action >= HotkeyBindings::kCardSlotFirst && action <= HotkeyBindings::kCardSlotLast)
        pressCard(owner->getCardStack(action - HotkeyBindings::kCardSlotFirst), event);
    else if (action == HotkeyBindings::kRobotSkill1)
        pressCard(owner->getSkillStack(0), event);
    else if (action == HotkeyBindings::kRobotSkill2)
        pressCard(owner->getSkillStack(1), event);
}

void HotkeysHandler::pressCard(CardsStack* pile, Event* event) {
    // One hold at a time. A pile that is cooling down or empty, or a disabled top card, leaves the
    // state unchanged, so the later key release finds no touch and drops nothing.
    if (touch || pressedCard || !pile || pile->coolingDown || pile->cards.empty()) return;
    UICard* top = pile->cards.front();
    if (!top || !top->isEnabled()) return;
    // Card and touch are both set before the first event goes out, because a listener may ask for
    // them or end the hold while it runs.
    pressedCard = top;
    touch = makeIntrusive<Touch>();
    // The touch begins in the middle of the top card, where the card counts it as its own (its
    // corner is outside it, and a touch there would pan the map).
    const Size size = top->getContentSize();
    const Vec2 point = top->convertToWorldSpace(Vec2(size.width * 0.5f, size.height * 0.5f));
    // Touches are stored in UI coordinates, whose y grows downwards, while world y grows upwards:
    // in a view 768 high, world y 100 becomes 668.
    const Vec2 ui = Director::getInstance()->convertToUI(point);
    touch->setTouchInfo(event ? static_cast<int>(event->_ID) : 0, ui.x, ui.y);
    dispatchTouch(EventTouch::EventCode::BEGAN);
    // The card jumps to the cursor at once.
    moveTouchToCursor();
    // A listener may have released the card during the began event; the touch is then gone and no
    // move follows.
    if (touch) dispatchTouch(EventTouch::EventCode::MOVED);
}

void HotkeysHandler::onMouseMove(EventMouse* event) {
    if (event) {
        // Remembered even when no card is held, so the next pick-up or zoom knows where the mouse
        // is.
        _lastMouse = Vec2(event->getCursorX(), event->getCursorY());
        _mouseSeen = true;
    }
    if (!touch) return;
    moveTouchToCursor();
    dispatchTouch(EventTouch::EventCode::MOVED);
}

bool HotkeysHandler::cursorPosition(Vec2& position) const {
    Scene* running = Director::getInstance()->getRunningScene();
    if (Node* cursor = running ? running->getChildByName("cursor") : nullptr) {
        position = cursor->getPosition();
        return true;
    }
    // Written even when the result is false, in which case it is still the zero point, so callers
    // must check the result before using the position.
    position = _lastMouse;
    return _mouseSeen;
}

void HotkeysHandler::moveTouchToCursor() {
    Vec2 cursor;
    if (!touch || !cursorPosition(cursor)) return;
    const Vec2 ui = Director::getInstance()->convertToUI(cursor);
    // Keeps the touch's ID, so the began, moved and ended events all belong to one touch.
    touch->setTouchInfo(touch->getID(), ui.x, ui.y);
}

void HotkeysHandler::dispatchTouch(EventTouch::EventCode code) {
    if (!touch) return;
    // Kept for the call: a listener may end the hold from inside it.
    IntrusivePtr<Touch> held = touch;
    EventTouch event;
    event.setEventCode(code);
    event.setTouches({held.get()});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void HotkeysHandler::releaseCard() {
    if (!touch) return;
    // The touch goes to the cursor first, so the card drops there and not where the last move left
    // it. Card and touch are cleared only after the ended event, so listeners still see the hold
    // while they handle it.
    moveTouchToCursor();
    dispatchTouch(EventTouch::EventCode::ENDED);
    pressedCard = nullptr;
    touch.reset();
}

void HotkeysHandler::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    // useHeroSkill, selectNextHero and zoom use the owner and its layer without testing them; this
    // check is what lets them be called from here.
    if (!owner || !owner->layer || isBlocked()) return;
    const int action = HotkeyBindings::shared().actionForKey(static_cast<int>(key));
    switch (action) {
    case HotkeyBindings::kPause:
        if (owner->scene) owner->scene->openPause();
        break;
    case HotkeyBindings::kNextWave:
        owner->startNextWave();
        break;
    case HotkeyBindings::kHeroSelect:
        selectNextHero();
        break;
    case HotkeyBindings::kZoomIn:
        zoom(kZoomStep);
        break;
    case HotkeyBindings::kZoomOut:
        zoom(-kZoomStep);
        break;
    case HotkeyBindings::kHeroResurrect: {
        Unit* selected = owner->layer->getSelectedUnit();
        if (selected && selected->getUnitType() == Unit::kTypeHero) {
            if (auto* hero = dynamic_cast<Hero*>(selected)) owner->resurrectHero(hero);
        }
        break;
    }
    case HotkeyBindings::kSpeed:
        owner->toggleTimeRate();
        break;
    case HotkeyBindings::kHeroSkill:
        useHeroSkill();
        break;
    default:
        // Any card or skill key ends the held card, whichever key picked it up.
        if (action >= HotkeyBindings::kCardSlotFirst && action <= HotkeyBindings::kRobotSkill2) releaseCard();
        break;
    }
}

void HotkeysHandler::useHeroSkill() {
    // The selected hero's skill, else the first hero's that has one.
    Unit* selected = owner->layer->getSelectedUnit();
    // A selected hero is final: its skill is requested even if it has none, and no other hero is
    // tried.
    if (selected && selected->getUnitType() == Unit::kTypeHero) {
        owner->useHeroSkill(selected->getName());
        return;
    }
    GameBoard* board = owner->layer->getBoard();
    if (!board) return;
    for (const auto& hero : board->getHeroes()) {
        if (hero->getActiveSkills().empty()) continue;
        owner->useHeroSkill(hero->getName());
        return;
    }
}

void HotkeysHandler::selectNextHero() {
    GameLayer* layer = owner->layer;
    // The player's board: in a duel the scene lists no boards, so the first layer's is taken.
    GameScene* scene = owner->scene;
    GameBoard* board = scene && !scene->layers.empty() && scene->layers.front() ? scene->layers.front()->getBoard()
                                                                                 : nullptr;
    if (!board) return;
    const std::vector<IntrusivePtr<Hero>>& heroes = board->getHeroes();
    // With heroes A, B and C and B selected, next is 2 and C is chosen; with C selected, next is
    // 3, past the end, and null is passed instead. With no hero selected, or one that is not in
    // this list, next stays 0 and A is chosen.
    size_t next = 0;
    Unit* selected = layer->getSelectedUnit();
    if (selected && selected->getUnitType() == Unit::kTypeHero) {
        for (size_t i = 0; i < heroes.size(); ++i) {
            if (heroes[i] && heroes[i]->getId() == selected->getId()) {
                next = i + 1;
                break;
            }
        }
    }
    layer->selectUnit(next < heroes.size() ? heroes[next].get() : nullptr);
}

void HotkeysHandler::zoom(double step) {
    Scroller* scroller = owner->layer->getScroller();
    if (!scroller) return;
    Vec2 pivot;
    // With no cursor node and no mouse move so far, the zoom is centred on the view.
    if (!cursorPosition(pivot)) pivot = Director::getInstance()->getVisibleSize() / 2;
    const double scale = static_cast<double>(scroller->getScaleTarget()) + step;
    scroller->zoomAt(static_cast<float>(scale), pivot);
}

} // namespace cocos2d
