/*
 * Lays items out on a grid and turns touches, the wheel and keys into highlighting, activation and
 * scrolling. Items are held in _items and are also children of the clipped container; align places
 * them and sets the menu's content size, which together with the scissor rectangle bounds the
 * scrolling. Scrolling shifts the container's children, not the container, and _scrollOffset keeps
 * the running total. During a touch _touchedItem is the item it began on and _selectedItem the
 * highlighted one. Grid size and start position must be set before align, and items added or
 * removed later need another align.
 */
#include "framework/widgets/ScrollMenu.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInterval.h"
#include "2d/MenuItem.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "base/EventMouse.h"
#include "base/GLView.h"
#include "base/Touch.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

namespace {

const float kScrollTime = 0.2f;
// A drag shorter than this is still a press on the item under the finger.
const float kScrollThreshold = 5.0f;

// Gives null for a null node as well as for one that is no menu item, so callers can pass an empty
// selection without a check.
MenuItem* asMenuItem(Node* node) { return dynamic_cast<MenuItem*>(node); }

} // namespace

IntrusivePtr<ScrollMenu> ScrollMenu::create() { return make<ScrollMenu>(); }

ScrollMenu::~ScrollMenu() {
    // The listeners' lambdas hold a bare pointer to this menu, so they are taken off the
    // dispatcher before it goes.
    EventDispatcher* dispatcher = getEventDispatcher();
    if (_mouseListener) dispatcher->removeEventListener(_mouseListener);
    if (_keyboardListener) dispatcher->removeEventListener(_keyboardListener);
    if (_touchListener) dispatcher->removeEventListener(_touchListener);
}

bool ScrollMenu::init() {
    // The layer's own init is left out on purpose: the menu sizes itself to the design.
    Size design = Director::getInstance()->getVisibleSize();
    if (GLView* view = Director::getInstance()->getOpenGLView()) design = view->getDesignResolutionSize();
    setContentSize(design);
    setScissorRect(Rect(0, 0, design.width, design.height));
    setScissorEnabled(false);
    setTouchEnabled(true);
    setScrollEnabled(false);
    return true;
}

void ScrollMenu::setTouchEnabled(bool enabled) {
    _touchEnabled = enabled;
    // The listener is made once and kept. Disabling only clears the flag, which the began, moved
    // and ended handlers test, and enabling again reuses the same listener.
    if (!enabled || _touchListener) return;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _touchListener = listener;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void ScrollMenu::setMouseScrollEnabled(bool enabled) {
    // Without this test a second enabling call would register another pair of listeners and
    // overwrite the pointers needed to remove the first pair.
    if (enabled == _mouseScrollEnabled) return;
    _mouseScrollEnabled = enabled;
    EventDispatcher* dispatcher = getEventDispatcher();
    if (enabled) {
        EventListenerMouse* mouse = EventListenerMouse::create();
        mouse->onMouseScroll = [this](EventMouse* event) { onMouseScroll(event); };
        _mouseListener = mouse;
        dispatcher->addEventListenerWithSceneGraphPriority(mouse, this);
        EventListenerKeyboard* keyboard = EventListenerKeyboard::create();
        keyboard->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* event) { onKeyReleased(key, event); };
        _keyboardListener = keyboard;
        dispatcher->addEventListenerWithSceneGraphPriority(keyboard, this);
    } else {
        if (_mouseListener) dispatcher->removeEventListener(_mouseListener);
        if (_keyboardListener) dispatcher->removeEventListener(_keyboardListener);
        _mouseListener.reset();
        _keyboardListener.reset();
    }
}

IntrusivePtr<Node> ScrollMenu::addMenuItem(const std::string& imageNormal, const std::string& imageSelected,
                                           const std::string& imageDisabled, const std::string& font,
                                           const std::string& text, const std::function<void(Ref*)>& callback) {
    IntrusivePtr<Node> item(znMenuItem::create(imageNormal, imageSelected, imageDisabled, font, text, callback));
    addItem(item);
    return item;
}

