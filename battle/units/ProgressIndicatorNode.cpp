/*
 * Stacks a full-width ProgressTimer over a background sprite and turns a health fraction into the
 * visible width of the bar. Armour calls are accepted and change nothing.
 */
#include "battle/units/ProgressIndicatorNode.h"

#include <algorithm>

#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"

namespace cocos2d {

IntrusivePtr<ProgressIndicatorNode> ProgressIndicatorNode::create() { return make<ProgressIndicatorNode>(); }

bool ProgressIndicatorNode::init() {
    // The node's own init, not the two-row bar of the base.
    if (!Node::init()) return false;
    Sprite* background = makeSprite("gamescene::hp_progress_bg.png");
    background->setAnchorPoint(Vec2(0, 0));
    addChild(background);

    _progress = ProgressTimer::create(makeSprite("gamescene::hp_progress.png"));
    _progress->setAnchorPoint(Vec2(0, 0));
    _progress->setType(ProgressTimer::Type::BAR);
    // Changing along x alone from a midpoint at x 0 makes the bar shrink towards its left edge.
    _progress->setBarChangeRate(Vec2(1, 0));
    _progress->setMidpoint(Vec2(0, 0));
    _progress->setPercentage(100);
    addChild(_progress);
    // Unit::onLoaded looks its indicator up by this name.
    setName("health_indicator");
    return true;
}

// Clamped before scaling: 1.5 shows 100, -0.2 shows 0.
void ProgressIndicatorNode::setHealthFraction(float value) {
    if (_progress) _progress->setPercentage(std::min(std::max(value, 0.f), 1.f) * 100);
}

void ProgressIndicatorNode::setArmorFraction(float) {}

void ProgressIndicatorNode::setArmorVisible(bool) {}

} // namespace cocos2d
