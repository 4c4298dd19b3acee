/*
 * Flies a projectile from its shooter to one target and deals the hit on arrival. launch fixes the
 * start and the aim; after that each onReadyFireUpdate asks nextPosition for a step along the line
 * or the parabola, turns the bullet and moves it. Arrival pushes the die event and processes it at
 * once, so onDeath can run inside nextPosition. The AsLoaded methods let a finished bullet be
 * reset and flown again, and they must cover whatever a flight changes.
 */
#include "battle/units/Bullet.h"

#include <cmath>
#include <typeinfo>

#include "battle/GameBoard.h"
#include "battle/units/UnitUpgrader.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

namespace {

// The point a target's parameter names (empty or missing: the origin).
Vec2 paramPoint(Unit* unit, const std::string& key) {
    if (key.empty()) return Vec2();
    const std::string text = unit->getParamCollection().get(key, "");
    return text.empty() ? Vec2() : strTo<Point>(text);
}

} // namespace

IntrusivePtr<Bullet> Bullet::create() { return make<Bullet>(); }

// The default flight time is drawn once, when the bullet is made.
Bullet::Bullet() : _parabolicDuration(0.5f + 0.2f * randomSigned()) {}

Bullet::~Bullet() = default;

IntrusivePtr<Bullet> loadBulletNode(const std::string& path) { return xmlLoader::loadNode<Bullet>(path); }

void Bullet::update(float dt) { Unit::update(dt); }

void Bullet::clear() {
    _shooter.reset();
    _targetUnit.reset();
}

bool Bullet::setProperty(const std::string& name, const std::string& value) {
    if (name == "trajectory") {
        // An unknown trajectory name leaves the present one in place, yet the property still
        // counts as handled.
        if (value == "line")
            _trajectory = kLine;
        else if (value == "parabolic")
            _trajectory = kParabolic;
    } else if (name == "parabolicheight") {
        _parabolicHeight = strTo<float>(value);
    } else if (name == "steering") {
        _steering = strTo<bool>(value);
    } else if (name == "bodypart") {
        _bodyPart = value;
    } else if (name == "parabolic_duration") {
        _durationBase = strTo<float>(value);
        ++_durationDraws;
        _parabolicDuration = _durationBase + 0.2f * randomSigned();
    } else if (name == "stuck") {
        _stuck = strTo<bool>(value);
    } else {
        return Unit::setProperty(name, value);
    }
    return true;
}

void Bullet::fire(int) {}

void Bullet::copyDamageValues(const Unit* from, Unit* to) {
    const UnitDamageParams& source = from->getDamageParams();
    UnitDamageParams& dest = to->getDamageParams();
    dest.damageL = source.damageL;
    dest.damageR = source.damageR;
    dest.armor = source.armor;
    dest.armorPenetrate = source.armorPenetrate;
    dest.reflection = source.reflection;
    dest.dexterity = source.dexterity;
    dest.isCanStoppedMove = source.isCanStoppedMove;
    for (int kind = 0; kind < UnitDamageParams::kKindCount; ++kind) dest.params[kind] = source.params[kind];
}

bool Bullet::isPlainAsLoaded() const {
    // The exact class is required, since a derived one could hold state that AsLoaded does not
    // record. A new field that a flight changes must be added to AsLoaded or reset in makeAsNew,
    // or it leaks into the next shot.
    return typeid(*this) == typeid(Bullet) && NodeExt::_events.empty() && NodeExt::_actions.empty() &&
           NodeExt::_components.empty() && _skills.empty() && !_healthIndicator && !_stuck && !takesBoardTargets() &&
           getCurrentStateId() == kStateReadyFire && getQueueSize() == 0 && _mover.getAllowAngles().empty() &&
           _mover.getRoute().empty() && _upgradeBranches.empty() &&
           !UnitUpgrader::shared().hasUpgrades(getCardName()) && observerHealth.empty() && observerDamage.empty();
}

void Bullet::recordAsLoaded(AsLoaded& as) const {
    as.damage = _damage;
    as.health = _health;
    as.velocity = _mover.getVelocity();
    as.defaultVelocity = _mover.getDefaultVelocity();
    as.moverPosition = _mover.getPosition();
    as.effectOnShoot = _effectOnShoot;
    as.damageBySector = _damageBySector;
    as.allowTargets = _allowTargets;
    as.unitType = _unitType;
    as.facingAngle = _facingAngle;
    as.parabolicHeight = _parabolicHeight;
    as.timer = _timer;
    as.chargesLeft = _chargesLeft;
    as.position = getPosition();
    as.rotation = getRotation();
    as.zOrder = getLocalZOrder();
    as.children = getChildrenCount();
}

