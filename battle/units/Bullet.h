#pragma once
// The projectile a shooter launches at one target: a unit that flies in a line at its velocity
// or along a parabola of fixed duration, and on arrival hits with the shooter's damage values.
// Its flight runs while its machine is in "readyfire"; the arrival queues "die".
#include <string>

#include "battle/units/Unit.h"

namespace cocos2d {

class BulletPool;

class Bullet : public Unit {
public:
    enum Trajectory { kLine = 0, kParabolic = 1 };

    static IntrusivePtr<Bullet> create();

    Bullet();
    ~Bullet() override;

    void update(float dt) override;
    void clear() override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using Unit::setProperty;
    void fire(int shotIndex) override;
    Unit* getEffectSource() override { return _shooter ? _shooter.get() : this; }
    bool heldAsLastAttacker() const override { return false; }

    // A bullet whose file names no shot effect carries its shooter's.
    void launch(const IntrusivePtr<Unit>& shooter, const IntrusivePtr<Unit>& target, const Vec2& position,
                float rotation);
    // Refreshed from the target: once while it is (0, 0), every frame when steering.
    Vec2 getTargetPoint();

    int getTrajectory() const { return _trajectory; }
    float getParabolicHeight() const { return _parabolicHeight; }
    float getParabolicDuration() const { return _parabolicDuration; }
    bool getSteering() const { return _steering; }
    bool getStuck() const { return _stuck; }
    const std::string& getBodyPart() const { return _bodyPart; }
    const Vec2& getAimOffset() const { return _aimOffset; }
    const Vec2& getStart() const { return _start; }
    Unit* getShooter() const { return _shooter.get(); }
    Unit* getTarget() const { return _targetUnit.get(); }

    // The shooter's damage range, armour values and effect parameters (not its running effects).
    static void copyDamageValues(const Unit* from, Unit* to);

    // What a flight may change of a bullet, as the loader left it: a bullet of a pool is made
    // as new from this (see BulletPool).
    struct AsLoaded {
        UnitDamageParams damage;
        float health = 0;
        float velocity = 0;
        float defaultVelocity = 0;
        Vec2 moverPosition;
        std::string effectOnShoot;
        bool damageBySector = false;
        int allowTargets = 0;
        int unitType = 0;
        int facingAngle = -1;
        float parabolicHeight = 0;
        float timer = 0;
        int chargesLeft = 0;
        Vec2 position;
        float rotation = 0;
        int zOrder = 0;
        ssize_t children = 0;
    };
    // Whether every bullet its file makes can be made as new from what this one holds now,
    // fresh from the loader: its flight changes only what AsLoaded keeps (no event lists,
    // actions, components, skills or health bar; it aims at its own target, does not stick,
    // turns to no allowed angles, starts flying, and no upgrade applies to it).
    bool isPlainAsLoaded() const;
    void recordAsLoaded(AsLoaded& as) const;
    // Back to the state the loader left it in, with the numbers a new bullet draws drawn in the
    // same order and a new unit id, as the constructor takes one.
    void makeAsNew(const AsLoaded& as);
    // Whether a bullet taken off the board may wait in a pool: its machine rests ("sleep" after
    // its death, or still "readyfire" when taken off in flight) with nothing queued, nobody
    // listens to it and it holds no other node. Drops its references to other units.
    bool settleForReuse(const AsLoaded& as);

protected:
    void onDeath() override;
    void onReadyFireUpdate(float dt) override;
    // A bullet flies at the target it was launched at; the board's choice would be used only
    // by a bullet whose machine waits for a target (or picks at random, which draws numbers).
    bool takesBoardTargets() const override { return getHaveTarget() || getRandomTarget(); }

    Vec2 nextPosition(float dt);
    void turnTowards(const Vec2& next);
    void updateZOrder(float y);

    std::string _bodyPart;
    int _trajectory = kLine;
    IntrusivePtr<Unit> _shooter;
    IntrusivePtr<Unit> _targetUnit;
    Vec2 _start;
    Vec2 _targetPoint;
    Vec2 _aimOffset;
    bool _steering = false;
    bool _stuck = false;
    float _parabolicHeight = 0;
    float _elapsed = 0;
    float _parabolicDuration;
    // Each "parabolic_duration" the loader gave draws a number; the last one's value stays.
    int _durationDraws = 0;
    float _durationBase = 0;

    // The pool that made the bullet and its kind there; none for a bullet built otherwise.
    friend class BulletPool;
    BulletPool* _pool = nullptr;
    unsigned int _poolGeneration = 0;
    int _poolKind = -1;
};

// The bullet a file describes; empty when the file makes another class.
IntrusivePtr<Bullet> loadBulletNode(const std::string& path);

} // namespace cocos2d
