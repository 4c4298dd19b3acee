// The unit upgrade table and how a unit takes its card level and branch values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "battle/units/UnitFiles.h"
#include "framework/services/DebugIDs.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

using UnitUpgraderTest = BattleTest;

TEST_F(UnitUpgraderTest, EveryCardOfTheCatalogueHasARecord) {
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    // Records are made from the card catalogue and not from the unit files, so a card gets one
    // even when it has no unit file or its name cannot be a file name.
    for (const char* name : {"tower_gun", "hero_none", "ability_bomb", "part_leg", "../escape"})
        EXPECT_TRUE(upgrader.hasUpgrades(name)) << name;
    // The walker has a unit file but no card, so it has no record.
    EXPECT_FALSE(upgrader.hasUpgrades("walker"));
    // The catalogue's odd name never became a file path; its record has no branches.
    EXPECT_TRUE(loadertest::logged("unit name refused, not a plain name: [../escape]"));
    EXPECT_TRUE(upgrader.getInfo("../escape")->branches.empty());
    // Cards without a unit file of their own are no missing files.
    EXPECT_TRUE(upgrader.getInfo("ability_bomb")->branches.empty());
    // Looking for a file per card would log an error for each ability or part. The loader must
    // know which cards have none without reporting them.
    EXPECT_FALSE(loadertest::logged("file not found: ini/units/"));
}

TEST_F(UnitUpgraderTest, BranchesAndCardLevelsAreReadInDocumentOrder) {
    const UnitUpgradeInfo* info = UnitUpgrader::shared().getInfo("tower_gun");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->cardLevels.size(), 3u);
    // Index 1 is the map for card level 2: the list counts from zero and levels from one.
    EXPECT_EQ(info->cardLevels[1].at("radius"), "120");
    ASSERT_EQ(info->branches.size(), 2u);
    const UpgradeBranch& damage = info->branches[0];
    ASSERT_EQ(damage.levels.size(), 3u);
    EXPECT_EQ(damage.cardLevel, 5);
    // The table itself holds no progress. The open levels are worked out for each unit when it
    // loads, from the card the player owns.
    EXPECT_EQ(damage.current, 0);
    EXPECT_EQ(damage.openLevels, 0);
    // The references are already replaced while the table loads. This level has damage 5 but no
    // addradius, so the second reference stays as written.
    EXPECT_EQ(damage.levels[0].at("desc"), "Damage 5, radius @addradius.");
    EXPECT_EQ(damage.levels[1].at("desc"), "Hits for 8");
    EXPECT_EQ(damage.levels[2].at("desc"), "@ and @missing stay");
    // This branch has no card level of its own, so its levels are open to a unit at any card
    // level; the damage branch needs card level 5 for its last one.
    EXPECT_EQ(info->branches[1].cardLevel, 0);
}

TEST_F(UnitUpgraderTest, DescReferencesKeepTheCharacterThatEndsThem) {
    struct Case {
        const char* desc;
        const char* expected;
    };
    // A name ends at punctuation, white space, another "@" or the end of the text, and that
    // character must survive. In "@damage@radius" the second "@" ends the first name and starts
    // the next, which gives 7 and 90 side by side.
    const Case cases[] = {
        {"+@damage, then @radius.", "+7, then 90."},
        {"ends with @damage", "ends with 7"},
        {"@damage@radius", "790"},
        {"'@damage';\t@radius\n", "'7';\t90\n"},
        {"self @loop!", "self @loop!"},
    };
    for (const Case& c : cases) {
        // The description sits in the same map as the values it names and is rewritten in place,
        // so each case builds a fresh map.
        std::map<std::string, std::string> level{{"damage", "7"}, {"radius", "90"}, {"desc", c.desc}};
        UnitUpgrader::replaceDescReferences(level);
        EXPECT_EQ(level.at("desc"), c.expected) << c.desc;
    }
    // A value that holds its own reference cannot grow without end.
    std::map<std::string, std::string> looping{{"x", "a@x"}, {"desc", "@x"}};
    UnitUpgrader::replaceDescReferences(looping);
    // Each replacement of @x brings in another @x. The exact text does not matter here, only that
    // the work stops and the result stays short.
    EXPECT_LT(looping.at("desc").size(), 200u);
}

