#pragma once
// A unit's health bar (and armour bar) above it, found by the unit under "health_indicator".
#include "2d/Node.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Sprite;

class IndicatorNode : public Node {
public:
    static IntrusivePtr<IndicatorNode> create();
    bool init() override;

    // Fractions are clamped to 0..1.
    virtual void setHealthFraction(float value);
    virtual void setArmorFraction(float value);
    virtual void setArmorVisible(bool visible);

    Sprite* getHealthBar() const { return _healthBar; }
    Sprite* getArmorBackground() const { return _armorBackground; }
    Sprite* getArmorBar() const { return _armorBar; }

protected:
    // A sprite frame known under the name, else the picture file of that name.
    static Sprite* makeSprite(const std::string& name);

    Sprite* _healthBar = nullptr;
    Sprite* _armorBackground = nullptr;
    Sprite* _armorBar = nullptr;
};

} // namespace cocos2d
