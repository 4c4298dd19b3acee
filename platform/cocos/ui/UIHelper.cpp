/*
 * Walks node trees recursively, either to find a widget by name or to refresh layout components; a
 * null root is accepted and does nothing.
 */
#include "ui/UIHelper.h"

#include "2d/Node.h"
#include "ui/UILayoutComponent.h"
#include "ui/UIWidget.h"

namespace cocos2d::ui {

Widget* Helper::seekWidgetByName(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (root->getName() == name) {
        // A plain node with the right name does not end the search; its children are still tried.
        if (auto* widget = dynamic_cast<Widget*>(root)) return widget;
    }
    for (Node* child : root->getChildren()) {
        if (Widget* found = seekWidgetByName(child, name)) return found;
    }
    return nullptr;
}

void Helper::doLayout(Node* rootNode) {
    if (!rootNode) return;
    // A snapshot: game overrides of setContentSize may reshape the tree.
    Vector<Node*> children = rootNode->getChildren();
    for (Node* child : children) {
        // Only nodes below the root are refreshed; the root's own layout component is left alone.
        if (auto* layout = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::COMPONENT_NAME)))
            layout->refreshLayout();
        doLayout(child);
    }
}

} // namespace cocos2d::ui
