/*
 * Sizes and places a node from its parent's content size. bindLayoutComponent finds or attaches
 * the component, and refreshLayout applies the stored rules, size first because a right, top or
 * centred position depends on the new size. Changing a setting moves nothing by itself:
 * refreshLayout has to be called afterwards.
 */
#include "ui/UILayoutComponent.h"

#include <algorithm>

#include "2d/Node.h"

namespace cocos2d::ui {

const std::string LayoutComponent::COMPONENT_NAME = "LayoutComponent";

LayoutComponent* LayoutComponent::create() {
    auto* component = new LayoutComponent();
    return autoreleasedIf(component, component->init());
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (!node) return nullptr;
    // Binding twice gives the same component, so settings made earlier survive.
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(COMPONENT_NAME))) return existing;
    LayoutComponent* component = create();
    if (!component || !node->addComponent(component)) return nullptr;
    return component;
}

bool LayoutComponent::init() {
    // The name is the key under which bindLayoutComponent looks the component up.
    setName(COMPONENT_NAME);
    return true;
}

namespace {

// Where the node's left (or bottom) edge must go -> its position, given its anchor.
float positionFor(float lowEdge, float size, float anchor) { return lowEdge + anchor * size; }

} // namespace

void LayoutComponent::refreshLayout() {
    Node* node = getOwner();
    if (!node || !node->getParent()) return;
    const Size parent = node->getParent()->getContentSize();

    Size size = node->getContentSize();
    // In a parent 100 wide, margins of 30 and 20 leave 50; margins of 60 and 60 would give -20 and
    // are held at 0.
    if (_stretchWidth) size.width = std::max(0.0f, parent.width - _leftMargin - _rightMargin);
    else if (_usingPercentSize) size.width = parent.width * _percentSize.x;
    if (_stretchHeight) size.height = std::max(0.0f, parent.height - _bottomMargin - _topMargin);
    else if (_usingPercentSize) size.height = parent.height * _percentSize.y;
    if (!size.equals(node->getContentSize())) node->setContentSize(size);

    // A node that ignores its anchor for positioning is placed by its bottom-left corner.
    Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : node->getAnchorPoint();
    // Starting from the current position leaves an axis untouched when no edge, stretch or
    // percentage governs it.
    Vec2 pos = node->getPosition();

    if (_stretchWidth) {
        pos.x = positionFor(_leftMargin, size.width, anchor.x);
    } else {
        switch (_horizontalEdge) {
        case HorizontalEdge::Left: pos.x = positionFor(_leftMargin, size.width, anchor.x); break;
        case HorizontalEdge::Right:
            // Parent width 200, right margin 10, width 50 and anchor 0.5 put the left edge at 140
            // and the position at 165.
            pos.x = positionFor(parent.width - _rightMargin - size.width, size.width, anchor.x);
            break;
        case HorizontalEdge::Center: pos.x = positionFor((parent.width - size.width) / 2, size.width, anchor.x); break;
        case HorizontalEdge::None:
            // The fraction places the anchor point itself, with no correction for size: 0.25 of a
            // parent 200 wide is x = 50.
            if (_usingPercentPosition) pos.x = parent.width * _percentPosition.x;
            break;
        }
    }
    if (_stretchHeight) {
        pos.y = positionFor(_bottomMargin, size.height, anchor.y);
    } else {
        switch (_verticalEdge) {
        case VerticalEdge::Bottom: pos.y = positionFor(_bottomMargin, size.height, anchor.y); break;
        case VerticalEdge::Top:
            pos.y = positionFor(parent.height - _topMargin - size.height, size.height, anchor.y);
            break;
        case VerticalEdge::Center:
            pos.y = positionFor((parent.height - size.height) / 2, size.height, anchor.y);
            break;
        case VerticalEdge::None:
            if (_usingPercentPosition) pos.y = parent.height * _percentPosition.y;
            break;
        }
    }
    if (pos != node->getPosition()) node->setPosition(pos);
}

} // namespace cocos2d::ui
