/*
 * Assembles a robot from hangar cards, ties its health to the player's score when asked, and runs
 * its skills. Loading fills the part and skill maps, so buildParts has to come after it; setBoard
 * takes the starting health that setHealth later scales. In the skill cycle the public calls store
 * the name or target and push events, while the state callbacks do the work and notify the
 * observers. _skillName and _skillTarget link the two sides, so they are set before the machine
 * processes an event.
 */
#include "battle/units/UnitRobot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "battle/GameBoard.h"
#include "battle/units/UnitRocket.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

namespace {

// "hangar_foot_0" fills the slot "foot".
std::string slotOfPart(const std::string& name) {
    // In "hangar_foot_0" the underscores stand at 6 and 11, so 4 characters from 7 give "foot".
    // With a single underscore the rest of the name is the slot; with none the slot is empty.
    const size_t first = name.find('_');
    if (first == std::string::npos) return std::string();
    const size_t second = name.find('_', first + 1);
    return name.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

bool isYes(const std::string& text) { return text == "yes" || text == "Yes" || text == "true" || text == "True"; }

} // namespace

IntrusivePtr<UnitRobot> UnitRobot::create() { return make<UnitRobot>(); }

UnitRobot::UnitRobot() = default;

UnitRobot::~UnitRobot() = default;

bool UnitRobot::init() {
    addEvent(kEventPrepareSkill)->name = "prepare_skill";
    addEvent(kEventActivateSkill)->name = "activate_skill";
    addEvent(kEventResetSkill)->name = "reset_skill";
    FiniteState::State* preparing = addState(kStatePreparingSkill);
    preparing->setName("preparing_skill");
    preparing->addOnActivate(this, &UnitRobot::onPrepareSkill);
    preparing->addOnDeactivate(this, &UnitRobot::onPrepareEnd);
    FiniteState::State* activation = addState(kStateActivationSkill);
    activation->setName("activation_skill");
    activation->addOnActivate(this, &UnitRobot::onActivateSkill);
    return Hero::init();
}

// --- the file ---

bool UnitRobot::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag == "parts") {
        loadParts(xml);
        return true;
    }
    if (tag == "skills") {
        // The robot's own skills, not the unit skills of other units.
        loadRobotSkills(xml);
        return true;
    }
    return Hero::loadXmlEntity(tag, xml);
}

void UnitRobot::loadParts(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.name();
        // A name given twice shares one record.
        RobotPart& part = _parts[name];
        // The attribute's presence decides, not its text: stock="no" also marks a stock part.
        part.stock = static_cast<bool>(child.attribute("stock"));
        part.slot = slotOfPart(name);
        if (part.slot.empty()) logMessage("robot [%s]: part [%s] names no slot", getName().c_str(), name.c_str());
        for (pugi::xml_node image = child.first_child(); image; image = image.next_sibling()) {
            if (image.type() != pugi::node_element) continue;
            // Both lists grow together, one entry per image, because buildParts reads them by the
            // same index. An image without "z" gets 0.
            part.images.push_back(image.attribute("path").as_string());
            part.zorders.push_back(static_cast<int>(std::strtol(image.attribute("z").as_string("0"), nullptr, 10)));
        }
    }
}

void UnitRobot::loadRobotSkills(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        ParamCollection& skill = _robotSkills[child.name()];
        for (pugi::xml_attribute attribute = child.first_attribute(); attribute; attribute = attribute.next_attribute())
            skill.set(attribute.name(), attribute.value());
    }
}

// --- parts ---

void UnitRobot::buildParts() {
    const CardsMap deck = CardsController::shared().getDeckCards(kCardHangar);
    // These pointers refer to keys and slots inside _parts. They stay valid because map nodes do
    // not move and the lookup in the drawing loop finds names that already exist.
    std::vector<const std::string*> chosen;
    std::vector<const std::string*> covered;
    for (const auto& entry : _parts) {
        bool inDeck = false;
        // A part is fitted only when a hangar card bears exactly its name; a card without such a
        // part covers no slot.
        for (const auto& card : deck) inDeck = inDeck || card.first == entry.first;
        if (!inDeck) continue;
        chosen.push_back(&entry.first);
        covered.push_back(&entry.second.slot);
    }
    for (const auto& entry : _parts) {
        if (!entry.second.stock) continue;
        bool filled = false;
        // A fitted "hangar_foot_2" covers "foot" and so keeps the stock "hangar_foot_0" from being
        // drawn.
        for (const std::string* slot : covered) filled = filled || *slot == entry.second.slot;
        // Two stock parts of one slot are both drawn.
        if (!filled) chosen.push_back(&entry.first);
    }
    for (const std::string* name : chosen) {
        const RobotPart& part = _parts[*name];
        for (size_t i = 0; i < part.images.size(); ++i) {
            IntrusivePtr<Node> image = xmlLoader::loadNode(part.images[i]);
            if (!image) {
                logMessage("robot [%s]: image [%s] of part [%s] gives no node", getName().c_str(), part.images[i].c_str(),
                           name->c_str());
                continue;
            }
            addChild(image.get(), part.zorders[i]);
        }
    }
    runEvent("on_builded");
}

