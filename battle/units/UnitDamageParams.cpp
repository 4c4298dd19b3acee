/*
 * Holds the numbers a unit hits and resists with, and settles hits between two such records. The
 * target's record runs computeDamage and applyEffects with the attacker's passed in; params and
 * the plain fields are the settings, states is what currently runs on the unit. Within a frame
 * getDamageOverTime has to come before update, which shortens the times it reads. Ranges and
 * chances draw from one shared generator, so an added or skipped draw shifts later results.
 */
#include "battle/units/UnitDamageParams.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "compat_crt.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

namespace {

// Indexed by Kind, so the order must match the enum. The words are also the prefixes of attribute
// and property names.
const char* const kKindWords[] = {"ice", "fire", "poison", "electro", "velocity"};

float attributeFloat(const pugi::xml_node& xml, const std::string& name) {
    return static_cast<float>(std::strtod(xml.attribute(name.c_str()).as_string(), nullptr));
}

// "name" else "fallback", read as strtod reads it; 0 when neither is there.
float attributeFloat(const pugi::xml_node& xml, const std::string& name, const std::string& fallback) {
    if (xml.attribute(name.c_str())) return attributeFloat(xml, name);
    return attributeFloat(xml, fallback);
}

// A single number or a range a-b split at the first '-' (so "-5" is 0..5).
void splitRange(const std::string& text, float& a, float& b) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) {
        a = strTo<float>(text);
        b = strTo<float>(text);
        return;
    }
    a = strTo<float>(text.substr(0, dash));
    b = strTo<float>(text.substr(dash + 1));
}

// "Rate", "Time" or "Resist" of an effect kind, set or added; any other field changes nothing.
void setEffectField(UnitDamageParams::EffectParams& p, const std::string& field, float a, float b, bool add) {
    // Only a rate has two ends; for a time or a resistance the second slot stays null and b is
    // dropped.
    float* targets[2] = {nullptr, nullptr};
    if (field == "Rate") {
        targets[0] = &p.rateL;
        targets[1] = &p.rateR;
    } else if (field == "Time") {
        targets[0] = &p.time;
    } else if (field == "Resist") {
        targets[0] = &p.resist;
    }
    const float values[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        if (!targets[i]) continue;
        *targets[i] = add ? *targets[i] + values[i] : values[i];
    }
}

} // namespace

float randomUnit() { return static_cast<float>(compat::rand() / 32767.0); }

float randomBetween(float a, float b) { return a + randomUnit() * (b - a); }

const char* UnitDamageParams::kindWord(int kind) {
    return kind >= 0 && kind < kKindCount ? kKindWords[kind] : "";
}

// Velocity keeps a value and a time like the rest, but getDamageOverTime skips it. load leaves
// this flag alone.
UnitDamageParams::UnitDamageParams(Unit* owner) : _owner(owner) { params[kVelocity].overTime = false; }

void UnitDamageParams::load(const pugi::xml_node& xml) {
    // Without a "positive" child the node is null and each attribute reads as 0 or false, so
    // loading overwrites earlier settings with zeros.
    pugi::xml_node positive = xml.child("positive");
    // True when the text begins with '1', 't', 'T', 'y' or 'Y', as pugixml reads a flag.
    isCanStoppedMove = positive.attribute("isCanStoppedMove").as_bool();
    damageL = attributeFloat(positive, "damage_l", "damage");
    damageR = attributeFloat(positive, "damage_r", "damage");
    armor = attributeFloat(positive, "armor");
    reflection = attributeFloat(positive, "reflection");
    dexterity = attributeFloat(positive, "dexterity");
    armorPenetrate = attributeFloat(positive, "armorPenetrate");
    for (int kind = 0; kind < kKindCount; ++kind) {
        const std::string word = kKindWords[kind];
        EffectParams& p = params[kind];
        p.rateL = attributeFloat(positive, word + "Rate_l", word + "Rate");
        p.rateR = attributeFloat(positive, word + "Rate_r", word + "Rate");
        p.time = attributeFloat(positive, word + "Time");
        p.resist = attributeFloat(positive, word + "Resist");
    }
}