bool Bullet::settleForReuse(const AsLoaded& as) {
    // The references are dropped before the checks, so they are gone even when the answer is
    // false.
    _shooter.reset();
    _targetUnit.reset();
    setLastAttacker(nullptr);
    clearTargetList();
    const int state = getCurrentStateId();
    return (state == kStateSleep || state == kStateReadyFire) && getQueueSize() == 0 && !getParent() &&
           getChildrenCount() == as.children && observerHealth.empty() && observerDamage.empty() && _skills.empty();
}

void Bullet::makeAsNew(const AsLoaded& as) {
    setId(takeUnitId());
    // The constructor's draw, then one for each "parabolic_duration" of the description.
    _parabolicDuration = 0.5f + 0.2f * randomSigned();
    // The draws are repeated although only the last one counts: skipping any would shift the
    // random sequence for everything drawn later.
    for (int i = 0; i < _durationDraws; ++i) _parabolicDuration = _durationBase + 0.2f * randomSigned();
    _damage = as.damage;
    // The record's damage values were just copied over this bullet's, so the owner is set again.
    _damage.setOwner(this);
    _health = as.health;
    _mover.setVelocity(as.velocity);
    _mover.setDefaultVelocity(as.defaultVelocity);
    _mover.setPosition(as.moverPosition, false);
    _effectOnShoot = as.effectOnShoot;
    _damageBySector = as.damageBySector;
    _allowTargets = as.allowTargets;
    _unitType = as.unitType;
    _facingAngle = as.facingAngle;
    _parabolicHeight = as.parabolicHeight;
    // The zeroed target point is what makes getTargetPoint read the position of the next target.
    _start = _targetPoint = _aimOffset = Vec2();
    _elapsed = 0;
    _shooter.reset();
    _targetUnit.reset();
    setLastAttacker(nullptr);
    clearTargetList();
    _timer = as.timer;
    _chargesLeft = as.chargesLeft;
    Node::setPosition(as.position);
    setRotation(as.rotation);
    setLocalZOrder(as.zOrder);
    // As the loader ends: into the start state (its enter action runs again).
    start();
}

void Bullet::launch(const IntrusivePtr<Unit>& shooter, const IntrusivePtr<Unit>& target, const Vec2& position,
                    float rotation) {
    _shooter = shooter;
    _targetUnit = target;
    if (shooter) {
        _damageBySector = shooter->getDamageBySector();
        _allowTargets = shooter->getAllowTargets();
        // The hit shows as the shooter's shot.
        if (_effectOnShoot.empty()) _effectOnShoot = shooter->getEffectOnShoot();
    }
    _unitType = kTypeSkill;
    if (target) {
        // The offset, spread included, must be complete before getTargetPoint below, because a
        // bullet that does not steer normally keeps the point computed there.
        _aimOffset = paramPoint(target.get(), _bodyPart);
        const std::string spread = target->getParamCollection().get("random_bullet", "");
        if (!spread.empty()) {
            // With a box 40 wide, a draw of 0 shifts the aim by -20 and a draw of 32767 by 20.
            const Vec2 box = strTo<Point>(spread);
            // Two draws, x first: the box is centred on the aim point.
            _aimOffset.x += static_cast<float>(2 * compat::rand() / 32767.0 - 1) * box.x * 0.5f;
            _aimOffset.y += static_cast<float>(2 * compat::rand() / 32767.0 - 1) * box.y * 0.5f;
        }
    }
    _start = position;
    getTargetPoint();
    if (_trajectory == kParabolic) {
        // A height of 0 counts as not given, so a parabolic bullet cannot fly flat by that
        // setting.
        if (_parabolicHeight == 0) _parabolicHeight = 200.0f;
        _elapsed = 0;
    }
    setPosition(position);
    setRotation(rotation);
    updateZOrder(position.y);
}

