#pragma once
// Every moving or shooting thing of a battle: described by "ini/units/<name>.xml", driven by
// its own state machine, walked along routes by its Mover, hurt and helped through its damage
// record. The board creates, updates and removes units; the view is reached through the board.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "2d/Node.h"
#include "battle/units/MachineUnit.h"
#include "battle/units/Mover.h"
#include "battle/units/UnitDamageParams.h"
#include "battle/units/UpgradeBranch.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Observer.h"

namespace cocos2d {

class GameBoard;
class IndicatorNode;
class UnitSkill;

// A uniform draw in [-1, 1] from the battle's generator.
float randomSigned();

// One launch point of the bullet table: by facing angle, with the bullet's rotation and offset.
struct BulletParam {
    float angle = 0;
    float rotation = 0;
    Vec2 offset;
};

class Unit : public Node, public NodeExt, public MachineUnit {
public:
    enum Layer { kLayerEarth = 1, kLayerSky = 2, kLayerSea = 4, kLayerAny = 7 };
    enum Type {
        kTypeCreep = 1,
        kTypeTower = 2,
        kTypeSkill = 4,
        kTypeDesant = 8,
        kTypeHero = 16,
        kTypeAirbomb = 32,
        kTypeUnstoppable = 64,
        kTypeRoadmover = 128,
    };

    static IntrusivePtr<Unit> create();
    // The range a unit of the card is built with now: its file's, then the player's card level
    // (what a placing circle shows before the tower stands).
    static float builtRadius(const std::string& cardName);

    Unit();
    ~Unit() override;

    // Node
    bool init() override;
    void setPosition(const Vec2& position) override;
    using Node::setPosition;
    void update(float dt) override;

    // NodeExt
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void load(const pugi::xml_node& xml) override;
    using NodeExt::load;
    void onLoaded() override;
    bool setProperty(const std::string& name, const std::string& value) override;
    using NodeExt::setProperty;
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;

    // A shot of the machine's shot cycle: bullets, the sector, or direct hits; a share is critical.
    void fire(int shotIndex) override;
    // The direct attack of one target (the sector around the unit for a sector shooter).
    virtual void hit(Unit* target);
    // The unit a hit's effect is drawn from: the unit itself, a bullet's shooter.
    virtual Unit* getEffectSource() { return this; }
    // One shot at the target as if the unit had those damage values; its own come back after.
    void fireAt(Unit* target, const UnitDamageParams& params);

    virtual bool acceptsTarget(Unit* candidate);
    // Whether the board chooses targets for this unit every frame (a bullet flies at its own).
    virtual bool takesBoardTargets() const { return true; }
    virtual void setTargets(const std::vector<IntrusivePtr<Unit>>& targets);
    virtual std::vector<IntrusivePtr<Unit>> getTargets() const;
    const std::vector<IntrusivePtr<Unit>>& getTargetList() const { return _targets; }
    // Empties the target list without telling the machine (the board does this to a unit that
    // dies and to the units aiming at one that leaves).
    void clearTargetList() {
        _targets.clear();
        _target = nullptr;
    }
    virtual void clear();
    virtual void setRoute(const std::vector<Vec2>& points);
    virtual void setHealth(float health);
    virtual void onSkillActivated(UnitSkill* skill);
    virtual void onSkillDeactivated(UnitSkill* skill);
    virtual void loadBullets(const pugi::xml_node& xml);
    virtual void loadSkills(const pugi::xml_node& xml);
    virtual IntrusivePtr<UnitSkill> createSkill(const pugi::xml_node& xml);
    virtual void onMoverMoved(const Vec2& position, const Vec2& direction);
    virtual void onRouteFinished();
    virtual void onDamaged(float amount);