void ScrollMenu::reserveItems(size_t count) {
    // reserve takes a total and not an increase: with 10 items held, a count of 5 asks for room
    // for 15.
    _items.reserve(_items.size() + count);
    _container->reserveChildren(count);
}

void ScrollMenu::addItem(const IntrusivePtr<Node>& item) {
    if (!item) return;
    addChild(item);
    _items.push_back(item);
}

void ScrollMenu::removeItem(const IntrusivePtr<Node>& item) {
    auto it = std::find(_items.begin(), _items.end(), item);
    if (it == _items.end()) return;
    // Held until it is off the list: the parent may hold the last other reference.
    IntrusivePtr<Node> keep = item;
    keep->removeFromParent();
    _items.erase(it);
    // Compared through keep, because item may refer to the very element just erased, as when a
    // caller passes an entry of getItems().
    if (_selectedItem == keep) _selectedItem.reset();
    if (_touchedItem == keep) _touchedItem.reset();
}

void ScrollMenu::removeAllItems() {
    // Only the listed items leave the container; other nodes added to the content stay there.
    for (const IntrusivePtr<Node>& item : _items) item->removeFromParent();
    _items.clear();
    _rows.clear();
    _selectedItem.reset();
    _touchedItem.reset();
    setContentSize(Size::ZERO);
    _scrollOffset = Vec2::ZERO;
}

// Stores how many items come before the break, so the next one added opens a row: after three
// items the value is 3, the index of the fourth. The number is not adjusted when an earlier item
// is removed.
void ScrollMenu::addRowBreak() { _rowBreaks.push_back(static_cast<int>(_items.size())); }

Node* ScrollMenu::getItemByName(const std::string& name) const {
    for (const IntrusivePtr<Node>& item : _items)
        if (item->getName() == name) return item;
    return nullptr;
}

MenuItem* ScrollMenu::getMenuItemByName(const std::string& name) const { return asMenuItem(getItemByName(name)); }

// Searches the rows of the last grid layout, so an item added since then gives -1.
int ScrollMenu::getItemRow(Node* item) const {
    for (size_t row = 0; row < _rows.size(); ++row)
        for (const IntrusivePtr<Node>& entry : _rows[row])
            if (entry.get() == item) return static_cast<int>(row);
    return -1;
}

void ScrollMenu::align(int columns) {
    setColumns(columns);
    // Read back through the virtual getter, so a derived menu may settle on a count other than the
    // one passed in.
    const int cols = getColumns();
    const float cellW = _gridSize.width;
    const float cellH = _gridSize.height;

    if (cellW == 0 && cellH == 0) {
        // Free layout: the items keep their places. The height never grows above 0, so a free
        // list does not scroll vertically.
        float width = 0;
        float height = 0;
        for (const IntrusivePtr<Node>& item : _items) {
            width = std::max(width, item->getPositionX() + item->getContentSize().width);
            height = std::min(height, item->getPositionY() + item->getContentSize().height);
        }
        setContentSize(Size(width, height));
        updateIndicator();
        return;
    }

    _rows.clear();
    // Starts one before the first column because the loop advances before it places an item.
    int column = -1;
    int row = 0;
    size_t nextBreak = 0;
    int index = 0;
    int mostColumns = 1;
    int mostRows = 1;
    for (const IntrusivePtr<Node>& item : _items) {
        ++column;
        if (column >= cols) {
            column = 0;
            ++row;
        }
        // At most one break is used per item, and the >= lets a second break at the same count
        // take effect on the following item. A break that meets a full row moves down twice: with
        // 3 columns and a break at 3, the fourth item lands in row 2 and row 1 stays empty.
        if (nextBreak < _rowBreaks.size() && index >= _rowBreaks[nextBreak]) {
            ++nextBreak;
            column = 0;
            ++row;
        }
        // The position is the centre of the cell, and a negative cell size makes the grid grow
        // left or down. With cells of 100 by -80 and a zero start, column 1 of row 2 is at (150,
        // -200).
        item->setPosition(Vec2(column * cellW + cellW * 0.5f + _alignStart.x, row * cellH + cellH * 0.5f + _alignStart.y));
        mostColumns = std::max(mostColumns, column + 1);
        mostRows = std::max(mostRows, row + 1);
        if (static_cast<int>(_rows.size()) < row + 1) {
            _rows.resize(row + 1);
            // A row holds up to a row's columns, and never more than the items.
            _rows[row].reserve(std::min(static_cast<size_t>(std::max(cols, 1)), _items.size()));
        }
        _rows[row].push_back(item);
        ++index;
    }
    // Cell sizes may be negative but the extent may not, hence the absolute values: three rows of
    // -80 make a height of 240. The counts start at 1, so an empty menu still measures one cell.
    setContentSize(Size(std::fabs(cellW) * mostColumns, std::fabs(cellH) * mostRows));
    updateIndicator();
}

