/*
 * Runs a battle unit: a node with a state machine whose states run named event lists. Loading
 * fills properties, skills and the bullet table; onLoaded then starts the machine, wires the mover
 * and applies card and branch upgrades. Each update turns the unit, processes queued events, steps
 * the state, then applies slowdown and damage over time. Shots go from fire to bullets, sector
 * damage or applyDamage, which changes the side that takes the hit and reports to the board. Node
 * and mover each keep a position, so setPosition and onMoverMoved hold the two together.
 */
#include "battle/units/Unit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "2d/Animate.h"
#include "2d/Animation.h"
#include "profile/ScoreCounter.h"
#include "base/Application.h"
#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "base/Random.h"
#include "battle/skills/UnitSkillCounter.h"
#include "battle/skills/UnitSkillMedic.h"
#include "battle/skills/UnitSkillRage.h"
#include "battle/skills/UnitSkillRateParameter.h"
#include "battle/skills/UnitSkillRunTasksByTime.h"
#include "battle/skills/UnitSniper.h"
#include "battle/units/Bullet.h"
#include "battle/units/BulletPool.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/UnitSkill.h"
#include "battle/units/UnitInfo.h"
#include "battle/units/UnitUpgrader.h"
#include "framework/services/DebugIDs.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

namespace {

// Incremented before it is handed out, so the first unit gets 1.
int s_unitCounter = 0;

// Event names made of words and numbers are built here: the buffer keeps its room, so naming
// allocates nothing. Whoever builds a name looks its list up at once and runs it by the list's
// own key, since the list may build other names here while it runs.
std::string& eventNameBuffer() {
    static std::string name;
    return name;
}

// Names too long for a string's own room, made once rather than at every call.
const std::string kSkillActivatedShield = "skill_activated_shield";
const std::string kSkillActivatedRage = "skill_activated_rage";
const std::string kSkillDeactivatedShield = "skill_deactivated_shield";
const std::string kSkillDeactivatedRage = "skill_deactivated_rage";
const std::string kOnShootCritical = "on_shoot_critical";
const std::string kOnWaittargetFinish = "on_waittarget_finish";

// As "%d" writes it.
void appendNumber(std::string& text, int number) {
    // A 32-bit int takes at most 11 characters with its sign, so the conversion cannot run out of
    // room. No terminating zero is written, which is why the text is appended as a range.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
    text.append(digits, end);
}

// Keys into the unit's actions, used by retimeAnimations. A unit may lack some or all of them.
const char* const kFireAnimations[4] = {"animate_fire045", "animate_fire135", "animate_fire225", "animate_fire315"};
const char* const kIdleAnimations[4] = {"animate_idle045", "animate_idle135", "animate_idle225", "animate_idle315"};
// All bits set, which becomes -1 when cast to int; onDeath compares the mover's angle with it
// before naming an event after the angle.
const uint32_t kNoAngle = static_cast<uint32_t>(-1);

// The highest level the player holds of a card; 0 when none or no such card.
int highestCardLevel(const std::string& name) {
    const CardData* card = CardsController::shared().getCard(name);
    if (!card || card->levels.empty()) return 0;
    return card->levels.rbegin()->first;
}

} // namespace

// Maps 0 to -1 and 32767 to 1; 16384 lands just above 0.
float randomSigned() { return static_cast<float>(compat::rand() / 32767.0 * 2 - 1); }

IntrusivePtr<Unit> Unit::create() { return make<Unit>(); }

// Works out the radius a unit of this card would have without building one: the info table's
// radius, then the radius entries of the card level replayed as setProperty would apply them. Key
// order puts addradius before mulradius and radius last, so 100 with addradius 20 and mulradius
// 1.5 gives 180, while a radius entry overrides both. Branch upgrades are left out. Keep the three
// cases in step with setProperty.
float Unit::builtRadius(const std::string& cardName) {
    float radius = UnitInfo::shared().getInfo(cardName).radius;
    const UnitUpgrader& upgrader = UnitUpgrader::shared();
    if (!CardsController::shared().getCard(cardName) || !upgrader.hasUpgrades(cardName)) return radius;
    const UnitUpgradeInfo* info = upgrader.getInfo(cardName);
    // A card the player does not hold gives 0 and counts as level 1, so level - 1 below cannot
    // wrap round.
    const size_t level = static_cast<size_t>(std::max(highestCardLevel(cardName), 1));
    if (!info || level > info->cardLevels.size()) return radius;
    // In the order the unit's property setter takes them (the map's).
    for (const auto& entry : info->cardLevels[level - 1]) {
        if (entry.first == "radius") radius = strTo<float>(entry.second);
        else if (entry.first == "mulradius") radius *= strTo<float>(entry.second);
        else if (entry.first == "addradius") radius += strTo<float>(entry.second);
    }
    return radius;
}

int Unit::takeUnitId() { return ++s_unitCounter; }

Unit::Unit() : _damage(this), _id(takeUnitId()) {}

// stopMoveSound goes through _board when a sound is playing, so _board must be null or still alive
// at this point.
Unit::~Unit() { stopMoveSound(); }

bool Unit::init() {
    if (!Node::init()) return false;
    build();
    return true;
}

// --- loading ---

void Unit::load(const pugi::xml_node& xml) {
    // The start state is entered once, by onLoaded; it is not left and entered again here.
    NodeExt::load(xml);
}

