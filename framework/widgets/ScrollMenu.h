#pragma once
// The list and grid menu of the game's screens, as far as descriptions reach it: items kept in
// order, found by name, laid out by column count, plus the unclipped children. Touch, scrolling
// and the grid geometry belong to the widget proper and are not here yet.
#include <functional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/Scissor.h"

namespace cocos2d {

class ScrollMenu : public Scissor<Layer> {
public:
    ScrollMenu() = default;
    static IntrusivePtr<ScrollMenu> create();
    bool init() override;

    virtual int getColumns() const { return _columns; }
    virtual void setColumns(int columns) { _columns = columns; }

    // A new item, added to the clipped content and appended to the items.
    IntrusivePtr<Node> addMenuItem(const std::string& imageNormal, const std::string& imageSelected,
                                   const std::string& imageDisabled, const std::string& font, const std::string& text,
                                   const std::function<void(Ref*)>& callback);
    void addItem(const IntrusivePtr<Node>& item);
    // The first item of that name, or null.
    Node* getItemByName(const std::string& name) const;
    Node* getMenuItemByName(const std::string& name) const;

    // Sets the column count (through setColumns, so a derived menu sees it) and lays out.
    void align(int columns);

    // The clipped content first, then the unclipped children.
    using Scissor<Layer>::getChildByName;
    Node* getChildByName(const std::string& name) const override;

private:
    std::vector<IntrusivePtr<Node>> _items;
    int _columns = 99999;
};

} // namespace cocos2d