Node* ScrollMenu::getChildByName(const std::string& name) const {
    if (Node* node = _container->getChildByName(name)) return node;
    return Layer::getChildByName(name);
}

bool ScrollMenu::isOnContent(const Vec2& nodePoint) const {
    // The container has the size of the scissor rectangle, not of the whole grid, so the
    // rectangle's origin is taken off the point before the test.
    return isPointInNode(_container, nodePoint - _scissorRect.origin);
}

Node* ScrollMenu::getItemForTouch(Touch* touch) {
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    // While scrolling is on, an item moved out of the clipped area cannot be hit.
    if (_scrollEnabled && !isOnContent(point)) return nullptr;
    // Searched from the back, so where items overlap the one added last wins.
    for (auto it = _items.rbegin(); it != _items.rend(); ++it)
        if (isPointInNode(*it, point)) return *it;
    return nullptr;
}

void ScrollMenu::selectItem(Node* item) {
    // The old highlight goes first, so that at most one item shows as selected. A node that is no
    // menu item can still be selected, just without a highlight.
    if (MenuItem* previous = asMenuItem(_selectedItem)) previous->unselected();
    _selectedItem = item;
    if (MenuItem* menuItem = asMenuItem(item)) menuItem->selected();
}

bool ScrollMenu::onTouchBegan(Touch* touch, Event*) {
    if (!_touchEnabled || !isNodeShown(this)) return false;
    _touchedItem = getItemForTouch(touch);
    if (_touchedItem) selectItem(_touchedItem);
    // Returning false leaves the touch to other listeners, so a menu that does not scroll claims
    // only touches that hit an item.
    if (!_scrollEnabled) return _touchedItem != nullptr;
    // Empty parts of a scrolling list can be dragged too.
    return isOnContent(convertToNodeSpace(touch->getLocation()));
}

void ScrollMenu::onTouchMoved(Touch* touch, Event*) {
    if (!_touchEnabled) return;
    if (_scrollEnabled) {
        // The threshold is measured from where the touch began, so slow drags add up: in steps of
        // 2 the third one, at 6, starts the scroll. That step itself moves nothing; the content
        // follows from the next one.
        if (_scrolling) {
            scrollBy(kScrollTime, touch->getDelta(), false);
        } else if (touch->getStartLocation().distance(touch->getLocation()) > kScrollThreshold) {
            // From here the touch scrolls and activates nothing.
            _scrolling = true;
            if (MenuItem* item = asMenuItem(_touchedItem)) item->unselected();
            _selectedItem.reset();
            _touchedItem.reset();
        }
    }
    Node* item = getItemForTouch(touch);
    // Sliding off the item drops its highlight but keeps _touchedItem, so sliding back selects it
    // again below. Once a scroll has begun _touchedItem is null and nothing can be selected.
    if (item != _selectedItem) {
        if (MenuItem* selected = asMenuItem(_selectedItem)) selected->unselected();
        _selectedItem.reset();
    }
    if (item && !_selectedItem && item == _touchedItem) selectItem(item);
}

