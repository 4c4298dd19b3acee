/*
 * Turns the unit's damage state into visuals once per frame. onLoaded() looks up the skin, icon
 * and animation nodes by name, and update() then lets the base unit step before refreshing icons,
 * animations and tint from what that step left. The tint flags and phases persist between frames,
 * which is what lets a pulse continue and pass from one effect to another.
 */
#include "battle/units/UnitWithFadeEffects.h"

#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

namespace {

constexpr int kKinds = UnitDamageParams::kKindCount;

// White at x = 0, the colour at x = 1; single-precision on purpose, as the pulse always was.
// A fire phase runs a frame past 1 before it wraps, so x dips below 0 once a pulse: the channel
// is held to 0..255 instead of wrapping round to a dark flash.
GLubyte pulseChannel(GLubyte channel, float x) {
    // For a channel of 0 at x = 0.5 this gives 127.5, cut to 127; a channel of 255 stays 255 at
    // every x.
    const float value = (1.0f + (static_cast<float>(channel) / 255.0f - 1.0f) * x) * 255.0f;
    const int truncated = static_cast<int>(value);
    return static_cast<GLubyte>(truncated < 0 ? 0 : truncated > 255 ? 255 : truncated);
}

} // namespace

IntrusivePtr<UnitWithFadeEffects> UnitWithFadeEffects::create() { return make<UnitWithFadeEffects>(); }

UnitWithFadeEffects::~UnitWithFadeEffects() = default;

bool UnitWithFadeEffects::setProperty(const std::string& name, const std::string& value) {
    // The colour fields start black; a property given with an empty value selects the stock colour
    // instead.
    if (name == "color_fire") _colorFire = strTo<Color3B>(value.empty() ? "FF0000" : value);
    else if (name == "color_ice") _colorIce = strTo<Color3B>(value.empty() ? "00FFFF" : value);
    else if (name == "color_electro") _colorElectro = strTo<Color3B>(value.empty() ? "FFFF00" : value);
    else return Unit::setProperty(name, value);
    return true;
}

void UnitWithFadeEffects::onLoaded() {
    Unit::onLoaded();
    _skin = getChildByName("skin");
    if (Node* icons = getNodeByPath(this, "effect_icons")) {
        for (int kind = 0; kind < kKinds; ++kind)
            _icons[kind] = icons->getChildByName(UnitDamageParams::kindWord(kind));
        // The present count is the default text, so a file without the parameter keeps 10.
        const int perLine = strTo<int>(_params.get("effect_icons_maxline", toStr(_iconsPerLine)));
        // The rows divide by it.
        if (perLine > 0) _iconsPerLine = perLine;
        else logMessage("creep [%s]: effect_icons_maxline %d refused, %d kept", getName().c_str(), perLine, _iconsPerLine);
        _iconGrid = strTo<Point>(_params.get("effect_icons_grid", ""));
    }
    if (Node* animations = getNodeByPath(this, "effect_animations")) {
        for (int kind = 0; kind < kKinds; ++kind)
            _animations[kind] = animations->getChildByName(UnitDamageParams::kindWord(kind));
    }
}

bool UnitWithFadeEffects::effectShown(int kind) const { return _damage.states[kind].total > 0; }

bool UnitWithFadeEffects::effectTinting(int kind) const {
    // A kind resisted by half or more still shows its icon and animation but leaves the colour
    // alone.
    return effectShown(kind) && _damage.params[kind].resist < 0.5f;
}

void UnitWithFadeEffects::update(float dt) {
    Unit::update(dt);
    updateIcons();
    updateAnimations();
    updateTint(dt);
}

void UnitWithFadeEffects::updateIcons() {
    Node* visible[kKinds] = {};
    int count = 0;
    for (int kind = 0; kind < kKinds; ++kind) {
        const bool shown = effectShown(kind) && _health > 0;
        if (Node* icon = _icons[kind].get()) icon->setVisible(shown);
        // A shown kind without an icon node still takes a place, so the row keeps a gap there; the
        // layout below skips the null.
        if (shown) visible[count++] = _icons[kind].get();
    }
    // With 12 shown and 10 per line, rows is 1: row 0 places 10 and row 1 the remaining 2. With
    // exactly 10, the last row has n = 0 and places nothing.
    const int rows = count / _iconsPerLine;
    int next = 0;
    for (int row = 0; row <= rows; ++row) {
        const int n = row == rows ? count % _iconsPerLine : _iconsPerLine;
        for (int j = 0; j < n && next < count; ++j, ++next) {
            Node* icon = visible[next];
            if (!icon) continue;
            // Centres the row on x = 0: three icons on a grid 20 wide stand at -20, 0 and 20.
            icon->setPosition(Vec2(j * _iconGrid.x - (n - 1) * 0.5f * _iconGrid.x, row * _iconGrid.y));
        }
    }
}

