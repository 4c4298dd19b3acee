#include "battlescreen/ShowDamageComponent.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "battle/units/Unit.h"
#include "battlescreen/DamageNumberPool.h"
#include "compat_crt.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

namespace {

// The amount rounded half up, as whole-number text; empty for an amount that is no number. Any
// float amount fits the text, however far beyond an int it lies.
std::string damageText(float amount) {
    if (!std::isfinite(amount)) return std::string();
    char text[64];
    std::snprintf(text, sizeof(text), "%.0f", std::trunc(static_cast<double>(amount) + 0.5));
    return text;
}

} // namespace

ShowDamageComponent::ShowDamageComponent() = default;

ShowDamageComponent::~ShowDamageComponent() = default;

IntrusivePtr<ShowDamageComponent> ShowDamageComponent::create() { return make<ShowDamageComponent>(); }

void ShowDamageComponent::load(const pugi::xml_node& xml) {
    _nodePath = xml.attribute("nodepath").as_string();
    _offset = strTo<Point>(xml.attribute("offset").as_string());
    _minDamage = strTo<float>(xml.attribute("min_damage").as_string());
}

void ShowDamageComponent::onAttached() {
    auto* unit = dynamic_cast<Unit*>(getOwner());
    if (!unit) return;
    // Room for the children its description still adds and for the numbers shown at once, so
    // a number joining its unit in the battle does not grow the unit's child list.
    Vector<Node*>& children = unit->getChildren();
    children.reserve(children.size() + kChildRoom);
    // The unit holds this component for as long as it lives, so the handler cannot outlive it.
    unit->observerDamage.add(0, [this](float amount) { onDamage(amount); });
}

void ShowDamageComponent::onDamage(float amount) {
    int64_t seconds = 0;
    int64_t microseconds = 0;
    compat::gettimeofday(seconds, microseconds);
    if (amount < _minDamage) {
        const double since = static_cast<double>(seconds - _lastHitSeconds) +
                             static_cast<double>(microseconds - _lastHitMicroseconds) / 1e6;
        if (_pending > 0 && since > _window) _pending = 0;
        amount += _pending;
        _pending = amount;
        if (amount < _minDamage) {
            _lastHitSeconds = seconds;
            _lastHitMicroseconds = microseconds;
            return;
        }
        _pending = 0;
    }
    _lastHitSeconds = seconds;
    _lastHitMicroseconds = microseconds;
    const std::string text = damageText(amount);
    if (text.empty()) return;
    xmlLoader::setMacro("damage", text);
    IntrusivePtr<Node> number = DamageNumberPool::take(_nodePath);
    auto* unit = dynamic_cast<Unit*>(getOwner());
    if (!number || !unit) return;
    number->setPosition(_offset);
    unit->addChild(number, 0);
}

} // namespace cocos2d