TEST_F(UnitUpgraderTest, TwoLoadsGiveTheSameTable) {
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    // A copy, not a pointer: load() rebuilds the table, so a kept pointer could only compare the
    // new table with itself or lead to a record that is gone.
    const UnitUpgradeInfo first = *upgrader.getInfo("tower_gun");
    upgrader.load();
    const UnitUpgradeInfo* second = upgrader.getInfo("tower_gun");
    EXPECT_EQ(second->cardLevels, first.cardLevels);
    // Catches a load that appends to the old branches instead of replacing them, and keeps the
    // loop below within both lists.
    ASSERT_EQ(second->branches.size(), first.branches.size());
    for (size_t i = 0; i < first.branches.size(); ++i) EXPECT_EQ(second->branches[i].levels, first.branches[i].levels);
}

TEST_F(UnitUpgraderTest, MissingRecordIsLoggedNotThrown) {
    // A card without a record gives null, so callers must check before they read branches or
    // levels.
    EXPECT_EQ(UnitUpgrader::shared().getInfo("nobody"), nullptr);
    EXPECT_TRUE(loadertest::logged("no record for card [nobody]"));
}

TEST_F(UnitUpgraderTest, CardLevelOpensBranchLevelsAndPicksItsValues) {
    struct Case {
        int ownedLevel;   // 0: not owned
        int openDamageLevels;
        float radius;
        float armor;
    };
    // Card level 0 and 1 both take the first card-level map; 4 has no map and keeps the file's.
    const Case cases[] = {{0, 1, 110, 2}, {1, 1, 110, 2}, {2, 2, 120, 3}, {3, 2, 130, 2}, {4, 2, 100, 2}, {5, 3, 100, 2}};
    for (const Case& c : cases) {
        CardData* card = CardsController::shared().getCard("tower_gun");
        // The card is shared by all the cases, so copies from the last one must go, or the unit
        // would load with a level left over from it.
        card->levels.clear();
        if (c.ownedLevel > 0) card->addCopy(c.ownedLevel);
        // The unit reads the card while it loads. Changing the card afterwards would not alter a
        // unit already built, so each case loads a new one.
        IntrusivePtr<Unit> unit = loadUnit("tower_gun");
        ASSERT_TRUE(unit);
        ASSERT_EQ(unit->getUpgradeBranches().size(), 2u);
        EXPECT_EQ(unit->getUpgradeBranches()[0].openLevels, c.openDamageLevels) << c.ownedLevel;
        EXPECT_EQ(unit->getUpgradeBranches()[1].openLevels, 2) << c.ownedLevel;
        EXPECT_EQ(unit->getRadius(), c.radius) << c.ownedLevel;
        EXPECT_EQ(unit->getArmor(), c.armor) << c.ownedLevel;
        // The branches' chosen level 0 applies over the file's damage range.
        EXPECT_EQ(unit->getDamageParams().damageL, 5);
        EXPECT_EQ(unit->getDamageParams().damageR, 5);
    }
}

TEST_F(UnitUpgraderTest, BoughtLevelsApplyAgainAndRelativeValuesActAgain) {
    IntrusivePtr<Unit> unit = loadUnit("tower_gun");
    ASSERT_TRUE(unit);
    EXPECT_FLOAT_EQ(unit->getReadyFireDelay(), 1);
    EXPECT_TRUE(unit->canUpgrade(1));
    // Choosing a level only stores it. Had it applied the values too, the first applyUpgrades()
    // below would already show 0.25 and not 0.5.
    ASSERT_TRUE(unit->setUpgradeLevel(1, 1));
    unit->applyUpgrades();
    EXPECT_FLOAT_EQ(unit->getReadyFireDelay(), 0.5f);
    // Relative values act on the current value, not on the one from the file: 1, then 0.5, then
    // 0.25. Calling this once too often makes the tower faster for good.
    unit->applyUpgrades();
    EXPECT_FLOAT_EQ(unit->getReadyFireDelay(), 0.25f);
    // The unit now stands on the second of the two open levels, so there is nothing further to buy
    // in this branch.
    EXPECT_FALSE(unit->canUpgrade(1));
    // Any level can be read, not just the chosen one: branch 0 is still at level 0, and this is
    // its next level. A name the level lacks gives an empty string.
    EXPECT_EQ(unit->getUpgradeParam(0, 1, "damage"), "8");
    EXPECT_EQ(unit->getUpgradeParam(0, 1, "nothing"), "");
}

