// The snapshot's JSON text: exact forms written, what reading gives back, and how values from
// the peer are kept in range.
#include "online/GameStateSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/services/RapidJsonNode.h"

using namespace cocos2d;

namespace {

// The parse result is not checked, so malformed text still reaches read(); the tests with bad
// input depend on that. Each call reads into a fresh snapshot, because read() appends to lists
// already there.
GameStateSnapshot readText(const std::string& text) {
    RapidJsonNode object;
    object.parse(text);
    GameStateSnapshot snapshot;
    snapshot.read(object);
    return snapshot;
}

std::string writeText(const GameStateSnapshot& snapshot) {
    // The leftover text shows that write() replaces the string: had it appended, the exact
    // comparisons below would fail.
    std::string out = "old text";
    snapshot.write(out);
    return out;
}

// The entries are filled by position in the struct, which is not the order of the JSON: a tower is
// name, pos, id, level here but id, name, pos, level in the text. The values cover a negative id,
// negative coordinates and heroes with and without skills.
GameStateSnapshot fullRecord() {
    GameStateSnapshot s;
    s.id = 5;
    s.sessionid = -1;
    s.health = 17;
    s.state = 2;
    s.score = -40;
    s.gears = 300;
    s.creeps.push_back({"creep/walker", -1, 30.0f, 1.5f, 2, 1, 4, 0.25f});
    s.towers.push_back({"tower/gun", Point(120, 45.5f), 9, 2});
    HeroSnapshot withSkills{3, "hero/knight", Point(-10.25f, 7), 1, 12.5f, 4, {2, 1}};
    HeroSnapshot withoutSkills{4, "hero/archer", Point(0, 0), 0, 0, 1, {}};
    s.heroes = {withSkills, withoutSkills};
    s.bonusitems.push_back({"bomb", Point(1, 2)});
    s.activeskills.push_back({"skill/rain", Point(3.5f, -4)});
    return s;
}

TEST(GameStateSnapshotText, ANewRecordWritesExactlyThis) {
    EXPECT_EQ(R"({"id":0,"sessionid":-1,"health":0,"state":0,"score":0,"gears":0,)"
              R"("creeps":[],"towers":[],"heroes":[],"bonusitems":[],"activeskills":[]})",
              writeText(GameStateSnapshot()));
}

TEST(GameStateSnapshotText, AFullRecordWritesEveryFormExactly) {
    // The creep id -1 comes out as unsigned 32-bit, 2^32 - 1 = 4294967295, while sessionid and
    // score keep their sign. Points take two decimals, whole floats keep a .0, and a hero with no
    // skills has no skills member at all.
    EXPECT_EQ(R"({"id":5,"sessionid":-1,"health":17,"state":2,"score":-40,"gears":300,)"
              R"("creeps":[{"name":"creep/walker","id":4294967295,"health":30.0,"rate":1.5,"rst":2,"routeindex":1,)"
              R"("routesegment":4,"routesegmentpersent":0.25}],)"
              R"("towers":[{"id":9,"name":"tower/gun","pos":"120.00x45.50","level":2}],)"
              R"("heroes":[{"id":3,"name":"hero/knight","pos":"-10.25x7.00","state":1,"health":12.5,"level":4,"skills":"2,1"},)"
              R"({"id":4,"name":"hero/archer","pos":"0.00x0.00","state":0,"health":0.0,"level":1}],)"
              R"("bonusitems":[{"name":"bomb","pos":"1.00x2.00"}],)"
              R"("activeskills":[{"name":"skill/rain","pos":"3.50x-4.00"}]})",
              writeText(fullRecord()));
}

TEST(GameStateSnapshotText, WhatIsWrittenReadsBackTheSame) {
    GameStateSnapshot back = readText(writeText(fullRecord()));
    // Comparing texts covers every written field in one check. It holds because the record's
    // points need no more than two decimals.
    EXPECT_EQ(writeText(fullRecord()), writeText(back));
    ASSERT_EQ(1u, back.creeps.size());
    EXPECT_EQ(-1, back.creeps[0].id);   // 4294967295 reads as -1
    EXPECT_FLOAT_EQ(30.0f, back.creeps[0].health);
    EXPECT_EQ(Point(120, 45.5f), back.towers[0].pos);
    EXPECT_EQ((std::vector<int>{2, 1}), back.heroes[0].skills);
    EXPECT_TRUE(back.heroes[1].skills.empty());
    EXPECT_EQ(-1, back.sessionid);
}

TEST(GameStateSnapshotText, NumbersThatJsonCannotHoldAreWrittenAsZero) {
    GameStateSnapshot s;
    // By position the NaN is the health and the infinity the rate. Printed as they are, they would
    // make the whole text invalid JSON for the reader.
    s.creeps.push_back({"c", 1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0, 0, 0, 0});
    std::string text = writeText(s);
    EXPECT_NE(std::string::npos, text.find(R"("health":0.0,"rate":0.0)")) << text;
}

TEST(GameStateSnapshotRead, AnEmptyObjectGivesZerosAndNoEntries) {
    for (const char* text : {"{}", "null", "not json", "[1,2]", "{\"creeps\":5}"}) {
        GameStateSnapshot s = readText(text);
        EXPECT_EQ(0, s.id) << text;
        // A new snapshot holds -1 here, so the 0 shows that read() overwrites a scalar even when
        // its member is absent.
        EXPECT_EQ(0, s.sessionid) << text;
        EXPECT_EQ(0, s.state) << text;
        EXPECT_TRUE(s.creeps.empty() && s.towers.empty() && s.heroes.empty() && s.bonusitems.empty() &&
                    s.activeskills.empty())
            << text;
    }
}

TEST(GameStateSnapshotRead, SkillsTextTable) {
    struct Row {
        const char* text;
        std::vector<int> levels;
    };
    // A gap between commas or a piece that is not a number counts as level 0, so later levels keep
    // their index; a trailing comma adds nothing.
    const Row rows[] = {{"1,,3", {1, 0, 3}}, {"", {}}, {"2,1", {2, 1}}, {"1,2,", {1, 2}}, {"x,4", {0, 4}}, {",5", {0, 5}}};
    for (const Row& row : rows) {
        GameStateSnapshot s = readText(std::string(R"({"heroes":[{"skills":")") + row.text + "\"}]}");
        ASSERT_EQ(1u, s.heroes.size()) << row.text;
        EXPECT_EQ(row.levels, s.heroes[0].skills) << row.text;
    }
}

TEST(GameStateSnapshotRead, NullElementsAreSkippedAndOtherElementsGiveEmptyEntries) {
    // Of the four tower elements the two nulls vanish, so the object is entry 0 and the 7 becomes
    // entry 1 with id 0. Indexes in the result therefore need not match those in the text.
    GameStateSnapshot s = readText(R"({"towers":[null,{"id":2,"pos":"1x2"},null,7],"bonusitems":[null],)"
                                   R"("activeskills":[{"name":"skill/a","pos":"nothing"}]})");
    ASSERT_EQ(2u, s.towers.size());
    EXPECT_EQ(2, s.towers[0].id);
    EXPECT_EQ(Point(1, 2), s.towers[0].pos);
    EXPECT_EQ(0, s.towers[1].id);
    EXPECT_TRUE(s.bonusitems.empty());
    ASSERT_EQ(1u, s.activeskills.size());
    EXPECT_EQ(Point(0, 0), s.activeskills[0].pos);   // no "x"
}

TEST(GameStateSnapshotRead, IntegersReadAsNumbersAndScalarsAppendNothing) {
    GameStateSnapshot s = readText(R"({"creeps":[{"health":30,"rate":2,"routesegmentpersent":1}],"id":4294967294})");
    ASSERT_EQ(1u, s.creeps.size());
    EXPECT_FLOAT_EQ(30.0f, s.creeps[0].health);
    EXPECT_FLOAT_EQ(2.0f, s.creeps[0].rate);
    // 4294967294 - 4294967296 = -2: the upper half of the unsigned range reads as negative.
    EXPECT_EQ(-2, s.id);
    // Reading again appends entries and overwrites scalars.
    RapidJsonNode again;
    again.parse(R"({"id":8,"creeps":[{}]})");
    s.read(again);
    EXPECT_EQ(8, s.id);
    EXPECT_EQ(2u, s.creeps.size());
}

TEST(GameStateSnapshotRead, ValuesFromThePeerAreKeptInRange) {
    // As a signed 32-bit int, 4294967000 is -296, hence a health of 0 and not the maximum. The
    // routeindex 4294967295 is likewise -1.
    GameStateSnapshot s = readText(
        R"({"health":4294967000,"creeps":[{"name":"../../etc/passwd","health":1e300,"rate":-5,"rst":7,)"
        R"("routeindex":4294967295,"routesegment":-3,"routesegmentpersent":9}],)"
        R"("towers":[{"name":"tower/gun","pos":"1e30x-1e30","level":-2}],)"
        R"("heroes":[{"name":"hero/a b","state":9,"skills":"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,99999"}],)"
        R"("bonusitems":[{"name":"/abs","pos":"nanxinf"}]})");
    EXPECT_EQ(0, s.health);
    const CreepSnapshot& c = s.creeps.at(0);
    EXPECT_EQ("", c.name);
    EXPECT_FLOAT_EQ(GameStateSnapshot::kMaxAmount, c.health);
    EXPECT_FLOAT_EQ(0, c.rate);
    // An rst out of range falls back to 0, while the hero state 9 below goes to the nearest bound,
    // 2.
    EXPECT_EQ(0, c.rst);
    EXPECT_EQ(0, c.routeindex);
    EXPECT_EQ(0, c.routesegment);
    EXPECT_FLOAT_EQ(1, c.routesegmentpersent);
    EXPECT_EQ("tower/gun", s.towers.at(0).name);
    EXPECT_EQ(Point(GameStateSnapshot::kMaxCoordinate, -GameStateSnapshot::kMaxCoordinate), s.towers[0].pos);
    EXPECT_EQ(0, s.towers[0].level);
    EXPECT_EQ("", s.heroes.at(0).name);
    EXPECT_EQ(2, s.heroes[0].state);
    // The text lists 19 levels, so this only tests the cut while kMaxSkills stays below 19.
    EXPECT_EQ(static_cast<size_t>(GameStateSnapshot::kMaxSkills), s.heroes[0].skills.size());
    EXPECT_EQ("", s.bonusitems.at(0).name);
    EXPECT_EQ(Point(0, 0), s.bonusitems[0].pos);
}

// Point texts from the peer are plain numbers: no random ranges, no screen anchors.
TEST(GameStateSnapshotRead, PointTextsAreReadAsPlainNumbers) {
    struct Row {
        const char* text;
        Point point;
    };
    // The text splits at the first x and each half is read as far as it is a number: 1..5 gives 1,
    // 2x3x4 gives 2 and 3, and right:10 has no leading number, so it gives 0. Without an x the
    // whole point is zero, even for 7.
    const Row rows[] = {{"120.00x45.50", Point(120, 45.5f)}, {"-3x-4.25", Point(-3, -4.25f)}, {"1..5x3", Point(1, 3)},
                        {"right:10x5", Point(0, 5)},       {"7", Point(0, 0)},                {"", Point(0, 0)},
                        {"2x3x4", Point(2, 3)}};
    for (const Row& row : rows) {
        GameStateSnapshot s = readText(std::string(R"({"bonusitems":[{"pos":")") + row.text + "\"}]}");
        ASSERT_EQ(1u, s.bonusitems.size()) << row.text;
        EXPECT_EQ(row.point, s.bonusitems[0].pos) << row.text;
    }
}

TEST(GameStateSnapshotRead, ListsStopAtTheirCap) {
    std::string text = R"({"bonusitems":[)";
    for (int i = 0; i < GameStateSnapshot::kMaxListEntries + 10; ++i) text += std::string(i ? "," : "") + "{}";
    text += "]}";
    EXPECT_EQ(static_cast<size_t>(GameStateSnapshot::kMaxListEntries), readText(text).bonusitems.size());
}

} // namespace
