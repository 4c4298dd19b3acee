#pragma once
// One side's game state as the other side shows it, with its JSON text ("game_data").
// The text is read from the network: every value read is checked before it reaches a board.
#include <string>
#include <vector>

#include "math/Vec2.h"
#include "base/ReadLimits.h"

namespace cocos2d {

class RapidJsonNode;

struct CreepSnapshot {
    std::string name;
    int id = 0;
    float health = 0;
    float rate = 0;
    int rst = 0;            // lane: 0 main, 1 left, 2 right
    int routeindex = 0;
    int routesegment = 0;   // the route point being walked to
    float routesegmentpersent = 0;
};

struct TowerSnapshot {
    std::string name;
    Point pos;
    int id = 0;
    int level = 0;
};

struct HeroSnapshot {
    int id = 0;
    std::string name;
    Point pos;
    int state = 0;   // 1 moving, 0 dead, 2 otherwise
    float health = 0;
    int level = 0;
    std::vector<int> skills;
};

struct ItemSnapshot {
    std::string name;
    Point pos;
};

struct GameStateSnapshot {
    std::vector<CreepSnapshot> creeps;
    std::vector<TowerSnapshot> towers;
    std::vector<HeroSnapshot> heroes;
    std::vector<ItemSnapshot> bonusitems;
    std::vector<ItemSnapshot> activeskills;
    int id = 0;
    int health = 0;
    int gears = 0;
    int score = 0;
    int sessionid = -1;
    int state = 0;
    // Set when `state` is the server's verdict for the receiver rather than the sender's own end
    // code (never part of the text).
    bool verdict = false;

    // Compact JSON text, replacing what `out` held.
    void write(std::string& out) const;
    // Scalars overwritten, list entries appended (read into a new record).
    void read(const RapidJsonNode& object);

    static void writeItems(RapidJsonNode& array, const std::vector<ItemSnapshot>& items);
    static void readItems(const RapidJsonNode& array, std::vector<ItemSnapshot>& items);

    // What a text from the peer may hold at most; the rest is dropped.
    static constexpr int kMaxListEntries = limits::kSnapshotListEntries;
    static constexpr int kMaxSkills = limits::kSnapshotSkills;
    static constexpr size_t kMaxNameBytes = limits::kSnapshotNameBytes;
    static constexpr float kMaxCoordinate = limits::kSnapshotCoordinate;
    static constexpr float kMaxAmount = limits::kSnapshotAmount;
};

} // namespace cocos2d
