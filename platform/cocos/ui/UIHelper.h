#pragma once
#include <string>

namespace cocos2d {
class Node;
}

namespace cocos2d::ui {

class Widget;

class Helper {
public:
    // The first widget with that name, depth-first from the root (the root included); plain
    // nodes on the way are searched through too.
    static Widget* seekWidgetByName(Node* root, const std::string& name);
    // Applies the layout components below the root, parents before their children; call it after
    // the root's content size changes.
    static void doLayout(Node* rootNode);
};

} // namespace cocos2d::ui