void ScrollMenu::onTouchEnded(Touch* touch, Event*) {
    if (!_touchEnabled) return;
    if (_scrollEnabled && _scrolling) finishScroll();
    Node* item = getItemForTouch(touch);
    // The touch must end on the item it began on while that is still highlighted. A drag has
    // cleared both pointers, so it never activates anything.
    if (item && item == _touchedItem && item == _selectedItem) {
        // Held through its callback, which may take it off the menu.
        IntrusivePtr<Node> keep(item);
        // Cleared before activate, so the callback finds no selection left. Members are written
        // again afterwards, so the menu itself must still exist when the callback returns.
        _selectedItem.reset();
        if (MenuItem* menuItem = asMenuItem(keep)) {
            menuItem->unselected();
            menuItem->activate();
        }
    }
    _selectedItem.reset();
    _touchedItem.reset();
}

void ScrollMenu::onTouchCancelled(Touch*, Event*) {
    // The touch flag is not tested here, so a touch under way when the menu was disabled still
    // gets its highlight and scroll state cleared.
    if (_scrollEnabled && _scrolling) finishScroll();
    if (MenuItem* item = asMenuItem(_touchedItem)) item->unselected();
    _selectedItem.reset();
    _touchedItem.reset();
}

Vec2 ScrollMenu::clampOffset(const Vec2& offset) const {
    const Size clip = _scissorRect.size;
    const Size content = getContentSize();
    bool mirrored = false;
    // When vertical scrolling is allowed, the sign of the cell height alone decides the direction;
    // the width counts only for a menu that scrolls just sideways.
    if (_allowScrollY) mirrored = _gridSize.height <= 0;
    else if (_allowScrollX) mirrored = _gridSize.width < 0;

    Vec2 result = offset;
    if (!mirrored) {
        // The offset runs from clip minus content up to 0: content of 500 in a clip of 300 allows
        // -200 to 0. The bound at 0 is applied last, so content smaller than the clip stays at 0.
        result.x = std::min(std::max(result.x, clip.width - content.width), 0.0f);
        result.y = std::min(std::max(result.y, clip.height - content.height), 0.0f);
    } else {
        // A grid growing down scrolls the other way, up to the overhang; sideways only a grid
        // that also grows left does, and one growing right keeps the usual bound.
        result.y = std::max(std::min(result.y, content.height - clip.height), 0.0f);
        if (_gridSize.width < 0) result.x = std::max(std::min(result.x, content.width - clip.width), 0.0f);
        else result.x = std::min(std::max(result.x, clip.width - content.width), 0.0f);
    }
    return result;
}

Vec2 ScrollMenu::snapOffset(const Vec2& offset) const {
    const Size clip = _scissorRect.size;
    const Size content = getContentSize();
    Vec2 result = offset;
    const float cellW = _gridSize.width;
    const float cellH = _gridSize.height;
    // Rounds to the nearest whole cell: with cells of 100, -130 gives trunc(1.8) = 1 and so -100,
    // while -160 gives trunc(2.1) = 2 and so -200. The far end is exempt as it need not fall on a
    // cell: content of 500 in a clip of 460 ends at -40, which rounding would pull back to 0.
    if (cellW != 0 && _allowScrollX && result.x != clip.width - content.width)
        result.x = -std::trunc(0.5f - result.x / cellW) * cellW;
    if (cellH != 0 && _allowScrollY) {
        float end = clip.height - content.height;
        // A grid growing down has positive offsets, so its end is positive too. The rounding needs
        // no such change: a cell of -80 and an offset of 130 give trunc(2.125) = 2 and so 160.
        if (cellH < 0) end = -end;
        if (result.y != end) result.y = -std::trunc(0.5f - result.y / cellH) * cellH;
    }
    // Rounding can step past the end, so the result is bounded once more.
    return clampOffset(result);
}

