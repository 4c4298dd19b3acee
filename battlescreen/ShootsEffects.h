#pragma once
// The factory of shot effects: a splash, a laser beam, a lightning bolt with its spark, flames,
// a frozen look, ice patches on the routes, a healing glow or a described node. They only read
// the units; the map layer adds what comes back to its objects. The registries keep one spark
// and one fire per unit and the ice pieces per shooter; the map layer empties them at the end.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class ShootsEffectsIce;
class Unit;

struct UnitAddressLess {
    bool operator()(const IntrusivePtr<Unit>& a, const IntrusivePtr<Unit>& b) const { return a.get() < b.get(); }
};

using UnitRegistry = std::set<IntrusivePtr<Unit>, UnitAddressLess>;
using IceRegistry = std::map<IntrusivePtr<Unit>, std::vector<IntrusivePtr<ShootsEffectsIce>>, UnitAddressLess>;

// Units carrying a live spark, units carrying live flames, live ice pieces by shooter.
UnitRegistry& electroTargets();
UnitRegistry& fireTargets();
IceRegistry& iceByShooter();

// The effects of a description ("type:...,key:value"); none for an unknown type. Not yet added
// to any parent.
std::vector<IntrusivePtr<Node>> createShootsEffects(Unit* shooter, Unit* target, const std::string& description);
// Empties the spark and ice registries (fires leave theirs as they go) and starts the effects'
// generator afresh.
void clearShootsEffectsRegistries();
// Rings of ice around the centre, kept where they lie near a sea route (else an earth route).
void layoutIcePieces(Unit* shooter, const Vec2& center, float radius, std::vector<Vec2>& out, float tolerance);
// 0 .. 32767 from the effects' own generator, apart from the battle's.
int shootsEffectsRandom();
// shootsEffectsRandom() / 32767.
float randomFraction();
// "isometricValue", or 1 (with one log line) when it is missing or 0.
float isometricDivisor();

} // namespace cocos2d
