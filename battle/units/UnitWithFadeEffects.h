#pragma once
// A creep that shows the status effects running on it: an icon per effect above it, laid out in
// centred rows, an animation node per effect, and a tint that pulses towards the effect's colour
// while fire, ice or electro burn on it (taking turns when several do).
#include "battle/units/Unit.h"
#include "base/Types.h"

namespace cocos2d {

class UnitWithFadeEffects : public Unit {
public:
    static IntrusivePtr<UnitWithFadeEffects> create();

    UnitWithFadeEffects() = default;
    ~UnitWithFadeEffects() override;

    void update(float dt) override;
    void onLoaded() override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using Unit::setProperty;

    Node* getEffectIcon(int kind) const { return _icons[kind].get(); }
    Node* getEffectAnimation(int kind) const { return _animations[kind].get(); }
    int getIconsPerLine() const { return _iconsPerLine; }
    const Vec2& getIconGrid() const { return _iconGrid; }
    bool isFireTint() const { return _fireTint; }
    bool isIceTint() const { return _iceTint; }
    bool isElectroTint() const { return _electroTint; }

private:
    void updateIcons();
    void updateAnimations();
    void updateTint(float dt);
    bool effectShown(int kind) const;
    bool effectTinting(int kind) const;

    IntrusivePtr<Node> _skin;
    IntrusivePtr<Node> _icons[UnitDamageParams::kKindCount];
    IntrusivePtr<Node> _animations[UnitDamageParams::kKindCount];
    int _iconsPerLine = 10;
    Vec2 _iconGrid;
    float _icePhase = 0;
    float _firePhase = 0;
    float _electroPhase = 0;
    bool _fireTint = false;
    bool _iceTint = false;
    bool _electroTint = false;
    Color3B _colorFire{0, 0, 0};
    Color3B _colorIce{0, 0, 0};
    Color3B _colorElectro{0, 0, 0};
};

} // namespace cocos2d