// The order matters. Upgrades come before _maxArmor is taken, so armour set by an upgrade counts
// as full armour, and on_create runs last, when its list can rely on the finished values.
void Unit::onLoaded() {
    NodeExt::onLoaded();
    start();

    _healthIndicator = dynamic_cast<IndicatorNode*>(getChildByName("health_indicator"));
    if (_healthIndicator) _healthIndicator->setVisible(false);

    // Both callbacks capture the bare pointer and hold no reference to the unit; the mover that
    // stores them is a member and goes with it.
    _mover.setOnMoved([this](const Vec2& position, const Vec2& direction) { onMoverMoved(position, direction); });
    _mover.setOnFinished([this]() { onRouteFinished(); });

    const std::string cardName = getCardName();
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    if (CardsController::shared().getCard(cardName) && upgrader.hasUpgrades(cardName)) {
        // A developer tuning the upgrade table sees each unit built with the files as they are.
        if (DebugIDs::shared().isDebug()) upgrader.load();
        _cardLevel = highestCardLevel(cardName);
        if (const UnitUpgradeInfo* info = upgrader.getInfo(cardName)) {
            // Copied into the unit, because each unit keeps its own current level and
            // describeOwnValues rewrites the texts; the shared table stays as loaded.
            _upgradeBranches = info->branches;
            for (UpgradeBranch& branch : _upgradeBranches) {
                for (const auto& level : branch.levels) {
                    auto it = level.find("cardlevel");
                    const int needed = it == level.end() ? 0 : strTo<int>(it->second);
                    // Counts the levels the card has opened. With card level 3 and levels that
                    // need nothing, 2 and 5, two are open; a level without "cardlevel" needs 0 and
                    // is open to any card.
                    if (needed <= _cardLevel) ++branch.openLevels;
                }
            }
        }
        // Upgrades first, so the descriptions quote the upgraded numbers.
        applyUpgrades();
        describeOwnValues();
    }

    _maxArmor = _damage.armor;
    runEvent("on_create");
}

// Applies one named value; applyUpgrades feeds its tables through here as well. The "mul" and
// "add" forms work on the value present at the time, so the order of calls changes the result. A
// name not handled here goes to the damage record, and its answer tells the caller whether the
// name was known.
bool Unit::setProperty(const std::string& name, const std::string& value) {
    if (name == "radius") {
        _radius = strTo<float>(value);
    } else if (name == "mulradius") {
        _radius *= strTo<float>(value);
    } else if (name == "addradius") {
        _radius += strTo<float>(value);
    } else if (name == "health") {
        // Current, maximum and full health start equal, so the indicator's fraction begins at 1.
        _health = _maxHealth = _fullHealth = strTo<float>(value);
        _healthGiven = true;
    } else if (name == "velocity") {
        const float velocity = strTo<float>(value);
        // applySlowdown rebuilds the velocity from the default one, so setting only the current
        // velocity would be lost at the next update with effects enabled.
        _mover.setVelocity(velocity);
        _mover.setDefaultVelocity(velocity);
    } else if (name == "unittype") {
        _unitType = strToUnitType(value);
    } else if (name == "targettypes") {
        std::vector<std::string> words;
        split(words, value, ',');
        // Adds to the types already set, so a second "targettypes" widens the set; "allowtargets"
        // below starts from 0 and replaces it.
        for (const std::string& word : words) _targetTypes |= strToUnitType(word);
    } else if (name == "effect_on_shoot") {
        _effectOnShoot = value;
    } else if (name == "maxlevel") {
        _maxLevel = strTo<int>(value);
    } else if (name == "damagebysector") {
        _damageBySector = strTo<bool>(value);
    } else if (name == "sectorangle") {
        _sectorAngle = strTo<float>(value);
    } else if (name == "maxtargets") {
        _maxTargets = strTo<int>(value);
    } else if (name == "unitlayer") {
        // An empty value means any layer and never reaches the parser.
        _unitLayer = value.empty() ? kLayerAny : strToUnitLayer(value);
    } else if (name == "sound_onmove") {
        // Macros are replaced now, so a macro changed later does not alter this unit's sound.
        _soundOnMove = xmlLoader::substituteMacroses(value);
    } else if (name == "lifecost") {
        _lifeCost = strTo<int>(value);
    } else if (name == "allowtargets") {
        std::vector<std::string> words;
        split(words, value, ',');
        _allowTargets = 0;
        for (const std::string& word : words) _allowTargets |= strToUnitLayer(word);
    } else if (name == "additionalzorder") {
        _additionalZOrder = strTo<int>(value);
    } else if (name == "exp") {
        _exp = strTo<float>(value);
    } else if (name == "bullet") {
        _bullet = value;
    } else if (name == "bullet_params") {
        addBulletParams(value);
    } else if (name == "bullet_params0") {
        MessageBox("use new style", "Unit xml loading");
    } else if (name == "critical_probability") {
        _criticalProbability = strTo<float>(value);
    } else if (name == "critical_multiplier") {
        _criticalMultiplier = strTo<float>(value);
    } else if (name == "firedelay") {
        setFireDelay(strTo<float>(value));
    } else if (name == "mulfiredelay") {
        // Divided, not multiplied: "mulfiredelay" 2 fires twice as often.
        setFireDelay(_readyFireDelay / strTo<float>(value));
    } else if (name == "addfiredelay") {
        // Accepted and left alone: the data uses it, nothing settles what it should add to.
    } else if (name == "firevolume") {
        // The charge starts full: the volume is also the number of charges left.
        _chargeVolume = _chargesLeft = strTo<int>(value);
    } else if (name == "charging") {
        setChargingTime(strTo<float>(value));
    } else if (name == "allowmenu") {
        _params.set("showmenu", value);
    } else if (name == "turnonattack") {
        _turnOnAttack = strTo<bool>(value);
    } else if (name == "phisics_damping") {
        _damping = strTo<float>(value);
    } else if (name == "phisics_bodyradius") {
        _bodyRadius = strTo<float>(value);
    } else if (name == "cardname") {
        _cardName = value;
    } else if (name == "generate_gears_count") {
        _generateGearsCount = strTo<int>(value);
    } else if (name == "addgenerate_gears_count") {
        _generateGearsCount += strTo<int>(value);
    } else if (name == "generate_gears") {
        // An action rather than a value: the text is ignored, and the score is added each time the
        // property is applied.
        generateGears();
    } else if (name == "randomtarget") {
        _randomTarget = strTo<bool>(value);
    } else {
        return _damage.setParam(name, value);
    }
    return true;
}

