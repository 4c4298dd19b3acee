// The shipped skill units, landing party and heroes load into their classes with their skills,
// and every event element they and the first map use builds a command.
#include <gtest/gtest.h>

#include <set>

#include "battle/skills/UnitActiveSkill.h"
#include "battle/units/Bullet.h"
#include "compat_crt.h"
#include "framework/services/Config.h"
#include "battle/units/HeroIncognito.h"
#include "battle/units/UnitDesant.h"
#include "battle/units/UnitFiles.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

// Checks shipped unit and map files on three levels: that units become the right classes with the
// right number of skills, that each command element in their event lists builds an event, and that
// a whole level using them plays to its end. The first two tests need no board; the last one steps
// a board until it finishes.
class BundledSkillUnitsTest : public ::testing::Test {
protected:
    void SetUp() override { registerBattleTypes(); }
    platform::test::Harness harness{fixtureOptions("Resources")};
};

TEST_F(BundledSkillUnitsTest, SkillUnitsLandingPartyAndHeroesLoad) {
    struct Case {
        const char* name;
        int type;
        size_t skills;
        size_t activeSkills;
    };
    // Columns are file name, unit type, skills and active skills. The two skill counts are
    // separate: a hero here has 0 skills and 1 active skill.
    const Case cases[] = {
        {"creep_medic", 1, 1, 0}, {"creep_rager", 1, 3, 0},    {"tower_sniper", 2, 2, 0},
        {"desant_party", 8, 0, 0}, {"hero_knight", 16, 0, 1}, {"hero_ranger", 16, 0, 1},
    };
    for (const Case& c : cases) {
        IntrusivePtr<Unit> unit = loadUnit(c.name);
        ASSERT_TRUE(unit) << c.name;
        EXPECT_EQ(unit->getUnitType(), c.type) << c.name;
        EXPECT_EQ(unit->getSkills().size(), c.skills) << c.name;
        auto* hero = dynamic_cast<Hero*>(unit.get());
        // A unit that is no hero counts as having 0 active skills, so one comparison serves every
        // row.
        EXPECT_EQ(hero ? hero->getActiveSkills().size() : 0u, c.activeSkills) << c.name;
        if (c.type == 8) EXPECT_TRUE(dynamic_cast<UnitDesant*>(unit.get())) << c.name;
        if (hero) hero->releaseSelf();
    }
    IntrusivePtr<Unit> ranger = loadUnit("hero_ranger");
    auto* incognito = dynamic_cast<HeroIncognito*>(ranger.get());
    ASSERT_TRUE(incognito);
    EXPECT_EQ(incognito->getTeleports(), 2);
    EXPECT_FLOAT_EQ(incognito->getFrequence(), 15);
    incognito->releaseSelf();
}

TEST_F(BundledSkillUnitsTest, EveryEventElementOfTheseFilesBuildsACommand) {
    const char* files[] = {"ini/units/creep_medic.xml", "ini/units/creep_rager.xml", "ini/units/tower_sniper.xml",
                           "ini/units/hero_knight.xml", "ini/units/hero_ranger.xml", "ini/maps/map0.xml",
                           "ini/maps/map1.xml"};
    // Names of the elements whose direct children are taken as commands.
    const std::set<std::string> lists = {"event", "list", "eventlist", "eventlistonstop"};
    std::set<std::string> commands;
    for (const char* file : files) {
        pugi::xml_document doc;
        ASSERT_TRUE(xmlLoader::readDocument(doc, file)) << file;
        // Visits every element at any depth; the parent's name then decides. A createunit directly
        // under an eventlist is loaded, while an element nested inside that createunit is skipped.
        for (pugi::xpath_node found : doc.select_nodes("//*")) {
            pugi::xml_node parent = found.node().parent();
            if (!lists.count(parent.name())) continue;
            const std::string tag = found.node().name();
            // Noted before the load, so a tag that fails to build is reported once by the check
            // below and not again as absent.
            commands.insert(tag);
            EXPECT_TRUE(xmlLoader::loadEvent(found.node())) << file << ": " << tag;
        }
    }
    // Keeps the loop above from passing emptily: if the files lost these commands or the list
    // names changed, nothing would be loaded and nothing would fail.
    for (const char* name : {"createunit", "createunit_reverseroute", "areadamage", "createeffect", "destroytarget",
                             "ratetowers", "herotestsrive", "heromove", "eventgrid"})
        EXPECT_TRUE(commands.count(name)) << name;
}

TEST_F(BundledSkillUnitsTest, TheFifthLevelWithItsMedicsAndRagersRunsToItsEnd) {
    Factory::shared().registerType<Bullet>("bullet");
    Config::shared().set("isometricValue", "1");
    compat::srand(3);
    RecordingBattleView view;
    auto board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.setBoard(board.get());
    board->loadLevel(4, 1);
    int frames = 0;
    bool rageSeen = false;
    // The cap of 60000 frames, 2000 seconds of battle at 30 steps a second, keeps a level that
    // never finishes from hanging the test.
    while (!board->isFinished() && frames < 60000) {
        board->getWaveGenerator().running = true;
        board->update(1.0f / 30);
        // Looked at after every step and kept once true, since a boost seen in mid-battle need not
        // be there at the end.
        for (const auto& unit : board->getUnits()) rageSeen = rageSeen || unit->getVelocityFactor() > 1.0f;
        ++frames;
    }
    // Tells the two ways out of the loop apart: a finished level, won or lost, or the frame cap.
    EXPECT_TRUE(board->isFinished());
    EXPECT_TRUE(rageSeen);
    board->clear();
}

} // namespace