void UnitWithFadeEffects::updateAnimations() {
    const bool alive = getCurrentStateId() != kStateDeath && _health > 0;
    for (int kind = 0; kind < kKinds; ++kind) {
        if (Node* animation = _animations[kind].get()) animation->setVisible(alive && effectShown(kind));
    }
}

void UnitWithFadeEffects::updateTint(float dt) {
    using P = UnitDamageParams;
    Color3B colour(255, 255, 255);
    // When no time is left the colour falls back to white, while flags and phases keep their last
    // values for the next burn.
    const bool burning = _damage.states[P::kFire].time > 0 || _damage.states[P::kIce].time > 0 ||
                         _damage.states[P::kElectro].time > 0;
    if (burning) {
        const bool f = effectTinting(P::kFire);
        const bool i = effectTinting(P::kIce);
        const bool e = effectTinting(P::kElectro);
        const int n = (f ? 1 : 0) + (i ? 1 : 0) + (e ? 1 : 0);
        // A lone effect needs no turns: its flag is set outright and the others are cleared,
        // whatever the phases hold.
        if (n == 1) {
            _fireTint = f;
            _iceTint = i;
            _electroTint = e;
        } else if (n == 0) {
            _fireTint = _iceTint = _electroTint = false;
        } else {
            // Each tinting effect gets its turn, fire first.
            if (f) {
                if (_firePhase < 1) {
                    _fireTint = true;
                    _iceTint = _electroTint = false;
                } else if (_fireTint && _firePhase > 1) {
                    _fireTint = false;
                }
            }
            if (i && !_fireTint) {
                if (_icePhase < 1) {
                    _iceTint = true;
                    _fireTint = _electroTint = false;
                } else if (_iceTint && _icePhase > 1) {
                    _iceTint = false;
                }
            }
            if (e && !_fireTint) {
                if (!_iceTint && _electroPhase < 1) {
                    _electroTint = true;
                    _fireTint = _iceTint = false;
                } else if (!_iceTint && _electroTint && _electroPhase > 1) {
                    _electroTint = false;
                }
            }
        }

        float* phase = nullptr;
        const Color3B* target = nullptr;
        if (_fireTint) {
            // Wrapped before the step is added, so 0.98 plus 0.05 stays at 1.03 until the next
            // frame, where the turn-taking above sees a phase past 1 and ends fire's turn.
            if (_firePhase > 1) _firePhase -= 1;
            _firePhase += dt;
            phase = &_firePhase;
            target = &_colorFire;
        } else if (_iceTint) {
            _icePhase += dt;
            if (_icePhase > 1) _icePhase -= 1;
            phase = &_icePhase;
            target = &_colorIce;
        } else if (_electroTint) {
            _electroPhase += dt;
            if (_electroPhase > 1) _electroPhase -= 1;
            phase = &_electroPhase;
            target = &_colorElectro;
        }
        if (phase) {
            // Folds the phase into a rise and fall: 0.25 gives 0.5, 0.5 gives the full colour at
            // 1, and 0.75 gives 0.5 again.
            float x = 2 * *phase;
            if (x > 1) x = 2 - x;
            colour = Color3B(pulseChannel(target->r, x), pulseChannel(target->g, x), pulseChannel(target->b, x));
        }
    }
    // The same colour most frames: set again, it would be passed down the children for nothing.
    auto tint = [&colour](Node* node) {
        // The displayed colour is compared too, since a parent's cascading colour can change it
        // while the node's own stays the same.
        if (node->getColor() != colour || node->getDisplayedColor() != colour) node->setColor(colour);
    };
    tint(this);
    // The body is drawn by the skin, which does not take its parent's colour; the health bar
    // and the icons keep their own.
    if (_skin) tint(_skin);
}

} // namespace cocos2d