// Returning true claims the tag. Whatever is not claimed goes to NodeExt, so a tag the unit means
// to ignore still needs a branch here.
bool Unit::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag == "machine_unit") {
        MachineExt::load(xml);
    } else if (tag == "effects") {
        _damage.load(xml);
    } else if (tag == "mover") {
        _mover.load(xml);
    } else if (tag == "extraproperties") {
        const std::string text = "extra properties for units not use.\nPlease remove xmlNode with tag: " + tag;
        MessageBox(text.c_str(), "load xml");
    } else if (tag == "skills") {
        loadSkills(xml);
    } else if (tag == "upgrades" || tag == "cardlevels") {
        // Read by the upgrade table, not by the unit.
    } else if (tag == "bullets") {
        loadBullets(xml);
    } else {
        return NodeExt::loadXmlEntity(tag, xml);
    }
    return true;
}

// For "push_event:abc" the event "abc" is looked up once, here, and the callback keeps only its
// id; a negative id makes the callback do nothing. The callback holds the bare pointer, so it must
// not be called after the unit is gone.
std::function<void(Ref*)> Unit::getCallbackByDescription(const std::string& description) {
    static const std::string kPushEvent = "push_event:";
    if (startsWith(description, kPushEvent)) {
        const int id = getEvent(description.substr(kPushEvent.size()))->id;
        // Queued only: the machine's next processing runs it.
        return [this, id](Ref*) {
            if (id >= 0) pushEvent(id);
        };
    }
    return NodeExt::getCallbackByDescription(description);
}

// Elements become skills in file order; comments and text between them are passed over. An unknown
// name or a skill whose load returns false leaves no entry, so _skills holds no null and the loops
// over it need no check.
void Unit::loadSkills(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        IntrusivePtr<UnitSkill> skill = createSkill(child);
        if (skill) _skills.push_back(skill);
    }
}

namespace {

// Makes a skill of type T and lets it read its own element; a false from load gives a null handle,
// which loadSkills drops. One instance per type gives createSkill's table plain function pointers
// of a single signature.
template <class T>
IntrusivePtr<UnitSkill> loadSkill(const pugi::xml_node& xml, Unit* owner) {
    IntrusivePtr<T> skill = T::create();
    if (!skill->load(xml, owner)) return IntrusivePtr<UnitSkill>();
    return IntrusivePtr<UnitSkill>(skill.get());
}

} // namespace

IntrusivePtr<UnitSkill> Unit::createSkill(const pugi::xml_node& xml) {
    using Loader = IntrusivePtr<UnitSkill> (*)(const pugi::xml_node&, Unit*);
    // Built at the first call and shared by all units. A new kind of skill needs an entry here, or
    // its element is silently skipped.
    static const std::map<std::string, Loader> kKinds = {
        {"runeventsbytime", &loadSkill<UnitSkillRunTasksByTime>},
        {"skillcounter", &loadSkill<UnitSkillCounter>},
        {"rateparameter", &loadSkill<UnitSkillRateParameter>},
        {"rage", &loadSkill<UnitSkillRage>},
        {"medic", &loadSkill<UnitSkillMedic>},
        {"sniper", &loadSkill<UnitSniper>},
    };
    auto it = kKinds.find(xml.name());
    if (it != kKinds.end()) return it->second(xml, this);
    // Any other name makes no skill.
    return IntrusivePtr<UnitSkill>();
}

// The file name is replaced while the rows are added to those already in the table. Without a
// "filename" attribute the name becomes empty, and fire then uses sector damage or direct hits
// instead of bullets.
void Unit::loadBullets(const pugi::xml_node& xml) {
    _bullet = xml.attribute("filename").as_string();
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        addBulletParams(child.attribute("params").as_string());
    }
}

// Rows are separated by '|' and fields by ',', in the order angle, rotation, offset; missing
// fields count as zero. "45,10|45,20|135,0" puts two rows under angle 45 and one under 135. The
// order within an angle matters, because launchBullet picks the row by shot number. Angles are
// read as whole numbers, so the float keys compare exactly with the mover's whole angles.
void Unit::addBulletParams(const std::string& text) {
    std::vector<std::string> entries;
    split(entries, text, '|');
    for (const std::string& entry : entries) {
        std::vector<std::string> fields;
        split(fields, entry, ',');
        BulletParam param;
        param.angle = fields.size() > 0 ? static_cast<float>(std::strtol(fields[0].c_str(), nullptr, 10)) : 0;
        param.rotation = fields.size() > 1 ? static_cast<float>(std::strtol(fields[1].c_str(), nullptr, 10)) : 0;
        param.offset = fields.size() > 2 ? strTo<Point>(fields[2]) : Vec2();
        _bulletTable[param.angle].push_back(param);
    }
}

// --- upgrades ---

std::string Unit::getCardName() const { return _cardName.empty() ? getName() : _cardName; }