void ScrollMenu::scrollBy(float time, const Vec2& delta, bool animated) {
    const Vec2 target = clampOffset(_scrollOffset + delta);
    // Only the part of the move that fits is applied: at -180 with a limit of -200, a delta of -50
    // moves the content by -20.
    const Vec2 applied = target - _scrollOffset;
    _scrollOffset = target;
    const Vec2 move(_allowScrollX ? applied.x : 0.0f, _allowScrollY ? applied.y : 0.0f);
    // Every child of the clipped content moves, not just the items; unclipped children stay where
    // they are.
    for (Node* node : _container->getChildren()) {
        const Vec2 to = node->getPosition() + move;
        if (animated) node->runAction(MoveTo::create(time, to));
        else node->setPosition(to);
    }
    updateIndicator();
}

void ScrollMenu::finishScroll() {
    const Vec2 target = snapOffset(_scrollOffset);
    const Vec2 move = target - _scrollOffset;
    // EaseBackOut runs a little past the target and settles back. The offset below takes its final
    // value at once, while the nodes are still moving.
    for (Node* node : _container->getChildren())
        node->runAction(EaseBackOut::create(MoveTo::create(kScrollTime, node->getPosition() + move)));
    _scrollOffset = target;
    _scrolling = false;
    updateIndicator();
}

void ScrollMenu::updateIndicator() {
    static const std::string kBarPath = "scroll_indicator/bar";
    // Looked up on first need and then kept; a menu without a bar repeats the search on each call.
    if (!_indicatorBar) _indicatorBar = getNodeByPath(this, kBarPath);
    if (!_indicatorBar) return;
    const float clipHeight = _scissorRect.size.height;
    const float contentHeight = getContentSize().height;
    const float barHeight = _indicatorBar->getContentSize().height;
    const float travel = clipHeight - barHeight;
    float y = 0;
    if (_allowScrollY) {
        // Equal heights would make the division below one by zero, so the bar rests at its
        // starting place.
        if (contentHeight == clipHeight) y = _alignStart.y - barHeight * 0.5f;
        else y = _alignStart.y - (_scrollOffset.y / (contentHeight - clipHeight)) * travel - barHeight * 0.5f;
    }
    _indicatorBar->setPosition(Vec2(0, y));
}

void ScrollMenu::onMouseScroll(EventMouse* event) {
    if (!_scrollEnabled) return;
    const float wheel = event->getScrollY();
    Vec2 delta;
    // The wheel moves one axis, with vertical preferred; a menu that only scrolls sideways gets it
    // with the sign turned. At the default speed a wheel value of 1 scrolls by 50 units, without
    // snapping to the grid.
    if (_allowScrollY) delta = Vec2(0, wheel);
    else if (_allowScrollX) delta = Vec2(-wheel, 0);
    scrollBy(kScrollTime, delta * _mouseScrollSpeed, true);
}

void ScrollMenu::onKeyReleased(EventKeyboard::KeyCode key, Event*) {
    // The step keeps the sign of the cell size, so the arrows follow the grid's direction: with a
    // cell height of -80, the down arrow gives a delta of +80 and the content moves up. An axis
    // that may not scroll has a step of 0.
    const float stepX = _allowScrollX ? _gridSize.width : 0.0f;
    const float stepY = _allowScrollY ? _gridSize.height : 0.0f;
    Vec2 delta;
    switch (key) {
    case EventKeyboard::KeyCode::KEY_LEFT_ARROW: delta = Vec2(stepX, 0); break;
    case EventKeyboard::KeyCode::KEY_RIGHT_ARROW: delta = Vec2(-stepX, 0); break;
    case EventKeyboard::KeyCode::KEY_UP_ARROW: delta = Vec2(0, stepY); break;
    case EventKeyboard::KeyCode::KEY_DOWN_ARROW: delta = Vec2(0, -stepY); break;
    default: break;
    }
    scrollBy(kScrollTime, delta, true);
}

} // namespace cocos2d