void UnitRobot::applyPartsParams() {
    CardsController& cards = CardsController::shared();
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    for (const auto& entry : cards.getDeckCards(kCardHangar)) {
        const int level = entry.second->getMaxLevel();
        const UnitUpgradeInfo* info = upgrader.getInfo(entry.first);
        // Levels count from 1 and the table from 0, so level 3 reads cardLevels[2]. A card without
        // a table, or with a level outside it, is passed over.
        if (!info || level < 1 || static_cast<size_t>(level) > info->cardLevels.size()) continue;
        // A copy: a developer's table is read again by every unit a property may load.
        const std::map<std::string, std::string> values = info->cardLevels[level - 1];
        for (const auto& value : values) {
            // "firedelay" becomes "mulfiredelay", while a name such as "damage" becomes
            // "adddamage". The parentheses are needed because + binds tighter than ?:.
            const std::string key = (value.first == "firedelay" ? "mul" : "add") + value.first;
            if (!setProperty(key, value.second)) logMessage("param: %s", key.c_str());
        }
    }
}

// --- board and health ---

void UnitRobot::setBoard(GameBoard* board) {
    Hero::setBoard(board);
    if (!board) return;
    board->setRobot(this);
    // Start and shown values begin equal to the score, so the first setHealth counts as lost
    // elsewhere only what goes after this point.
    _startHealths = _shownHealths = ScoreCounter::shared().getScore(kScoreHealth);
    _lostElsewhere = 0;
}

// Scales the robot's health to the player's. With 20 at the start and a maximum of 100, health 50
// shows 10; if creeps had meanwhile taken 3 from a shown 20, the score reads 17, the 3 is
// remembered and 7 is shown.
void UnitRobot::setHealth(float health) {
    Hero::setHealth(health);
    if (!_useAsHealth) return;
    // A file without "health" cannot stand for the player's health: it would divide by zero.
    if (!(_maxHealth > 0)) {
        logMessageOnce("robot [%s]: no health to stand for the player's", getName().c_str());
        return;
    }
    ScoreCounter& scores = ScoreCounter::shared();
    const int current = scores.getScore(kScoreHealth);
    // Health lost otherwise since the last write (creeps at the route's end) stays lost.
    if (current < _shownHealths) _lostElsewhere += _shownHealths - current;
    int shown = 0;
    // A dying robot's bar climbs toward its end, not the player's health: that is 0 from the
    // death's start, written once.
    if (getCurrentStateId() != kStateDeath && health > 0) {
        // Rounded up, so 1 health of 100 with a start of 20 still shows 1 while nothing was lost
        // elsewhere. Larger outside losses would go below zero, hence the clamp.
        shown = static_cast<int>(std::ceil(health / _maxHealth * static_cast<float>(_startHealths))) - _lostElsewhere;
        shown = std::max(shown, 0);
    }
    // Remembered even when no write follows, as the next call measures outside losses from it.
    _shownHealths = shown;
    if (shown != current) scores.setScore(kScoreHealth, shown, false);
}

void UnitRobot::onDeathFinish() {
    // Keeps the object alive to the end of this call even if its last owner lets go during it.
    IntrusivePtr<UnitRobot> hold(this);
    // No resurrection and no card back: the robot's end is the player's.
    Unit::onDeathFinish();
    // Its death wrote 0 already when it stood for the health: once is enough.
    if (ScoreCounter::shared().getScore(kScoreHealth) != 0) ScoreCounter::shared().setScore(kScoreHealth, 0, false);
}

// --- skills ---

void UnitRobot::prepareSkill(const std::string& name) {
    // Set before the event, because onPrepareSkill reads the name while the event is processed.
    _skillName = name;
    pushAndProcess(kEventPrepareSkill);
}

// A point out of reach turns the attempt into a reset. The target is stored before process(),
// since the activation callback places the skill's unit there.
void UnitRobot::activateSkill(const Vec2& point) {
    const bool ok = checkSkillTarget(point);
    _skillTarget = point;
    pushEvent(ok ? kEventActivateSkill : kEventResetSkill);
    process();
}

void UnitRobot::resetSkill() {
    pushEvent(kEventResetSkill);
    process();
    // Cleared last: callbacks run by process() still report the skill by this name.
    _skillName.clear();
}

const ParamCollection* UnitRobot::preparedSkill() {
    auto it = _robotSkills.find(_skillName);
    if (it != _robotSkills.end()) return &it->second;
    logMessage("robot [%s]: no skill [%s]", getName().c_str(), _skillName.c_str());
    return nullptr;
}

bool UnitRobot::skillValue(const ParamCollection& skill, const char* key, std::string& value) const {
    if (!skill.has(key)) {
        logMessage("robot [%s]: skill [%s] has no \"%s\"", getName().c_str(), _skillName.c_str(), key);
        return false;
    }
    value = skill.get(key);
    return true;
}

