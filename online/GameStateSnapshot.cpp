/*
 * Converts one side's game state to JSON text and back. Both directions share the same key names,
 * so a key changed in write() must change in read() as well. Writing only replaces non-finite
 * floats, while reading also bounds coordinates, amounts, name lengths and list lengths. A point
 * travels as one "XxY" string and a hero's skills as one comma-separated string, each with a
 * writing and a reading helper. The lists are read through forEachElement(), which holds the cap
 * on entries.
 */
#include "online/GameStateSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/loader/ValueText.h"
#include "framework/services/RapidJsonNode.h"

namespace cocos2d {
namespace {

// JSON has no NaN or infinity: such a value would spoil the whole text.
double finite(float value) { return std::isfinite(value) ? static_cast<double>(value) : 0.0; }

// The finite test comes first because std::clamp lets NaN through: its comparisons with NaN are
// false. Clamping is done in double, so a value such as 1e300 is cut to the limit before the cast
// to float, where it would not fit. The fallback 0 lies inside each range used in read().
float readFloat(const RapidJsonNode& object, const char* key, float low, float high) {
    double value = object.getDouble(key);
    if (!std::isfinite(value)) return 0;
    return static_cast<float>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

// Only the lower end is bounded: -3 becomes 0, but a level or route index may still be as large as
// an int.
int readAtLeastZero(const RapidJsonNode& object, const char* key) { return std::max(0, object.getInt(key)); }

// Unit names become unit file paths on the receiving board: plain relative names only.
std::string readName(const RapidJsonNode& object, const char* key) {
    std::string name = object.getString(key);
    // A refused name comes back empty and its entry stays in the list, so a receiver must expect
    // units and items without a name. "orcs/orc_1" passes; "/orc", "a..b" and "big orc" all give
    // "".
    if (name.size() > GameStateSnapshot::kMaxNameBytes) return std::string();
    if (name.find("..") != std::string::npos || (!name.empty() && name[0] == '/')) return std::string();
    // Read as unsigned so that bytes of 128 and above compare as large values and fail each range;
    // backslashes and colons fail too.
    for (unsigned char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '.' || c == '/';
        if (!plain) return std::string();
    }
    return name;
}

// Text after the number is ignored, so "12abc" gives 12. Text with no number gives 0, as does an
// overflow such as "1e99", which strtof turns into infinity.
float pointPart(const std::string& text) {
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return 0;
    return std::clamp(value, -GameStateSnapshot::kMaxCoordinate, GameStateSnapshot::kMaxCoordinate);
}

// "XxY" split at the first "x"; no "x" gives (0, 0).
Point readPoint(const RapidJsonNode& object, const char* key) {
    std::string text = object.getString(key);
    // "120x-45.5" gives (120, -45.5); "12x" gives (12, 0), because the empty second half holds no
    // number.
    size_t cut = text.find('x');
    if (cut == std::string::npos) return Point(0, 0);
    return Point(pointPart(text.substr(0, cut)), pointPart(text.substr(cut + 1)));
}

// A NaN or infinite coordinate goes out as 0, the value pointPart() would make of it on reading.
void writePoint(RapidJsonNode& object, const char* key, const Point& point) {
    Point safe(static_cast<float>(finite(point.x)), static_cast<float>(finite(point.y)));
    object.objectNode(key).set(toStr<Point>(safe));
}

// {3, 0, 2} becomes "3,0,2". Position carries meaning on the way back, so zeros are written too.
std::string skillsText(const std::vector<int>& skills) {
    std::string text;
    for (size_t i = 0; i < skills.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(skills[i]);
    }
    return text;
}

void readSkills(const std::string& text, std::vector<int>& skills) {
    // Keeps a hero without skills at an empty list, whatever split() makes of an empty text.
    if (text.empty()) return;
    std::vector<std::string> pieces;
    split(pieces, text, ',');
    for (const std::string& piece : pieces) {
        if (static_cast<int>(skills.size()) >= GameStateSnapshot::kMaxSkills) break;
        // Out-of-range levels are pulled in rather than dropped, so later skills keep their
        // positions: "5,-2,4000" gives 5, 0, 1000.
        skills.push_back(std::clamp(strTo<int>(piece), 0, 1000));
    }
}

// Visits the array's elements in order, skipping nulls, at most kMaxListEntries of them.
template <class Visit>
void forEachElement(const RapidJsonNode& array, Visit visit) {
    // A value that is not an array counts as empty. The cap applies to positions, so skipped nulls
    // use it up as well.
    int count = std::min(array.isArray() ? array.size() : 0, GameStateSnapshot::kMaxListEntries);
    for (int i = 0; i < count; ++i) {
        RapidJsonNode element = array.at(i);
        if (element.isNull()) continue;
        visit(element);
    }
}

} // namespace

void GameStateSnapshot::write(std::string& out) const {
    RapidJsonNode root;
    root.objectNode("id").set(static_cast<unsigned>(id));
    // Written signed, unlike the id and health around it, because -1 is the value of a session not
    // yet set.
    root.objectNode("sessionid").set(sessionid);
    root.objectNode("health").set(static_cast<unsigned>(health));
    root.objectNode("state").set(state);
    root.objectNode("score").set(score);
    root.objectNode("gears").set(gears);

    RapidJsonNode creepArray = root.arrayNode("creeps");
    for (const CreepSnapshot& creep : creeps) {
        RapidJsonNode e = creepArray.pushBack();
        e.objectNode("name").set(creep.name);
        e.objectNode("id").set(static_cast<unsigned>(creep.id));
        e.objectNode("health").set(finite(creep.health));
        e.objectNode("rate").set(finite(creep.rate));
        e.objectNode("rst").set(creep.rst);
        e.objectNode("routeindex").set(static_cast<unsigned>(creep.routeindex));
        e.objectNode("routesegment").set(static_cast<unsigned>(creep.routesegment));
        e.objectNode("routesegmentpersent").set(finite(creep.routesegmentpersent));
    }
    RapidJsonNode towerArray = root.arrayNode("towers");
    for (const TowerSnapshot& tower : towers) {
        RapidJsonNode e = towerArray.pushBack();
        e.objectNode("id").set(static_cast<unsigned>(tower.id));
        e.objectNode("name").set(tower.name);
        writePoint(e, "pos", tower.pos);
        e.objectNode("level").set(static_cast<unsigned>(tower.level));
    }
    RapidJsonNode heroArray = root.arrayNode("heroes");
    for (const HeroSnapshot& hero : heroes) {
        RapidJsonNode e = heroArray.pushBack();
        e.objectNode("id").set(static_cast<unsigned>(hero.id));
        e.objectNode("name").set(hero.name);
        writePoint(e, "pos", hero.pos);
        e.objectNode("state").set(hero.state);
        e.objectNode("health").set(finite(hero.health));
        e.objectNode("level").set(static_cast<unsigned>(hero.level));
        // The key is left out for a hero without skills, whereas the lists themselves are written
        // even when empty.
        if (!hero.skills.empty()) e.objectNode("skills").set(skillsText(hero.skills));
    }
    RapidJsonNode bonusArray = root.arrayNode("bonusitems");
    writeItems(bonusArray, bonusitems);
    RapidJsonNode skillArray = root.arrayNode("activeskills");
    writeItems(skillArray, activeskills);
    out = root.toString();
}

void GameStateSnapshot::writeItems(RapidJsonNode& array, const std::vector<ItemSnapshot>& items) {
    for (const ItemSnapshot& item : items) {
        RapidJsonNode e = array.pushBack();
        e.objectNode("name").set(item.name);
        writePoint(e, "pos", item.pos);
    }
}

void GameStateSnapshot::read(const RapidJsonNode& object) {
    id = object.getInt("id");
    sessionid = object.getInt("sessionid");
    health = std::max(0, object.getInt("health"));
    score = object.getInt("score");
    gears = object.getInt("gears");
    state = object.getInt("state");
    // The scalars above are taken in any case; for a value that is not an object the lists stay as
    // they were.
    if (!object.isObject()) return;

    forEachElement(object.node("creeps"), [this](const RapidJsonNode& e) {
        CreepSnapshot creep;
        creep.name = readName(e, "name");
        creep.id = e.getInt("id");
        int lane = e.getInt("rst");
        // An unknown lane falls back to the main one: 3 or -1 becomes 0.
        creep.rst = lane >= 0 && lane <= 2 ? lane : 0;
        creep.routeindex = readAtLeastZero(e, "routeindex");
        creep.routesegment = readAtLeastZero(e, "routesegment");
        creep.health = readFloat(e, "health", -kMaxAmount, kMaxAmount);
        creep.rate = readFloat(e, "rate", 0, kMaxAmount);
        // A share of the current route segment, so 1.3 is cut to 1.
        creep.routesegmentpersent = readFloat(e, "routesegmentpersent", 0, 1);
        creeps.push_back(std::move(creep));
    });
    forEachElement(object.node("towers"), [this](const RapidJsonNode& e) {
        TowerSnapshot tower;
        tower.id = e.getInt("id");
        tower.name = readName(e, "name");
        tower.pos = readPoint(e, "pos");
        tower.level = readAtLeastZero(e, "level");
        towers.push_back(std::move(tower));
    });
    forEachElement(object.node("heroes"), [this](const RapidJsonNode& e) {
        HeroSnapshot hero;
        hero.id = e.getInt("id");
        hero.name = readName(e, "name");
        hero.pos = readPoint(e, "pos");
        int heroState = e.getInt("state");
        // An unknown state becomes 2 and not 0, since 0 would show the hero as dead.
        hero.state = heroState >= 0 && heroState <= 2 ? heroState : 2;
        hero.health = readFloat(e, "health", -kMaxAmount, kMaxAmount);
        hero.level = readAtLeastZero(e, "level");
        readSkills(e.getString("skills"), hero.skills);
        heroes.push_back(std::move(hero));
    });
    readItems(object.node("bonusitems"), bonusitems);
    readItems(object.node("activeskills"), activeskills);
}

// Shared by both item lists; like the unit lists, it appends and keeps an item whose name was
// refused.
void GameStateSnapshot::readItems(const RapidJsonNode& array, std::vector<ItemSnapshot>& items) {
    forEachElement(array, [&items](const RapidJsonNode& e) {
        ItemSnapshot item;
        item.pos = readPoint(e, "pos");
        item.name = readName(e, "name");
        items.push_back(std::move(item));
    });
}

} // namespace cocos2d