    GameBoard* getBoard() const { return _board; }
    // The robot links itself to the board it is given.
    virtual void setBoard(GameBoard* board) { _board = board; }
    // The unit whose hit came last, whose level the kill score reads. A bullet is not held for
    // that: its level is kept instead (nothing changes a bullet's level once it has hit), so that
    // the level's bullet pool can take it again while the creep it hit lives on.
    Unit* getLastAttacker() const { return _lastAttacker.get(); }
    void setLastAttacker(Unit* unit);
    bool hasLastAttacker() const { return _lastAttacker || _lastAttackerKeptLevel; }
    // The last attacker's level now; for a bullet, its level when it hit.
    int getLastAttackerLevel() const { return _lastAttacker ? _lastAttacker->getLevel() : _lastAttackerLevel; }
    // Whether a unit it hits holds on to it as its last attacker (a bullet leaves its level).
    virtual bool heldAsLastAttacker() const { return true; }
    float getHealthRate() const { return _healthRate; }
    void setHealthRate(float rate);
    const std::string& getEffectOnShoot() const { return _effectOnShoot; }
    int getLevel() const { return _level; }
    void setLevel(int level) { _level = level; }
    int getMaxLevel() const { return _maxLevel; }
    void setMaxLevel(int level) { _maxLevel = level; }
    int getSpareInteger() const { return _spareInteger; }
    void setSpareInteger(int value) { _spareInteger = value; }
    int getCost() const { return _cost; }
    void setCost(int cost) { _cost = cost; }
    float getRadius() const { return _radius; }
    void setRadius(float radius) { _radius = radius; }
    int getSpareInteger2() const { return _spareInteger2; }
    void setSpareInteger2(int value) { _spareInteger2 = value; }
    float getMaxHealth() const { return _maxHealth; }
    float getMaxArmor() const { return _maxArmor; }
    float getFullHealth() const { return _fullHealth; }
    void setFullHealth(float health) { _fullHealth = health; }
    bool getRouteFinished() const { return _routeFinished; }
    bool getQuiet() const { return _quiet; }
    bool getDamageBySector() const { return _damageBySector; }
    void setDamageBySector(bool value) { _damageBySector = value; }
    float getSectorAngle() const { return _sectorAngle; }
    void setSectorAngle(float angle) { _sectorAngle = angle; }
    int getUnitLayer() const { return _unitLayer; }
    void setUnitLayer(int layer) { _unitLayer = layer; }
    int getAllowTargets() const { return _allowTargets; }
    void setAllowTargets(int layers) { _allowTargets = layers; }
    int getMaxTargets() const { return _maxTargets; }
    int getUnitType() const { return _unitType; }
    void setUnitType(int type) { _unitType = type; }
    int getTargetTypes() const { return _targetTypes; }
    void setTargetTypes(int types) { _targetTypes = types; }
    const std::string& getSoundOnMove() const { return _soundOnMove; }
    int getLifeCost() const { return _lifeCost; }
    void setLifeCost(int cost) { _lifeCost = cost; }
    float getExp() const { return _exp; }
    float getPhysicsBodyRadius() const { return _bodyRadius; }
    void setPhysicsBodyRadius(float radius) { _bodyRadius = radius; }
    float getPhysicsDamping() const { return _damping; }
    void setPhysicsDamping(float damping) { _damping = damping; }
    int getAdditionalZOrder() const { return _additionalZOrder; }
    // A depth as a draw order: NaN gives 0, anything past +-1e9 (infinities too) stops there.
    static int clampedZOrder(float z);
    int getGenerateGearsCount() const { return _generateGearsCount; }
    int getId() const { return _id; }
    void setId(int id) { _id = id; }
    // The next id of the count every unit takes one of when it is made.
    static int takeUnitId();
    int getRouteSubType() const { return _routeSubType; }
    void setRouteSubType(int type) { _routeSubType = type; }
    int getRouteIndex() const { return _routeIndex; }
    void setRouteIndex(int index) { _routeIndex = index; }
    bool getEffectsEnabled() const { return _effectsEnabled; }
    void setEffectsEnabled(bool enabled) { _effectsEnabled = enabled; }
    bool getRandomTarget() const { return _randomTarget; }
    void setRandomTarget(bool value) { _randomTarget = value; }

    float getHealth() const { return _health; }
    // Whether the unit's description gave "health" at all.
    bool hasHealthProperty() const { return _healthGiven; }
    float getArmor() const { return _damage.armor; }
    void setArmor(float armor);
    UnitDamageParams& getDamageParams() { return _damage; }
    const UnitDamageParams& getDamageParams() const { return _damage; }
    Mover& getMover() { return _mover; }
    const Mover& getMover() const { return _mover; }
    int getFacingAngle() const { return _facingAngle; }
    bool getTurnOnAttack() const { return _turnOnAttack; }
    IndicatorNode* getHealthIndicator() const { return _healthIndicator; }
    // The indicator leaves the unit for good (a mirrored unit shows no health bar).
    void removeHealthIndicator();
    const std::vector<IntrusivePtr<UnitSkill>>& getSkills() const { return _skills; }
    const std::string& getBulletPath() const { return _bullet; }
    const std::map<float, std::vector<BulletParam>>& getBulletTable() const { return _bulletTable; }
    // Entries "angle,rotation,offset" separated by '|', each appended to its angle's list.
    void addBulletParams(const std::string& text);
    float getCriticalProbability() const { return _criticalProbability; }
    float getCriticalMultiplier() const { return _criticalMultiplier; }
    float getDamageTakenFactor() const { return _damageTakenFactor; }
    float getDamageRate() const { return _damageRate; }
    const std::vector<UpgradeBranch>& getUpgradeBranches() const { return _upgradeBranches; }
    // The tower menu moves a branch on; false (and logged) for a branch that does not exist.
    bool setUpgradeLevel(int branch, int level);