void UnitRobot::onPrepareSkill() {
    float radius = 0;
    std::string text;
    // An undefined skill, or one without "radius", is still announced, with radius 0.
    if (const ParamCollection* skill = preparedSkill()) {
        if (skillValue(*skill, "radius", text)) radius = strTo<float>(text);
    }
    skillPrepared.pushevent(_skillName, radius);
    runEvent("on_skill_prepare");
    runEvent("on_skill_prepare_" + _skillName);
}

void UnitRobot::onPrepareEnd() {
    // Going on to activation is no reset, so observers hear of one only when preparation ends
    // another way. The test relies on the machine already reporting the new state here.
    if (getCurrentStateId() != kStateActivationSkill) skillReset.pushevent(_skillName);
}

void UnitRobot::onActivateSkill() {
    // onPrepareEnd stayed silent on the way into activation, so a failed spawn has to tell the
    // observers of the reset itself. skillActivated is not sent in that case.
    if (!spawnSkillUnit()) {
        pushEvent(kEventResetSkill);
        skillReset.pushevent(_skillName);
        return;
    }
    skillActivated.pushevent(_skillName);
    // Without this parameter the delay is 0 and the reset is queued as soon as the sequence runs.
    const float duration = strTo<float>(_params.get("skillanimation_duration", "0"));
    runEvent("on_skill_activated");
    runEvent("on_skill_activated_" + _skillName);
    // Queued only: taken at the machine's next processing after the animation.
    runAction(Sequence::create(DelayTime::create(duration), CallFunc::create([this]() { pushEvent(kEventResetSkill); }),
                               nullptr));
}

bool UnitRobot::checkSkillTarget(const Vec2& point) {
    const ParamCollection* skill = preparedSkill();
    if (!skill) return false;
    std::string radiusText;
    if (!skillValue(*skill, "radius", radiusText)) return false;
    const float radius = strTo<float>(radiusText);
    const Vec2 position = getPosition();
    // Without "bysector" the radius alone decides, and "angle" and "sector" need not exist.
    if (!isYes(skill->get("bysector"))) return isInIsometricRadius(position, point, radius);
    std::string angleText;
    std::string sectorText;
    if (!skillValue(*skill, "angle", angleText) || !skillValue(*skill, "sector", sectorText)) return false;
    // The minus sign makes angles grow clockwise: a point straight below gives 90, one straight
    // above gives -90, raised to 270 further down.
    float direction = -std::atan2(point.y - position.y, point.x - position.x) * 180.0f / 3.14159265358979f;
    float angle = strTo<float>(angleText);
    const float sector = strTo<float>(sectorText);
    // No wrap-around at 0/360: a sector must lie within [0, 360) to reach both sides of its centre.
    // Raised by whole turns until not below 0 (in one step: a huge angle would never get there).
    if (!std::isfinite(angle)) return false;
    // For -450 the remainder is -90 and the result 270; for -360 the remainder is zero and nothing
    // is added. Angles of 360 and more stay as they are.
    if (angle < 0) angle = std::fmod(angle, 360.0f) + (std::fmod(angle, 360.0f) < 0 ? 360.0f : 0.0f);
    if (direction < 0) direction += 360;
    // The sector spreads half to each side: angle 90 with sector 60 accepts directions from 60 to
    // 120. The point must also lie within the radius.
    return sector * 0.5f >= std::fabs(angle - direction) && isInIsometricRadius(position, point, radius);
}

bool UnitRobot::spawnSkillUnit() {
    const ParamCollection* skill = preparedSkill();
    std::string path;
    if (!skill || !skillValue(*skill, "unitpath", path)) return false;
    if (!_board) {
        logMessage("robot [%s]: a skill unit needs a board", getName().c_str());
        return false;
    }
    IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(path);
    if (!unit) {
        logMessage("robot [%s]: skill [%s] file [%s] gives no unit", getName().c_str(), _skillName.c_str(), path.c_str());
        return false;
    }
    auto* rocket = dynamic_cast<UnitRocket*>(unit.get());
    std::string offsetText;
    std::string vectorText;
    // Checked before the unit joins the board, so a rocket lacking its launch values leaves
    // nothing behind.
    if (rocket && (!skillValue(*skill, "offset", offsetText) || !skillValue(*skill, "start_vec", vectorText))) return false;
    unit->setPosition(_skillTarget);
    unit->setBoard(_board);
    _board->addUnit(unit.get());
    // Units lower on the screen are drawn in front: with no addition, y 100 gives -100 and y 40
    // gives -40.
    unit->setLocalZOrder(clampedZOrder(static_cast<float>(unit->getAdditionalZOrder()) - unit->getPosition().y));
    if (rocket) {
        const Vec2 start = getPosition() + strTo<Point>(offsetText);
        // The rocket was first placed at the target. Setting the last position to the launch point
        // too keeps that jump from being taken as flight and turning the nose.
        rocket->setLastPosition(start);
        rocket->setPosition(start);
        rocket->setTargetPoint(_skillTarget);
        rocket->setDirection(strTo<Point>(vectorText));
    }
    return true;
}

} // namespace cocos2d
