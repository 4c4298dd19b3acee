#pragma once
// The menu of the game's lists and grids: items kept in order and laid out on a grid (with
// forced row breaks), highlighted and activated by touch like an engine menu, scrolled by
// dragging with a snap back to the grid, by the mouse wheel and by the arrow keys, all inside a
// clipped area with an optional scroll-indicator bar ("scroll_indicator/bar").
#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouch.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/Scissor.h"

namespace cocos2d {

class EventMouse;
class Touch;

class ScrollMenu : public Scissor<Layer> {
public:
    ScrollMenu() = default;
    ~ScrollMenu() override;
    static IntrusivePtr<ScrollMenu> create();
    bool init() override;

    virtual Vec2 getScrollOffset() const { return _scrollOffset; }
    virtual int getColumns() const { return _columns; }
    virtual void setColumns(int columns) { _columns = columns; }
    virtual bool getAllowScrollByX() const { return _allowScrollX; }
    virtual void setAllowScrollByX(bool allow) { _allowScrollX = allow; }
    virtual bool getAllowScrollByY() const { return _allowScrollY; }
    virtual void setAllowScrollByY(bool allow) { _allowScrollY = allow; }
    virtual Size getGridSize() const { return _gridSize; }
    virtual void setGridSize(const Size& size) { _gridSize = size; }
    virtual Vec2 getAlignStartPosition() const { return _alignStart; }
    virtual void setAlignStartPosition(const Vec2& position) { _alignStart = position; }
    virtual float getMouseScrollSpeed() const { return _mouseScrollSpeed; }
    virtual void setMouseScrollSpeed(float speed) { _mouseScrollSpeed = speed; }

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setMouseScrollEnabled(bool enabled);
    bool isMouseScrollEnabled() const { return _mouseScrollEnabled; }
    bool isScrolling() const { return _scrolling; }

    // A new menu item, added to the clipped content and appended to the items.
    IntrusivePtr<Node> addMenuItem(const std::string& imageNormal, const std::string& imageSelected,
                                   const std::string& imageDisabled, const std::string& font, const std::string& text,
                                   const std::function<void(Ref*)>& callback);
    // Added to the clipped content and appended to the items; no layout.
    void addItem(const IntrusivePtr<Node>& item);
    // Room for that many more items, for a caller that knows how many it will add.
    void reserveItems(size_t count);
    // Rows are left as they are until the next layout.
    void removeItem(const IntrusivePtr<Node>& item);
    // Row breaks stay; clearRowBreaks drops them.
    void removeAllItems();
    void addRowBreak();
    void clearRowBreaks() { _rowBreaks.clear(); }
    const std::vector<IntrusivePtr<Node>>& getItems() const { return _items; }

    // The first item of that name, or null; the menu-item form is null also for other nodes.
    Node* getItemByName(const std::string& name) const;
    MenuItem* getMenuItemByName(const std::string& name) const;

    // Sets the column count (through setColumns, so a derived menu sees it) and lays out.
    void align(int columns);
    std::vector<std::vector<IntrusivePtr<Node>>> getRows() const { return _rows; }
    int getItemRow(Node* item) const;

    void scrollBy(float time, const Vec2& delta, bool animated);

    // The clipped content first, then the unclipped children.
    using Scissor<Layer>::getChildByName;
    Node* getChildByName(const std::string& name) const override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void onMouseScroll(EventMouse* event);
    // The arrows scroll by one cell.
    void onKeyReleased(EventKeyboard::KeyCode key, Event* event) override;

protected:
    Node* getItemForTouch(Touch* touch);
    bool isOnContent(const Vec2& nodePoint) const;
    void selectItem(Node* item);
    Vec2 clampOffset(const Vec2& offset) const;
    Vec2 snapOffset(const Vec2& offset) const;
    void finishScroll();
    void updateIndicator();

private:
    bool _touchEnabled = false;
    bool _scrollEnabled = false;
    bool _mouseScrollEnabled = false;
    IntrusivePtr<Node> _selectedItem;
    IntrusivePtr<Node> _touchedItem;
    std::vector<IntrusivePtr<Node>> _items;
    std::vector<std::vector<IntrusivePtr<Node>>> _rows;
    std::vector<int> _rowBreaks;
    bool _scrolling = false;
    Vec2 _scrollOffset;
    int _columns = 99999;
    bool _allowScrollX = true;
    bool _allowScrollY = true;
    Size _gridSize;
    Vec2 _alignStart;
    float _mouseScrollSpeed = 50;
    IntrusivePtr<Node> _indicatorBar;
    IntrusivePtr<EventListenerTouchOneByOne> _touchListener;
    IntrusivePtr<EventListenerMouse> _mouseListener;
    IntrusivePtr<EventListenerKeyboard> _keyboardListener;
};

} // namespace cocos2d
