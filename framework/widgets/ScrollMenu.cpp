#include "framework/widgets/ScrollMenu.h"

namespace cocos2d {

IntrusivePtr<ScrollMenu> ScrollMenu::create() { return make<ScrollMenu>(); }

bool ScrollMenu::init() { return true; }

IntrusivePtr<Node> ScrollMenu::addMenuItem(const std::string&, const std::string&, const std::string&,
                                           const std::string&, const std::string&,
                                           const std::function<void(Ref*)>&) {
    // A bare node stands in for the menu item until the item widget exists; the description
    // applied to it afterwards names it and places it.
    IntrusivePtr<Node> item(Node::create());
    addItem(item);
    return item;
}

void ScrollMenu::addItem(const IntrusivePtr<Node>& item) {
    if (!item) return;
    addChild(item);
    _items.push_back(item);
}

Node* ScrollMenu::getItemByName(const std::string& name) const {
    for (const IntrusivePtr<Node>& item : _items) {
        if (item->getName() == name) return item;
    }
    return nullptr;
}

Node* ScrollMenu::getMenuItemByName(const std::string& name) const { return getItemByName(name); }

void ScrollMenu::align(int columns) { setColumns(columns); }

Node* ScrollMenu::getChildByName(const std::string& name) const {
    if (Node* node = _container->getChildByName(name)) return node;
    return Layer::getChildByName(name);
}

} // namespace cocos2d
