/*
 * Turns a shot's textual description into nodes and holds the state those effects share: the
 * registries and a private random generator. createShootsEffects picks one branch by the type key,
 * takes the look from the description and body offsets and scales from the target's own
 * parameters, and returns the nodes that could be made. An empty result is normal, for example
 * when a second ice hit only renews patches already lying. The registries hold references to
 * units, so a listed unit stays in memory until its entry goes.
 */
#include "battlescreen/ShootsEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/ShootsEffectHealing.h"
#include "battlescreen/ShootsEffectLaser.h"
#include "battlescreen/ShootsEffectsBullet.h"
#include "battlescreen/ShootsEffectsElectro.h"
#include "battlescreen/ShootsEffectsFire.h"
#include "battlescreen/ShootsEffectsFreezing.h"
#include "battlescreen/ShootsEffectsIce.h"
#include "battlescreen/ShootsEffectsLighting.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/TripleRoute.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"

namespace cocos2d {
namespace {

// A number of a description or a unit; an absent key reads as 0.
float number(const ParamCollection& params, const std::string& key) { return strTo<float>(params.get(key)); }

Vec2 point(const ParamCollection& params, const std::string& key) { return strTo<Point>(params.get(key)); }

// The match is exact: 135, 225 and 315 give 1, 2 and 3, anything else, 45 or 134 included, gives
// 0. A shooter facing 225 thus reads the key position2.
int facingIndex(int angle) {
    switch (angle) {
        case 135: return 1;
        case 225: return 2;
        case 315: return 3;
        default: return 0;
    }
}

} // namespace

UnitRegistry& electroTargets() {
    static UnitRegistry registry;
    return registry;
}

UnitRegistry& fireTargets() {
    static UnitRegistry registry;
    return registry;
}

IceRegistry& iceByShooter() {
    static IceRegistry registry;
    return registry;
}

namespace {

// The effects' own generator (the engine's formula, a state apart): what is drawn never takes a
// number from the battle's generator, so a battle comes out the same shown or headless.
uint32_t& effectsRandomState() {
    static uint32_t state = 1;
    return state;
}

} // namespace

// With the state back at 1, the same order of calls draws the same numbers again. A spark that
// outlasts the clearing does no harm: its destructor's erase finds no entry.
void clearShootsEffectsRegistries() {
    electroTargets().clear();
    iceByShooter().clear();
    effectsRandomState() = 1;
}

int shootsEffectsRandom() {
    uint32_t& state = effectsRandomState();
    // Unsigned arithmetic wraps modulo 2^32, which the formula relies on. From state 1 the new
    // state is 2745024, and its bits 16 to 30 give 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

// Both ends can occur, 0 as well as 1.
float randomFraction() { return static_cast<float>(shootsEffectsRandom()) / 32767.0f; }

// The result is never 0, so callers may divide by it.
float isometricDivisor() {
    const float value = Config::shared().get<float>("isometricValue");
    if (value != 0) return value;
    static bool warned = false;
    if (!warned) {
        warned = true;
        logMessage("isometricValue is missing or 0; 1 taken");
    }
    return 1.0f;
}

// Rings lie 30 apart from a random first radius of up to 30. With radius 100 and a first ring at
// 15 they are 15, 45 and 75, with 3, 9 and 15 candidate points. Points are appended to out, which
// is not cleared; without a shooter or a board none are added.
void layoutIcePieces(Unit* shooter, const Vec2& center, float radius, std::vector<Vec2>& out, float tolerance) {
    const GameBoard* board = shooter ? shooter->getBoard() : nullptr;
    float b = randomFraction() * 30;
    while (radius > b) {
        // Circumference over 30, so neighbours are about 30 apart. Below a radius of about 9.55 n
        // is under 2 and the ring is skipped.
        const int n = static_cast<int>(b * static_cast<float>(M_PI) * 2 / 30);
        if (n >= 2) {
            // Turns each ring by a random part of about one step: up to 40 degrees for 9 points.
            const float a0 = randomFraction() * static_cast<float>(360 / n) * static_cast<float>(M_PI) / 180;
            const float step = 2 * static_cast<float>(M_PI) / static_cast<float>(n);
            for (int i = 0; i < n; ++i) {
                const float theta = static_cast<float>(i) * step + a0;
                const Vec2 p = center + Vec2(std::cos(theta) * b, std::sin(theta) * b * 0.5f);
                if (!board) continue;
                bool near = false;
                for (int type : {Unit::kLayerSea, Unit::kLayerEarth}) {
                    for (const TripleRoute& route : board->getRoutes()) {
                        if (route.type == type && isNearPolyline(p, route.main, tolerance)) {
                            near = true;
                            break;
                        }
                    }
                    // The inner break leaves only the route loop; this one skips the second type,
                    // so a point near both kinds of route is added once.
                    if (near) break;
                }
                if (near) out.push_back(p);
            }
        }
        b += 30;
    }
}

std::vector<IntrusivePtr<Node>> createShootsEffects(Unit* shooter, Unit* target, const std::string& description) {
    std::vector<IntrusivePtr<Node>> effects;
    if (!shooter || !target) return effects;
    const ParamCollection params(description);
    const std::string type = params.get("type");
    const ParamCollection& unit = target->getParamCollection();

    if (type == "bullet") {
        if (auto effect = ShootsEffectsBullet::create(target->getPosition())) effects.emplace_back(effect);
    } else if (type == "laser") {
        const std::string key = "position" + toStr(facingIndex(shooter->getFacingAngle()));
        const Vec2 offset = point(params, key);
        const float width = strTo<float>(params.get("width", "1"));
        const Color3B color = strTo<Color3B>(params.get("color", "FF0000"));
        if (auto effect = ShootsEffectLaser::create(shooter, target, offset, width, color)) effects.emplace_back(effect);
    } else if (type == "lighting") {
        const std::string byAngle = "offset" + toStr(shooter->getFacingAngle());
        // An offset for the shooter's exact angle, such as offset135, wins over the plain one.
        const Vec2 offset = point(params, params.has(byAngle) ? byAngle : "offset");
        const float lifetime = strTo<float>(params.get("lifetime", "0.5f"));
        if (auto bolt = ShootsEffectsLighting::create(shooter, target, offset, params.get("animatepath"), lifetime))
            effects.emplace_back(bolt);
        // Null for a target that already carries a spark, so a repeated hit returns just the bolt.
        if (auto spark = ShootsEffectsElectro::create(target, point(unit, "body"), number(unit, "electro_scale"),
                                                      params.get("animatesparkpath")))
            effects.emplace_back(spark);
    } else if (type == "fire") {
        if (auto fire = ShootsEffectsFire::create(target, point(unit, "fire_pos"), number(unit, "fire_scale"),
                                                  params.get("animatepath")))
            effects.emplace_back(fire);
    } else if (type == "ice") {
        const float radius = shooter->getRadius();
        const float duration = shooter->getDamageParams().params[UnitDamageParams::kVelocity].time;
        IceRegistry& registry = iceByShooter();
        // The ice lies around the shooter, not the target, so the shooter is the key. An entry
        // appears only when a piece is stored; a shooter with no route in reach is therefore laid
        // out again at its next hit.
        auto entry = registry.find(IntrusivePtr<Unit>(shooter));
        if (entry == registry.end()) {
            std::vector<Vec2> points;
            layoutIcePieces(shooter, shooter->getPosition(), radius, points, 20);
            for (const Vec2& p : points) {
                IntrusivePtr<ShootsEffectsIce> piece = ShootsEffectsIce::create(p, duration);
                if (!piece) continue;
                effects.emplace_back(piece);
                registry[IntrusivePtr<Unit>(shooter)].push_back(piece);
            }
        } else {
            for (const auto& piece : entry->second) {
                piece->duration = duration;
                piece->elapsed = 0;
            }
        }
    } else if (type == "medic") {
        if (auto glow = ShootsEffectHealing::create(target, params.get("image"), params.get("animation")))
            effects.emplace_back(glow);
    } else if (type == "custom") {
        if (IntrusivePtr<Node> node = xmlLoader::loadNode(params.get("effect"))) {
            node->setPosition(target->getPosition());
            effects.push_back(node);
        }
    } else if (type == "freezing") {
        // The clamp works on long long, before the narrowing cast, so a huge number in the text
        // ends at 100000 instead of overflowing.
        const int z = static_cast<int>(
            std::clamp<long long>(std::strtoll(params.get("z", "2").c_str(), nullptr, 10), -100000, 100000));
        const bool hide = strTo<bool>(params.get("hideunit", "yes"));
        const Vec2 anchor = params.has("center") ? point(params, "center") : Vec2(0.5f, 0);
        if (auto frozen = ShootsEffectsFreezing::create(target, point(unit, "freezing_pos"),
                                                        anchor, number(unit, "freezing_scale"), hide, z)) {
            // Holds until the first update, when updateOrder replaces it with the target's order
            // plus z.
            frozen->setLocalZOrder(z);
            effects.emplace_back(frozen);
        }
    }
    return effects;
}

} // namespace cocos2d
