// The unit description cache: template chains, caching, missing files and refused names.
#include <gtest/gtest.h>

#include "base/FileUtils.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitInfo.h"
#include "BattleTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

using UnitInfoTest = BattleTest;

TEST_F(UnitInfoTest, OwnAttributesWinOverTheTemplateChain) {
    const UnitInfo::Info& info = UnitInfo::shared().getInfo("info_child");
    EXPECT_EQ(info.radius, 80);
    EXPECT_EQ(info.unitLayer, 2);
    EXPECT_EQ(info.unitType, 1);
    EXPECT_EQ(info.velocity, 40);
    EXPECT_EQ(info.health, 50);
    // Child elements come from the unit's own file.
    EXPECT_EQ(info.damage, 7);
    EXPECT_EQ(info.armor, 3);
}

TEST_F(UnitInfoTest, SecondLookupDoesNotReadTheFileAgain) {
    const UnitInfo::Info& first = UnitInfo::shared().getInfo("info_child");
    // The file changes under the cache; the entry stays what was read.
    const std::string path = harness.writablePath() + "/ini/units/info_child.xml";
    FileUtils::getInstance()->createDirectory(harness.writablePath() + "/ini/units");
    FileUtils::getInstance()->writeStringToFile(R"(<unit radius="1"/>)", path);
    // The new folder goes to the front of the search paths and the remembered paths are dropped,
    // so a second read would find the new file and its radius of 1.
    FileUtils::getInstance()->addSearchPath(harness.writablePath(), true);
    FileUtils::getInstance()->purgeCachedEntries();
    const UnitInfo::Info& second = UnitInfo::shared().getInfo("info_child");
    // The same address shows that the entry itself is handed out again, not an equal one built
    // from a new read.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.radius, 80);
}

TEST_F(UnitInfoTest, MissingFileAndUnknownWords) {
    const UnitInfo::Info& missing = UnitInfo::shared().getInfo("no_such_unit");
    // A missing file still gets an entry, with layer 1 and type 352, the same values that unknown
    // words give.
    EXPECT_TRUE(UnitInfo::shared().has("no_such_unit"));
    EXPECT_EQ(missing.unitLayer, 1);
    EXPECT_EQ(missing.unitType, 352);
    EXPECT_EQ(missing.radius, 0);
    const UnitInfo::Info& odd = UnitInfo::shared().getInfo("odd_words");
    EXPECT_EQ(odd.unitLayer, 1);
    EXPECT_EQ(odd.unitType, 352);
}

TEST_F(UnitInfoTest, RefusedNamesAreLoggedAndNeverCached) {
    for (const char* name : {"../cards/cards", "a/b", "", "x.xml", "sp ace"}) {
        const UnitInfo::Info& info = UnitInfo::shared().getInfo(name);
        // Type and layer 0 tell a refused name from a missing file, which gives 352 and 1. Since
        // has() stays false, refused names do not fill the cache.
        EXPECT_EQ(info.unitType, 0) << name;
        EXPECT_EQ(info.unitLayer, 0) << name;
        EXPECT_FALSE(UnitInfo::shared().has(name)) << name;
    }
    EXPECT_TRUE(loadertest::logged("unit name refused"));
    EXPECT_TRUE(isPlainUnitName("Tower_gun-2"));
    // Loading a unit applies the name rule too, so a path cannot be used in place of a name.
    EXPECT_FALSE(loadUnit("../units/walker"));
}

TEST_F(UnitInfoTest, TemplateLoopEndsWithALogLine) {
    const UnitInfo::Info& info = UnitInfo::shared().getInfo("loop_a");
    // The loop ends the chain but does not discard the result: the attributes gathered up to that
    // point stay in the entry.
    EXPECT_EQ(info.radius, 5);
    EXPECT_EQ(info.health, 9);
    EXPECT_TRUE(loadertest::logged("leads back to itself"));
}

} // namespace