// Card values go first and the current level of each branch after them, so a branch can scale or
// override what the card gave: radius 100 with a card's addradius 20 becomes 120, and a branch's
// mulradius 1.5 then makes it 180. Within one table entries apply in key order, not file order.
void Unit::applyUpgrades() {
    _damage.reset();
    const std::string cardName = getCardName();
    const int level = std::max(highestCardLevel(cardName), 1);
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    if (upgrader.hasUpgrades(cardName)) {
        const UnitUpgradeInfo* info = upgrader.getInfo(cardName);
        // Level 1 reads entry 0. A table shorter than the card's level gives no card values at
        // all, not those of its last level.
        if (info && static_cast<size_t>(level - 1) < info->cardLevels.size()) {
            // A copy: a developer's table is read again by every unit a property may load.
            const std::map<std::string, std::string> values = info->cardLevels[level - 1];
            for (const auto& entry : values) setProperty(entry.first, entry.second);
        }
    }
    for (size_t i = 0; i < _upgradeBranches.size(); ++i) {
        const UpgradeBranch& branch = _upgradeBranches[i];
        // setUpgradeLevel stores a level without checking its range, so it is checked here. A bad
        // branch is logged and skipped, and the others still apply.
        if (branch.current < 0 || static_cast<size_t>(branch.current) >= branch.levels.size()) {
            logMessage("unit [%s]: upgrade branch %d has no level %d", cardName.c_str(), static_cast<int>(i),
                       branch.current);
            continue;
        }
        // A copy: a property may reach the branches again.
        const std::map<std::string, std::string> values = branch.levels[branch.current];
        for (const auto& entry : values) setProperty(entry.first, entry.second);
    }
}

// Turns a placeholder's name into the unit's present value. Damage is scaled by the current rate:
// 10 to 15 at rate 2 reads "20-30", and equal ends read as one number. An unknown name gives an
// empty string, which tells describeOwnValues to leave the text alone.
std::string Unit::ownValueText(const std::string& name) const {
    auto number = [](float value) {
        // Whole numbers without a fraction, others as the file writes them.
        return value == std::floor(value) ? toStr<int>(static_cast<int>(value)) : toStr<float>(value);
    };
    if (name == "radius") return number(_radius);
    if (name == "damage") {
        const float low = _damage.damageL * _damageRate;
        const float high = _damage.damageR * _damageRate;
        return low == high ? number(low) : number(low) + "-" + number(high);
    }
    // The position in this list is the index into _damage.params, so the order must match the
    // kinds of UnitDamageParams: "fireRate" reads params[1].
    static const char* const kKinds[] = {"ice", "fire", "poison", "electro", "velocity"};
    for (int kind = 0; kind < UnitDamageParams::kKindCount; ++kind) {
        const std::string word = kKinds[kind];
        const UnitDamageParams::EffectParams& effect = _damage.params[kind];
        if (name == word + "Rate") return number(effect.rateL);
        if (name == word + "Time") return number(effect.time);
    }
    return std::string();
}

// Works on the unit's own copy of the branches. A replaced marker is gone, so the text keeps the
// numbers of this moment and later upgrades do not refresh it.
void Unit::describeOwnValues() {
    // A level whose text names a value it does not set ("Range @radius." of the base level)
    // tells the unit's own, after its card level: a number written in the file would tell
    // another unit's.
    for (UpgradeBranch& branch : _upgradeBranches) {
        for (auto& level : branch.levels) {
            auto desc = level.find("desc");
            if (desc == level.end()) continue;
            std::string& text = desc->second;
            // In "Range @radius." the name runs from after the '@' to the full stop; with a radius
            // of 120 the text becomes "Range 120.". The search goes on one character further
            // whether or not anything was replaced, so an unknown name stays as written and cannot
            // stall the loop.
            for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
                size_t end = text.find_first_of(" .,;\n\t'@", at + 1);
                if (end == std::string::npos) end = text.size();
                const std::string value = ownValueText(text.substr(at + 1, end - at - 1));
                if (!value.empty()) text.replace(at, end - at, value);
            }
        }
    }
}