TEST_F(UnitUpgraderTest, BadBranchOrLevelIndicesAreLoggedNotFatal) {
    IntrusivePtr<Unit> unit = loadUnit("tower_gun");
    ASSERT_TRUE(unit);
    // There are two branches and the first has three levels, so 2 and 3 are the first indices past
    // the end.
    EXPECT_EQ(unit->getUpgradeParam(2, 0, "damage"), "");
    EXPECT_EQ(unit->getUpgradeParam(0, 3, "damage"), "");
    EXPECT_EQ(unit->getUpgradeParam(-1, 0, "damage"), "");
    EXPECT_FALSE(unit->canUpgrade(5));
    EXPECT_FALSE(unit->setUpgradeLevel(9, 0));
    // Only the branch index is checked here, so level 7 is accepted and stored. It comes to light
    // in applyUpgrades(), which logs it and goes on.
    ASSERT_TRUE(unit->setUpgradeLevel(0, 7));
    unit->applyUpgrades();
    EXPECT_TRUE(loadertest::logged("upgrade branch 0 has no level 7"));
    EXPECT_TRUE(loadertest::logged("no upgrade branch 2 level 0"));
}

// A developer's unit reads the upgrade table again, so an edit of a unit file shows in the next
// unit built; a player's keeps the table read at start.
TEST(UnitUpgraderReload, ADevelopersUnitReadsTheUpgradeTableAgain) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's folder. The test edits a
    // unit file, so it works on a copy of the fixtures.
    const fs::path root = fs::temp_directory_path() / ("upgrader_reload_" + std::to_string(::getpid()));
    // A folder left by an aborted run would make the copy below fail on files that already exist.
    fs::remove_all(root);
    fs::copy(fs::path(platform::test::sourceRoot()) / "tests/fixtures/battle", root, fs::copy_options::recursive);
    {
        // The inner scope ends the harness before the folder under it is removed.
        platform::test::Harness harness{fixtureOptions(root.c_str())};
        registerBattleTypes();
        CardsController::shared().getCard("tower_gun")->addCopy(1);
        // Builds a new unit on every call, since the building of a unit is the moment when the
        // table may be read again.
        auto baseText = [] {
            IntrusivePtr<Unit> unit = loadUnit("tower_gun");
            return unit ? unit->getUpgradeParam(0, 0, "desc") : std::string("no unit");
        };
        EXPECT_EQ(baseText(), "Damage 5, radius @addradius.");
        const fs::path file = root / "ini/units/tower_gun.xml";
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        std::string edited = text.str();
        const std::string from = "Damage @damage, radius";
        // The replacement below would throw on text that is not found. This says plainly that the
        // fixture has changed.
        ASSERT_NE(edited.find(from), std::string::npos);
        edited.replace(edited.find(from), from.size(), "Edited @damage, radius");
        // The temporary stream is closed at the end of this statement, so the edit is on disk
        // before the next unit loads.
        std::ofstream(file) << edited;
        EXPECT_EQ(baseText(), "Damage 5, radius @addradius.") << "a player's table stays";
        DebugIDs& debug = DebugIDs::shared();
        // Putting the current id in the list turns this run into a developer's. Nothing else
        // changes between the two checks, so the new text can only come from reading the file
        // again.
        debug.ids.insert(debug.getCurrentId());
        EXPECT_EQ(baseText(), "Edited 5, radius @addradius.");
        // The id list is shared, so it is emptied for whatever runs next.
        debug.ids.clear();
    }
    fs::remove_all(root);
}

} // namespace
