#pragma once
// The projectile a shooter launches at one target: a unit that flies in a line at its velocity
// or along a parabola of fixed duration, and on arrival hits with the shooter's damage values.
// Its flight runs while its machine is in "readyfire"; the arrival queues "die".
#include <string>

#include "battle/units/Unit.h"

namespace cocos2d {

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
};

// The bullet a file describes; empty when the file makes another class.
IntrusivePtr<Bullet> loadBulletNode(const std::string& path);

} // namespace cocos2d