Vec2 Bullet::getTargetPoint() {
    // Without a target unit the last known point stays, and the bullet flies on to it.
    if (_targetUnit && ((_targetPoint.x == 0 && _targetPoint.y == 0) || _steering))
        _targetPoint = _targetUnit->getPosition() + _aimOffset;
    return _targetPoint;
}

void Bullet::updateZOrder(float y) {
    // A smaller y gives a higher order, so units lower on the screen are drawn in front: y 100
    // gives -100, y 300 gives -300. The sky layer uses a fixed base instead.
    const float base = _unitLayer == kLayerSky ? 9000.0f : -y;
    setLocalZOrder(clampedZOrder(static_cast<float>(_additionalZOrder) + base));
}

void Bullet::onReadyFireUpdate(float dt) {
    const Vec2 next = nextPosition(dt);
    // The arrival was handled inside nextPosition, which has already placed the bullet; a dead
    // bullet is not turned or moved any more.
    if (getCurrentStateId() == kStateDeath) return;
    turnTowards(next);
    setPosition(next);
    updateZOrder(next.y);
}

Vec2 Bullet::nextPosition(float dt) {
    const Vec2 tp = getTargetPoint();
    Vec2 next;
    if (_trajectory == kLine) {
        const Vec2 pos = getPosition();
        const float step = _mover.getVelocity() * dt;
        const Vec2 way = tp - pos;
        const float dist = way.length();
        // The step is cut to the remaining distance so the bullet never overshoots: at velocity
        // 300 and dt 0.1 it would go 30, but with 20 left it goes 20. A distance of 0 is kept out
        // of the division.
        next = dist > 0 ? pos + way * ((step <= dist ? step : dist) / dist) : pos;
        if (isInIsometricRadius(next, tp, _radius)) {
            // The position is set before the event because onDeath measures the distance to the
            // target from it.
            setPosition(next);
            pushEvent(kEventDie);
            process();
        }
    } else {
        _elapsed += dt;
        // A duration of 0 or less means arrival on the first update.
        float t = _parabolicDuration > 0 ? _elapsed / _parabolicDuration : 1.0f;
        if (t > 1) t = 1;
        next = _start + (tp - _start) * t;
        const float arc = 2 * t - 1;
        // The arc is 0 at both ends and full in the middle: with a height of 200, t 0.25 adds 150,
        // t 0.5 adds 200 and t 1 adds 0.
        next.y += _parabolicHeight * (1 - arc * arc);
        if (t >= 1) {
            setPosition(next);
            pushEvent(kEventDie);
            process();
        }
    }
    return next;
}

void Bullet::turnTowards(const Vec2& next) {
    if (!_targetUnit) return;
    if (_trajectory == kLine) {
        setRotation(getDirectionAngle(_targetUnit->getPosition() - next));
    } else if (getPosition().distance(_targetPoint) > 20.0f) {
        // The bullet has not been moved yet, so the difference is this frame's step. Within 20 of
        // the target point the last angle is kept.
        setRotation(getDirectionAngle(next - getPosition()));
    }
}

void Bullet::onDeath() {
    if (!_shooter || !_targetUnit) {
        // Nothing to hit with: no damage and no death action; the board still takes the bullet off.
        return;
    }
    // The hit point leaves out the random spread of launch, so a scattered shot can land too far
    // away to hit.
    const Vec2 hitPoint = _targetUnit->getPosition() + paramPoint(_targetUnit.get(), _bodyPart);
    const float dist = getPosition().distance(hitPoint);
    // Copied on arrival, so the shooter's values at this moment count, not those at launch.
    copyDamageValues(_shooter.get(), this);
    // With damage by sector the distance does not matter.
    if (_radius > dist || _damageBySector) {
        IntrusivePtr<Unit> target = _targetUnit;
        hit(target.get());
        if (_stuck) {
            Node* holder = target->getChildByName("bullet_node");
            if (!holder) holder = target.get();
            // Leaving the parent may drop the last other reference; this one keeps the bullet
            // alive until the holder has it. The world position is taken first, while the old
            // parent still defines it.
            IntrusivePtr<Bullet> hold(this);
            const Vec2 world = convertToWorldSpace(Vec2());
            setPosition(holder->convertToNodeSpace(world));
            removeFromParentAndCleanup(false);
            holder->addChild(this, -10);
        }
        _shooter.reset();
        _targetUnit.reset();
    }
    Unit::onDeath();
}

} // namespace cocos2d