    // The "cardname" property, else the node's name.
    std::string getCardName() const;
    // The card level's values, then every branch's chosen level, through setProperty.
    void applyUpgrades();
    // The unit's own value a text may name ("radius", "damage", "iceRate", "velocityTime", ...),
    // empty for another name.
    std::string ownValueText(const std::string& name) const;
    // Empty (and logged) for a branch or level that does not exist.
    std::string getUpgradeParam(int branch, int level, const std::string& key) const;
    bool canUpgrade(int branch) const;
    void onSpawn();
    void generateGears();
    void setFireDelay(float delay);
    void setChargingTime(float duration);

    // Damage from attacker to target (on the target's record), with its effects and outcome.
    static void applyDamage(Unit* target, float multiplier, Unit* attacker, bool critical);
    // The slowdown of the running effects on top of the speed factor.
    void applySlowdown();
    // A factor on the walking speed that lasts until changed back (rage, created units).
    float getVelocityFactor() const { return _velocityFactor; }
    void setVelocityFactor(float factor) { _velocityFactor = factor; }
    // A creep made beside another walks 1.1 times faster while behind the other's route point
    // (the mover's second index); once level with it or ahead, at its own speed.
    void setCatchUpRoute(bool value) { _catchUpRoute = value; }
    // A unit sent back along its route (a runner from a fallen creep): it leaves by the route's
    // start, and that costs the player nothing.
    bool getWalksBack() const { return _walksBack; }
    void setWalksBack(bool value) { _walksBack = value; }
    // The unit leaves the board alive (route's end, lifetime over, sold, taken off): what its
    // skills did to others ends.
    void onLeftBoard();
    void turnToTarget();

    Observer<void(float, float)> observerHealth;
    Observer<void(float)> observerDamage;

protected:
    // "@name" left in its branches' texts becomes its own value.
    void describeOwnValues();
    void onSleep() override;
    void onCocking(float duration) override;
    void onRelaxation(float duration) override;
    void onReadyFire(float delay) override;
    void onCharging(float duration) override;
    void onWaitTarget(float duration) override;
    void onWaitTargetFinish() override;
    void onMove() override;
    void onStop() override;
    void onDeath() override;
    void onDeathFinish() override;
    void onEnterEnter() override;
    void onMoveUpdate(float dt) override;

    void launchBullet(int shotIndex, Unit* target);
    // Runs the list "<prefix><angle>"; false when there is none.
    bool runEventWithNumber(const char* prefix, int number);
    // Runs the list of that name under its own key; false when there is none.
    bool runEventByKey(const std::string& name);
    void updateIndicatorVisibility();
    void stopMoveSound();
    void retimeAnimations(const char* const names[4], float duration);
    int randomAllowedAngle();

    GameBoard* _board = nullptr;
    UnitDamageParams _damage;
    Mover _mover;
    int _facingAngle = -1;
    bool _turnOnAttack = true;
    std::vector<IntrusivePtr<Unit>> _targets;
    IntrusivePtr<Unit> _lastAttacker;
    bool _lastAttackerKeptLevel = false;
    int _lastAttackerLevel = 0;
    IndicatorNode* _healthIndicator = nullptr;
    std::vector<IntrusivePtr<UnitSkill>> _skills;
    float _health = 1.0f;
    int _moveSoundId = -1;
    std::string _bullet;
    std::map<float, std::vector<BulletParam>> _bulletTable;
    float _healthRate = 1.0f;
    std::string _effectOnShoot;
    int _level = 1;
    int _maxLevel = 1;
    int _spareInteger = -1;
    int _cost = 0;
    float _radius = 0;
    int _spareInteger2 = 0;
    float _maxHealth = 1.0f;
    float _maxArmor = 0;
    float _fullHealth = 1.0f;
    bool _routeFinished = false;
    bool _quiet = false;
    bool _damageBySector = false;
    float _sectorAngle = 0;
    int _unitLayer = kLayerEarth;
    int _allowTargets = kLayerAny;
    int _maxTargets = 1;
    int _unitType = 0;
    int _targetTypes = 0;
    std::string _soundOnMove;
    int _lifeCost = 0;
    float _exp = 0;
    float _bodyRadius = 10.0f;
    float _damping = 0;
    int _additionalZOrder = 0;
    int _generateGearsCount = 0;
    float _criticalProbability = -1.0f;
    float _criticalMultiplier = 1.0f;
    float _damageTakenFactor = 1.0f;
    float _damageRate = 1.0f;
    float _velocityFactor = 1.0f;
    bool _catchUpRoute = false;
    bool _walksBack = false;
    int _id = 0;
    int _routeSubType = 0;
    int _routeIndex = 0;
    bool _effectsEnabled = true;
    bool _randomTarget = false;
    std::vector<UpgradeBranch> _upgradeBranches;
    std::string _cardName;
    bool _healthGiven = false;
    int _cardLevel = 0;
    bool _leavingWaitTarget = false;
};

} // namespace cocos2d
