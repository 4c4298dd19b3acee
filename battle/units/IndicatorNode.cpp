/*
 * Builds the bars from tinted copies of one square picture and shows a fraction by changing a
 * bar's horizontal scale. init creates the sprites and keeps pointers to those that change later;
 * the setters use these pointers and do nothing while they are null.
 */
#include "battle/units/IndicatorNode.h"

#include <algorithm>

#include "2d/Sprite.h"
#include "framework/services/ImageManager.h"

namespace cocos2d {

namespace {

const float kBarWidth = 30;
const float kBarHeight = 4;

float clampFraction(float value) { return std::min(std::max(value, 0.f), 1.f); }

} // namespace

IntrusivePtr<IndicatorNode> IndicatorNode::create() { return make<IndicatorNode>(); }

Sprite* IndicatorNode::makeSprite(const std::string& name) {
    Sprite* sprite = ImageManager::shared().createSprite(name);
    // A missing picture still gives a bar node to scale, so the unit's rules work without art.
    return sprite ? sprite : Sprite::create();
}

bool IndicatorNode::init() {
    if (!Node::init()) return false;
    struct Row {
        Color3B color;
        float y;
        Sprite** field;
    };
    // Rows are added in this order and later children draw over earlier ones, so both backgrounds
    // must come before the bars. The red health background has no field because nothing changes it
    // afterwards.
    const Row rows[] = {
        {Color3B(220, 0, 0), 0, nullptr},
        {Color3B(188, 81, 0), kBarHeight, &_armorBackground},
        {Color3B(0, 192, 0), 0, &_healthBar},
        {Color3B(255, 255, 0), kBarHeight, &_armorBar},
    };
    for (const Row& row : rows) {
        Sprite* sprite = makeSprite("images/square.png");
        // Anchored at the lower left corner, a bar shrinks towards its left end instead of its
        // middle.
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setScale(kBarWidth, kBarHeight);
        sprite->setColor(row.color);
        sprite->setPosition(Vec2(0, row.y));
        addChild(sprite);
        if (row.field) *row.field = sprite;
    }
    setName("health_indicator");
    return true;
}

// A fraction of 0.5 gives a horizontal scale of 15, and 1.7 is cut to the full 30.
void IndicatorNode::setHealthFraction(float value) {
    if (_healthBar) _healthBar->setScaleX(clampFraction(value) * kBarWidth);
}

void IndicatorNode::setArmorFraction(float value) {
    if (_armorBar) _armorBar->setScaleX(clampFraction(value) * kBarWidth);
}

void IndicatorNode::setArmorVisible(bool visible) {
    if (_armorBackground) _armorBackground->setVisible(visible);
    if (_armorBar) _armorBar->setVisible(visible);
}

} // namespace cocos2d