// An empty result has two causes: a branch or level out of range, which is logged, or a level that
// lacks the key, which is not.
std::string Unit::getUpgradeParam(int branch, int level, const std::string& key) const {
    if (branch < 0 || static_cast<size_t>(branch) >= _upgradeBranches.size() || level < 0 ||
        static_cast<size_t>(level) >= _upgradeBranches[branch].levels.size()) {
        logMessage("unit [%s]: no upgrade branch %d level %d", getCardName().c_str(), branch, level);
        return std::string();
    }
    const auto& values = _upgradeBranches[branch].levels[level];
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool Unit::canUpgrade(int branch) const {
    if (branch < 0 || static_cast<size_t>(branch) >= _upgradeBranches.size()) {
        logMessage("unit [%s]: no upgrade branch %d", getCardName().c_str(), branch);
        return false;
    }
    const UpgradeBranch& b = _upgradeBranches[branch];
    // True while a level follows the current one: with three levels, at 0 and 1 but not at 2. The
    // size is cast to int so that a negative current level compares properly. The card's limit in
    // openLevels is not looked at here.
    return !b.levels.empty() && b.current < static_cast<int>(b.levels.size()) - 1;
}

bool Unit::setUpgradeLevel(int branch, int level) {
    if (branch < 0 || static_cast<size_t>(branch) >= _upgradeBranches.size()) {
        logMessage("unit [%s]: no upgrade branch %d", getCardName().c_str(), branch);
        return false;
    }
    // Only the number changes; the level's properties take effect when applyUpgrades next runs.
    _upgradeBranches[branch].current = level;
    return true;
}

// Reaches only the fire animations already in _actions; one added later keeps its own timing until
// the delay is set again.
void Unit::setFireDelay(float delay) {
    _readyFireDelay = delay;
    retimeAnimations(kFireAnimations, delay);
}

void Unit::setChargingTime(float duration) {
    _chargingDuration = duration;
    retimeAnimations(kIdleAnimations, duration);
}

// Spreads the duration evenly over the frames: 0.8 seconds over 8 frames gives 0.1 each. A missing
// action, or one that is not an Animate, is passed over.
void Unit::retimeAnimations(const char* const names[4], float duration) {
    for (int i = 0; i < 4; ++i) {
        auto it = _actions.find(names[i]);
        if (it == _actions.end()) continue;
        auto* animate = dynamic_cast<Animate*>(it->second.get());
        if (!animate || !animate->getAnimation()) continue;
        Animation* animation = animate->getAnimation();
        const size_t frames = animation->getFrames().size();
        // Without frames there is nothing to time, and the division below would be by zero.
        if (frames == 0) continue;
        // One play lasts the duration.
        animation->setDelayPerUnit(duration / frames);
        // Animate works out its duration and frame times when it is initialised, so a new delay
        // has no effect until this is done again.
        animate->initWithAnimation(animation);
    }
}

// The macro is shared, not kept per unit: it holds the count of whichever unit generated last.
void Unit::generateGears() {
    ScoreCounter::shared().addScore(0, _generateGearsCount, false);
    xmlLoader::setMacro("generate_gears_count", toStr(_generateGearsCount));
}

// --- health and armour ---

void Unit::setHealth(float health) {
    // Stored as given, without clamping, so health can fall below zero. No death is started here;
    // applyDamage tests for zero or less itself and tells the board.
    _health = health;
    // With nobody listening, telling would do nothing (adds made while telling wait in a list
    // that only a running notification fills).
    if (!observerHealth.empty()) observerHealth.pushevent(_health, _healthRate * _maxHealth);
    if (_healthIndicator) {
        // A full health of 0 is replaced by 1 to avoid dividing by zero. Health 60 of 80 gives
        // 0.75.
        _healthIndicator->setHealthFraction(_health / (_fullHealth == 0 ? 1.f : _fullHealth));
        updateIndicatorVisibility();
    }
}

// Whatever is not above 0 becomes 0, so a hit larger than the remaining armour cannot leave it
// negative: 5 less 8 gives 0. The bar's fraction is measured against _maxArmor, taken at the end
// of loading.
void Unit::setArmor(float armor) {
    _damage.armor = armor > 0 ? armor : 0;
    if (_healthIndicator) {
        _healthIndicator->setArmorVisible(_damage.armor > 0);
        _healthIndicator->setArmorFraction(_damage.armor / (_maxArmor == 0 ? 1.f : _maxArmor));
        updateIndicatorVisibility();
    }
}

// Scales from _maxHealth, which keeps its unscaled value, so rates do not compound: with 100, a
// rate of 1.5 and later 2 gives 150 and then 200. Any damage taken so far is wiped out.
void Unit::setHealthRate(float rate) {
    _healthRate = rate;
    setHealth(_maxHealth * rate);
    _fullHealth = _maxHealth * rate;
}

// The pointer is cleared because setHealth and setArmor use the indicator whenever it is not null.
void Unit::removeHealthIndicator() {
    if (!_healthIndicator) return;
    _healthIndicator->removeFromParent();
    _healthIndicator = nullptr;
}

// Shows the bar only while armour or health is partly gone. With maximum 100 and rate 1.5, health
// 150 hides it, 149 shows it and 0 hides it again, unless worn armour keeps it up. Callers must
// check that the indicator exists.
void Unit::updateIndicatorVisibility() {
    const float armor = _damage.armor;
    const bool armorWorn = armor > 0 && armor < _maxArmor;
    const bool hurt = 0 < _health && _health < _healthRate * _maxHealth;
    _healthIndicator->setVisible(armorWorn || hurt);
}

void Unit::onDamaged(float amount) { observerDamage.pushevent(amount); }

void Unit::onSkillActivated(UnitSkill* skill) {
    auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
    if (!counter) return;
    if (counter->getType() == "shield") {
        _damageTakenFactor = counter->getValue();
        runEvent(kSkillActivatedShield);
    } else if (counter->getType() == "rage") {
        _damageRate = counter->getValue();
        runEvent(kSkillActivatedRage);
    }
}

// The factor returns to 1, not to an earlier value, so overlapping skills of one type do not
// stack: the first to end cancels the effect.
void Unit::onSkillDeactivated(UnitSkill* skill) {
    auto* counter = dynamic_cast<UnitSkillCounter*>(skill);
    if (!counter) return;
    if (counter->getType() == "shield") {
        _damageTakenFactor = 1.0f;
        runEvent(kSkillDeactivatedShield);
    } else if (counter->getType() == "rage") {
        _damageRate = 1.0f;
        runEvent(kSkillDeactivatedRage);
    }
}

void Unit::onSpawn() { runEvent("on_spawn"); }

// --- damage ---

void Unit::setLastAttacker(Unit* unit) {
    // The attacker is kept in one of two forms: as a pointer with level 0, or, when it declines to
    // be held, as its level with a null pointer. The flag tells which. Passing null clears both.
    _lastAttackerKeptLevel = unit && !unit->heldAsLastAttacker();
    _lastAttackerLevel = _lastAttackerKeptLevel ? unit->getLevel() : 0;
    _lastAttacker = _lastAttackerKeptLevel ? nullptr : unit;
}

// The target's damage record works out the hit from the attacker's: an outcome word, the damage,
// and the part absorbed by armour. The outcome then decides which of the two units pays. Both must
// be non-null; otherwise nothing happens, not even the change of last attacker.
void Unit::applyDamage(Unit* target, float multiplier, Unit* attacker, bool critical) {
    if (!target || !attacker) return;
    target->setLastAttacker(attacker);
    std::string outcome;
    float damage = 0;
    float absorbed = 0;
    target->_damage.computeDamage(attacker->_damage, outcome, damage, absorbed);
    // Damage and absorbed part take the same factor, so their proportion stays. A rate of 2, a
    // multiplier of 0.5 and a critical multiplier of 3 give 3.
    const float k = attacker->_damageRate * multiplier * (critical ? attacker->_criticalMultiplier : 1.0f);
    damage *= k;
    absorbed *= k;
    GameBoard* board = target->_board;
    // A reflected hit that armour absorbs whole comes back as -0: the outcome tells, not the sign.
    const bool reflected = damage < 0 || outcome == "reflection";
    if (!reflected) {
        target->_damage.applyEffects(attacker->_damage);
        const float f = target->_damageTakenFactor;
        // The shield factor applies to armour and health alike: at 0.5, a hit of 30 with 10
        // absorbed costs 15 health and 5 armour.
        target->setArmor(target->_damage.armor - f * absorbed);
        const float dealt = f * damage;
        target->setHealth(target->_health - dealt);
        target->onDamaged(dealt);
        if (board) {
            board->onDamage(attacker, target, dealt);
            for (const auto& skill : target->_skills) skill->onDamage(dealt);
            if (target->_health <= 0) board->onKill(attacker, target);
        }
    } else {
        // Reflected: the attacker takes its own hit and the target's effects.
        const float dealt = -damage;
        // A reflected hit carries its numbers negated: damage -20 and absorbed -5 mean 20 health
        // and 5 armour lost by the attacker.
        const float worn = -absorbed;
        attacker->_damage.applyEffects(target->_damage);
        attacker->setArmor(attacker->_damage.armor - worn);
        attacker->setHealth(attacker->_health - dealt);
        attacker->onDamaged(dealt);
        if (board) {
            board->onDamage(attacker, target, dealt);
            // The roles are swapped: the target is reported as the killer.
            if (attacker->_health <= 0) board->onKill(target, attacker);
        }
    }
    // Runs on the target even when the attacker was hurt, so a reflected hit plays the target's
    // "show_reflection".
    if (!outcome.empty()) target->runEvent("show_" + outcome);
}

// Starts from the default velocity at each call, so repeated calls do not pile up. Default 50 with
// a factor of 1 and a total slowdown of 0.3 gives 35; a total of 1.2 is held at 0 and does not
// turn the unit backwards.
void Unit::applySlowdown() {
    const UnitDamageParams::EffectState& velocity = _damage.states[UnitDamageParams::kVelocity];
    float base = _mover.getDefaultVelocity() * _velocityFactor;
    if (_catchUpRoute) {
        const int index = _mover.getIndex();
        const int second = _mover.getSecondIndex();
        // The rule waits until the first point is passed and ends with the route. In between, a
        // second index ahead of the first raises 50 to 55.
        if (index != 0 && index < static_cast<int>(_mover.getRoute().size())) {
            // It only ever hurries: never slower than its own speed for this rule.
            if (second > index) base *= 1.1f;
        }
    }
    if (velocity.time > 0)
        _mover.setVelocity(base * std::max(1 - velocity.total, 0.f));
    else
        _mover.setVelocity(base);
}

// --- firing ---

void Unit::fire(int shotIndex) {
    // A critical shot replaces the ordinary one: it runs its own events, asks the board for
    // critical sector damage and returns before bullets or single targets are considered. The
    // random value is never below 0, so a probability of 0 gives no critical shots.
    if (RandomHelper::random_real(0.0f, 1.0f) < _criticalProbability) {
        runEvent(kOnShootCritical);
        runEventWithNumber("on_shoot_critical_byangle", _facingAngle);
        if (_board) _board->damageBySector(this, true);
        return;
    }
    // The names take the facing angle of the shot's start, whatever the lists turn.
    const int angle = _facingAngle;
    std::string& name = eventNameBuffer();
    // Shot 1 at angle 45 runs "on_shoot", "on_shoot1", "on_shoot1_byangle45" and
    // "on_shoot_byangle45", in that order. Each name is built from its start again, because a list
    // that has just run may have overwritten the shared buffer.
    runEvent("on_shoot");
    name.assign("on_shoot");
    appendNumber(name, shotIndex);
    runEventByKey(name);
    name.assign("on_shoot");
    appendNumber(name, shotIndex);
    name.append("_byangle");
    appendNumber(name, angle);
    runEventByKey(name);
    name.assign("on_shoot_byangle");
    appendNumber(name, angle);
    runEventByKey(name);
    // A bullet file takes precedence over sector damage, and sector damage over direct hits.
    if (!_bullet.empty()) {
        // Goes by index and reads the size again each time, because a launch may change the list;
        // the local handle keeps the target alive for the length of the call.
        for (size_t i = 0; i < _targets.size(); ++i) {
            IntrusivePtr<Unit> target = _targets[i];
            launchBullet(shotIndex, target.get());
        }
    } else if (_damageBySector) {
        if (_board) _board->damageBySector(this, false);
    } else {
        for (size_t i = 0; i < _targets.size(); ++i) {
            IntrusivePtr<Unit> target = _targets[i];
            hit(target.get());
        }
    }
}

void Unit::launchBullet(int shotIndex, Unit* target) {
    const BulletParam* entry = nullptr;
    // The lookup needs an exact match with the mover's angle. A shot number past the end of the
    // list uses the first row: with two rows, shots 0, 1 and 2 use rows 0, 1 and 0. Without a row
    // the bullet starts at the unit's position with rotation 0.
    auto it = _bulletTable.find(static_cast<float>(_mover.getAngle()));
    if (it != _bulletTable.end() && !it->second.empty()) {
        const auto& list = it->second;
        entry = shotIndex >= 0 && static_cast<size_t>(shotIndex) < list.size() ? &list[shotIndex] : &list.front();
    }
    const Vec2 start = getPosition() + (entry ? entry->offset : Vec2());
    // Without a board there is no pool, so the bullet is loaded directly. Either way can give
    // null, which is logged and ends this launch only.
    IntrusivePtr<Bullet> bullet = _board ? _board->getBulletPool().take(_bullet) : loadBulletNode(_bullet);
    if (!bullet) {
        logMessageOnce("bullet file [%s] gives no bullet", _bullet.c_str());
        return;
    }
    bullet->setBoard(_board);
    bullet->launch(IntrusivePtr<Unit>(this), IntrusivePtr<Unit>(target), start, entry ? entry->rotation : 0.0f);
    bullet->setUnitType(kTypeSkill);
    Bullet::copyDamageValues(this, bullet.get());
    // Added last, so the board receives a bullet that already has its target, type and damage
    // values.
    if (_board) _board->addUnit(bullet.get());
}

// With sector damage the board decides who is hurt, and the given target is not used.
void Unit::hit(Unit* target) {
    if (_damageBySector) {
        if (_board) _board->damageBySector(this, false);
        return;
    }
    applyDamage(target, 1.0f, this, false);
    if (_board && _board->getView()) _board->getView()->addShootEffects(getEffectSource(), target, _effectOnShoot);
}

// Fires one shot at a chosen target with borrowed damage values, then puts the unit's own targets
// and record back. The swap keeps the old targets held meanwhile without copying the list.
void Unit::fireAt(Unit* target, const UnitDamageParams& params) {
    std::vector<IntrusivePtr<Unit>> savedTargets;
    savedTargets.swap(_targets);
    const UnitDamageParams savedDamage = _damage;
    _targets.push_back(IntrusivePtr<Unit>(target));
    _damage = params;
    // The borrowed record may come from another unit, so it is told that this one owns it.
    _damage.setOwner(this);
    fire(0);
    _targets.swap(savedTargets);
    _damage = savedDamage;
}

// --- targets ---

bool Unit::acceptsTarget(Unit*) { return true; }

void Unit::setTargets(const std::vector<IntrusivePtr<Unit>>& targets) {
    // Mostly the same list as last frame: kept as it is, without a round of holds and releases.
    const bool same = _targets.size() == targets.size() &&
                      std::equal(_targets.begin(), _targets.end(), targets.begin(),
                                 [](const IntrusivePtr<Unit>& a, const IntrusivePtr<Unit>& b) { return a.get() == b.get(); });
    if (!same) _targets = targets;
    if (!_targets.empty()) {
        // The machine knows a single target, the first in the list.
        MachineUnit::setTarget(_targets.front().get());
    } else {
        // Cleared before the event is processed, so the states it leads to already see no target.
        // This happens at each call with an empty list, not only when the last target is lost.
        _target = nullptr;
        pushAndProcess(kEventNoTarget);
    }
}

std::vector<IntrusivePtr<Unit>> Unit::getTargets() const { return _targets; }

void Unit::turnToTarget() {
    if (_targets.empty() || !_targets.front()) return;
    const Vec2 direction = (_targets.front()->getPosition() - getPosition()).getNormalized();
    _mover.setDirection(direction);
    // Passing the unit's present position lets it turn and run its turning events without moving.
    onMoverMoved(getPosition(), direction);
}

// Targets are held by counted references, so two units aiming at each other would keep each other
// alive; emptying the list breaks that circle.
void Unit::clear() {
    _targets.clear();
    setLastAttacker(nullptr);
    _skills.clear();
    _healthIndicator = nullptr;
    enterState(kStateSleep);
}

// --- movement ---

void Unit::setPosition(const Vec2& position) {
    Node::setPosition(position);
    // The mover walks on from its own position, so it must follow the node's. Passing false asks
    // it not to notify, as the node has already been moved.
    _mover.setPosition(position, false);
}

void Unit::setRoute(const std::vector<Vec2>& points) {
    // The unit joins the route at its nearest point and leaves that point out, so it does not turn
    // back to it. At (10,0) with points (0,0), (12,0) and (30,0), the nearest is the second and
    // the route becomes (10,0), (30,0). Of two equally near points the earlier wins. No points, or
    // a nearest point that is the last, leaves only the present position.
    const Vec2 here = getPosition();
    size_t nearest = 0;
    float best = 99999.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const float distance = here.distance(points[i]);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    std::vector<Vec2> route;
    route.reserve(points.size() + 1);
    route.push_back(here);
    if (!points.empty()) route.insert(route.end(), points.begin() + nearest + 1, points.end());
    _mover.setRoute(route);
}

void Unit::onMoverMoved(const Vec2& position, const Vec2&) {
    // The base setter is called on purpose: the unit's own would write the position back into the
    // mover that has just reported it.
    Node::setPosition(position);
    const int angle = static_cast<int>(_mover.getAngle());
    // A creep with no velocity keeps its facing; other types turn even when standing.
    if (angle != _facingAngle && (_unitType != kTypeCreep || _mover.getVelocity() > 0)) {
        _facingAngle = angle;
        const int state = getCurrentStateId();
        const char* prefix = state == kStateReadyFire || state == kStateStop ? "turn_" : "on_rotate";
        // Aiming or stopped at angle 45, the unit runs "turn_45"; in other states "on_rotate45".
        // If that yields false, for instance because no such list exists, the plain "on_rotate"
        // runs instead.
        if (!runEventWithNumber(prefix, angle)) runEvent("on_rotate");
    }
    // A smaller y is drawn in front: y 100 gives -100, which lies above the -200 of y 200. Sky
    // units use a fixed 9000, so their height on the screen plays no part.
    const float z = _unitLayer == kLayerSky ? 9000.f : -position.y;
    setLocalZOrder(clampedZOrder(static_cast<float>(_additionalZOrder) + z));
}

// Casting a float outside int's range, or one that is not a number, is undefined, so those cases
// are settled first. The negated comparison also catches a value that is not a number, which gives
// 0.
int Unit::clampedZOrder(float z) {
    if (!(z > -1e9f)) return z != z ? 0 : -1000000000;
    if (z > 1e9f) return 1000000000;
    return static_cast<int>(z);
}

void Unit::onRouteFinished() {
    // Queued, not processed at once, so the state does not change while the mover is still inside
    // its update.
    pushEvent(kEventStop);
    _routeFinished = true;
}

bool Unit::runEventWithNumber(const char* prefix, int number) {
    std::string& name = eventNameBuffer();
    name.assign(prefix);
    appendNumber(name, number);
    return runEventByKey(name);
}

// A name without a list runs nothing and returns false, which lets onMoverMoved fall back to a
// general event.
bool Unit::runEventByKey(const std::string& name) {
    auto it = NodeExt::_events.find(name);
    if (it == NodeExt::_events.end()) return false;
    return runEvent(it->first);
}

// --- the machine's actions ---

void Unit::update(float dt) {
    // True from the board ends the unit's frame here: no turning, events, state step or effects.
    if (_board && _board->updateUnitSkills(this, dt)) return;
    const int state = getCurrentStateId();
    // Done before the queue is processed, so a shot started in this frame already faces the
    // target. A moving unit takes its angle from the route instead.
    if (_turnOnAttack && state != kStateEnter && state != kStateMove && state != kStateDeath) turnToTarget();
    // An empty queue changes nothing; skipping it spares the machine's per-call bookkeeping.
    if (getQueueSize() != 0) process();
    updateState(dt);
    if (_effectsEnabled) {
        // Most units, most frames: nothing runs on them, and the record's step would give the
        // same +0 as this.
        const bool idle = _damage.isIdle();
        if (!idle) _damage.update(dt);
        applySlowdown();
        // Damage over time passes through the shield factor too: 4 at a factor of 0.5 costs 2.
        // Health is set even when nothing was dealt, while observers of damage hear only of
        // amounts other than 0.
        const float dealt = (idle ? 0.f : _damage.getDamageOverTime(dt)) * _damageTakenFactor;
        setHealth(_health - dealt);
        if (dealt != 0) onDamaged(dealt);
    }
}

void Unit::onSleep() { runEvent("on_sleep"); }

void Unit::onCocking(float) { runEvent("on_cocking"); }

void Unit::onRelaxation(float) { runEvent("on_relaxation"); }

void Unit::onReadyFire(float) { runEvent("on_readyfire"); }

void Unit::onCharging(float) {
    runEvent("on_charging");
    runEventWithNumber("on_charging_", static_cast<int>(_mover.getAngle()));
}

// An empty list gives 0, which also keeps the remainder below from dividing by zero.
int Unit::randomAllowedAngle() {
    const auto& angles = _mover.getAllowAngles();
    if (angles.empty()) return 0;
    return static_cast<int>(angles[compat::rand() % angles.size()]);
}

void Unit::onWaitTarget(float) {
    // Drawn before any list runs, so random numbers the lists take cannot shift this choice.
    const int angle = randomAllowedAngle();
    runEvent("on_waittarget");
    runEventWithNumber("on_waittarget_", angle);
}

void Unit::onWaitTargetFinish() {
    const int angle = randomAllowedAngle();
    runEvent(kOnWaittargetFinish);
    runEventWithNumber("on_waittarget_finish_", angle);
    // A move that leads straight back into "waittarget" leaves it again from inside this call;
    // that second move waits for the next processing instead of recursing without end.
    if (_leavingWaitTarget) {
        pushEvent(kEventMove);
        return;
    }
    _leavingWaitTarget = true;
    move();
    _leavingWaitTarget = false;
}

void Unit::onMove() {
    // With nowhere to go, the stop is queued and neither the move event nor the sound starts.
    if (_mover.getRoute().empty()) {
        pushEvent(kEventStop);
        return;
    }
    // Matches no real angle, so the first report from the mover counts as a turn and runs the
    // rotation events even if the direction is the same as before.
    _facingAngle = -1;
    if (_health > 0) {
        if (!_quiet) runEvent("on_move");
        _routeFinished = false;
        // An id of -1 means no sound is playing. Starting a second one would overwrite the id, and
        // the first could no longer be stopped.
        if (!_soundOnMove.empty() && _moveSoundId == -1 && _board && _board->getView())
            _moveSoundId = _board->getView()->playSound(_soundOnMove, true);
    }
}

void Unit::onMoveUpdate(float dt) { _mover.update(dt); }

void Unit::onStop() {
    if (_health > 0 && !_quiet) runEvent("on_stop");
    stopMoveSound();
    _facingAngle = -1;
}

void Unit::onDeath() {
    pushEvent(kEventNoTarget);
    runEvent("on_die");
    // Follows the general "on_die" with, for example, "on_die225"; skipped when the mover has no
    // angle to name.
    if (_mover.getAngle() != kNoAngle) runEventWithNumber("on_die", static_cast<int>(_mover.getAngle()));
    // Brings an overshoot such as -12 back to 0 and lets observers and the indicator see the final
    // value.
    setHealth(0);
    stopMoveSound();
    for (const auto& skill : _skills) skill->stop();
}

// Has to run while _board is still set: stopMoveSound finds the view through it, and without it
// the id would be dropped with the sound still playing.
void Unit::onLeftBoard() {
    stopMoveSound();
    for (const auto& skill : _skills) skill->stop();
}

void Unit::onDeathFinish() {
    runEvent("on_die_finish");
    // Kept last, because the board may let go of the last reference and nothing of the unit may be
    // touched afterwards.
    if (_board) _board->removeUnit(this);
}

void Unit::onEnterEnter() { runEvent("on_enter"); }

// Stopping, death, leaving the board and destruction all call this; resetting the id makes the
// repeated calls harmless.
void Unit::stopMoveSound() {
    if (_moveSoundId == -1) return;
    if (_board && _board->getView()) _board->getView()->stopSound(_moveSoundId);
    _moveSoundId = -1;
}

} // namespace cocos2d