bool UnitDamageParams::setParam(const std::string& name, const std::string& text) {
    float a = 0;
    float b = 0;
    // Single-valued fields take only a: "3-7" gives armor 3 but damage 3 to 7.
    splitRange(text, a, b);
    if (name == "damage") {
        damageL = a;
        damageR = b;
    } else if (name == "adddamage") {
        damageL += a;
        damageR += b;
    } else if (name == "armor") {
        armor = a;
    } else if (name == "addarmor") {
        armor += a;
    } else if (name == "armorPenetrate") {
        armorPenetrate = a;
    } else if (name == "addarmorPenetrate") {
        armorPenetrate += a;
    } else if (name == "reflection") {
        reflection = a;
    } else if (name == "addreflection") {
        reflection += a;
    } else if (name == "dexterity") {
        dexterity = a;
    } else if (name == "adddexterity") {
        dexterity += a;
    } else {
        for (int kind = 0; kind < kKindCount; ++kind) {
            const std::string word = kKindWords[kind];
            // "iceRate" leaves the field "Rate". A name starting with a kind word counts as known
            // even if its field matches nothing.
            if (startsWith(name, word)) {
                setEffectField(params[kind], name.substr(word.size()), a, b, false);
                return true;
            }
            if (startsWith(name, "add" + word)) {
                setEffectField(params[kind], name.substr(word.size() + 3), a, b, true);
                return true;
            }
        }
        return false;
    }
    return true;
}

void UnitDamageParams::reset() {
    for (EffectState& state : states) state = EffectState();
}

void UnitDamageParams::update(float dt) {
    for (EffectState& state : states) {
        // Clears total but keeps value, which applyEffects compares with the next hit.
        state.time = std::max(state.time - dt, 0.f);
        if (state.time <= 0) state.total = 0;
    }
    // A velocity effect runs out twice as fast as the others.
    states[kVelocity].time = std::max(states[kVelocity].time - dt, 0.f);
}

void UnitDamageParams::applyEffects(const UnitDamageParams& attacker) {
    for (int kind = 0; kind < kKindCount; ++kind) {
        const EffectParams& a = attacker.params[kind];
        EffectState& state = states[kind];
        // Times don't add up: a 2 s effect on one with 3 s left leaves 3 s.
        state.time = std::max(a.time, state.time);
        // Resist 0.25 turns a rate of 8 into 6, and 1 or more gives 0. The draw happens even for
        // kinds with zero rates.
        const float v = std::max(1 - params[kind].resist, 0.f) * randomBetween(a.rateL, a.rateR);
        state.value = std::max(state.value, v);
        state.time = std::max(state.time, 0.f);
        state.value = std::max(state.value, 0.f);
        // Adds the strongest value so far, not this hit's v: 6 followed by a weaker 4 makes 12.
        state.total += state.value;
    }
}

float UnitDamageParams::getDamageOverTime(float dt) const {
    float sum = 0;
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (!params[kind].overTime) continue;
        // The last slice counts only the time left: dt 0.5 with 0.25 s left at value 8 gives 2.
        sum += std::max(std::min(dt, states[kind].time), 0.f) * states[kind].value;
    }
    return std::max(sum, 0.f);
}

void UnitDamageParams::computeDamage(const UnitDamageParams& attacker, std::string& outcome, float& damage,
                                     float& absorbed) const {
    // The first test also saves a draw when there is no penetration.
    const bool penetrate = attacker.armorPenetrate > 0 && attacker.armorPenetrate > randomUnit();
    const float base = randomBetween(attacker.damageL, attacker.damageR);
    if (penetrate) {
        damage = std::max(base, 0.f);
    } else {
        // Armor 5 against base 12 gives damage 7, absorbed 5; against base 3, damage 0, absorbed
        // 3. A penetrating hit never writes absorbed, and a plain hit never writes outcome, so the
        // caller must initialise both.
        damage = std::max(base - armor, 0.f);
        absorbed = std::min(armor, base);
    }
    // A negative damage marks the reflected hit; returning here means dexterity isn't rolled.
    if (reflection > 0 && reflection > randomUnit()) {
        outcome = "reflection";
        damage = -damage;
        absorbed = -absorbed;
        return;
    }
    if (dexterity > 0 && dexterity > randomUnit()) {
        outcome = "dexterity";
        damage = 0;
    }
}

} // namespace cocos2d
