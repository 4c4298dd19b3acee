/*
 * Turns touches into selection and activation of child items, and lays those items out in a column
 * or a row. The state and the selected item carry one gesture: a touch that begins on an item
 * selects it and starts tracking, moves swap the selection, and the end activates what is still
 * selected, while a cancel only unselects. The handlers are reached through the listener that
 * initWithArray registers. Leaving the scene ends a gesture that is under way.
 */
#include "2d/Menu.h"

#include "2d/MenuItem.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Touch.h"

namespace cocos2d {

namespace {
constexpr float kDefaultPadding = 5;
} // namespace

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

Menu* Menu::createFromList(std::initializer_list<MenuItem*> items) {
    Vector<MenuItem*> list;
    for (MenuItem* item : items) {
        // A null ends the list: {a, null, b} makes a menu with a alone.
        if (!item) break;
        list.pushBack(item);
    }
    return createWithArray(list);
}

Menu* Menu::createWithItem(MenuItem* item) { return createFromList({item}); }

Menu* Menu::createWithArray(const Vector<MenuItem*>& arrayOfItems) {
    auto* menu = new Menu();
    return autoreleasedIf(menu, menu->initWithArray(arrayOfItems));
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& arrayOfItems) {
    if (!Layer::init()) return false;
    _enabled = true;
    Size win = Director::getInstance()->getWinSize();
    // With the anchor ignored for positioning, the menu's own origin lands on its position. In a
    // 960x640 window that is (480, 320), so a child at (0, 0) appears at the centre, which the
    // align methods count on.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(win.width / 2, win.height / 2);
    for (MenuItem* item : arrayOfItems) addChild(item);
    _selectedItem = nullptr;
    _state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    _touchListener = EventListenerTouchOneByOne::create();
    // A touch claimed by onTouchBegan is not passed on to listeners behind the menu.
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    _touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    _touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    _touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
    return true;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // _selectedItem holds no reference, so it must be dropped before the child can be freed.
    if (child && child == _selectedItem) _selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    _selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onExit() {
    // Without this reset the state would stay TRACKING_TOUCH, and onTouchBegan would refuse
    // touches once the menu is shown again.
    if (_state == State::TRACKING_TOUCH) {
        if (_selectedItem) {
            _selectedItem->unselected();
            _selectedItem = nullptr;
        }
        _state = State::WAITING;
    }
    Layer::onExit();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second finger is refused while the first one is tracked.
    if (_state != State::WAITING || !_visible || !_enabled) return false;
    // A hidden ancestor hides the menu without changing the menu's own flag, so the whole chain is
    // checked.
    for (Node* c = _parent; c; c = c->getParent())
        if (!c->isVisible()) return false;
    _selectedItem = getItemForTouch(touch);
    if (!_selectedItem) return false;
    _state = State::TRACKING_TOUCH;
    _selectedItem->selected();
    return true;
}

void Menu::onTouchEnded(Touch*, Event*) {
    retain();   // the item's callback may remove the menu
    if (_selectedItem) {
        MenuItem* item = _selectedItem;
        // The callback may remove the item too. It is unselected first, so it is back in its
        // resting look when the callback runs.
        item->retain();
        item->unselected();
        item->activate();
        item->release();
    }
    _state = State::WAITING;
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    retain();
    if (_selectedItem) _selectedItem->unselected();
    _state = State::WAITING;
    release();
}

// Sliding off the items makes current null: the old item is unselected and a release there
// activates nothing. Sliding onto an item selects it.
void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* current = getItemForTouch(touch);
    if (current == _selectedItem) return;
    if (_selectedItem) _selectedItem->unselected();
    _selectedItem = current;
    if (_selectedItem) _selectedItem->selected();
}

MenuItem* Menu::getItemForTouch(Touch* touch) {
    Vec2 location = touch->getLocation();
    auto& children = getChildren();
    // Children are in draw order, so going backwards meets the top-most item first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(location);
        Rect r = item->rect();
        // The touch is now measured from the item's own corner, so only the size of the rect
        // matters: a 100x40 item accepts x from 0 to 100 and y from 0 to 40.
        r.origin = Vec2::ZERO;
        if (r.containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // The loop adds one padding per child, but n children have n - 1 gaps. Heights 20 and 30 with
    // padding 5 give -5 + 25 + 35 = 55.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        // Places the centre of a child with a middle anchor. In the example y starts at 27.5, so
        // the children land at 17.5 and -12.5.
        child->setPosition(0, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Same sum as for the column, but running left to right. Widths 40 and 60 with padding 5 give
    // 105, so x starts at -52.5 and the centres are -32.5 and 22.5.
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0);
        x += w + padding;
    }
}

} // namespace cocos2d
