// The card details panel: parameter rows with the next level's change ("Rate" times
// "fireTime", "Time" keys skipped, zero values dropped, add/mul stripped, percent, "%.2g"), the
// last level, the "skill" fallback and its cycles, upgrade rows per branch, the skill row and the
// row click's dialog.
#include <gtest/gtest.h>

#include "CardScreensTestUtil.h"
#include "base/PlatformLog.h"
#include "cardscreens/UICardInfo.h"
#include "framework/loader/XmlLoader.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"

using namespace cocos2d;
using cardscreens::ScreensTest;

namespace {

class CardInfoTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        start();
        info = xmlLoader::loadNode<UICardInfo>("ini/cards/info.xml");
        ASSERT_TRUE(info);
        ASSERT_TRUE(info->getEffectsMenu() && info->getUpgradesMenu());
        main->addChild(info.get());
    }
    void TearDown() override {
        info.reset();
        ScreensTest::TearDown();
    }
    void show(const std::string& card, int level, bool compareNext) {
        info->setCard(card);
        info->setLevel(level);
        info->setCompareNext(compareNext);
        info->refresh();
    }
    static std::vector<std::string> names(ScrollMenu* menu) {
        std::vector<std::string> result;
        for (const auto& item : menu->getItems()) result.push_back(item->getName());
        return result;
    }
    std::vector<std::string> effects() const { return names(info->getEffectsMenu()); }
    std::vector<std::string> upgrades() const { return names(info->getUpgradesMenu()); }

    IntrusivePtr<UICardInfo> info;
};

TEST_F(CardInfoTest, ParameterRowsShowTheLevelsValuesAndTheNextLevelsChange) {
    struct Case {
        int level;
        bool compareNext;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // fireRate 10-20 at fireTime 0.5; reflection in percent; armorResist 0 has no row even
        // though the next level raises it; the Time keys have none; a change of 150 in "%.2g".
        {1, true, {"reflection|25|yes|+5", "icon_damage|10-20|yes|+1.5e+02", "fireRate|5-10|yes|+7.5", "use_count|2|yes|+1"}},
        {1, false, {"reflection|25|no|+5", "icon_damage|10-20|no|+1.5e+02", "fireRate|5-10|no|+7.5", "use_count|2|no|+1"}},
        // The last level compares with itself.
        {3, true,
         {"reflection|30|no|+0", "armorResist|10|no|+0", "icon_damage|160-170|no|+0", "fireRate|10-20|no|+0", "use_count|3|no|+0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        show("tower_gun", c.level, c.compareNext);
        EXPECT_EQ(effects(), c.rows);
    }
    EXPECT_EQ(info->getNameLabel()->getString(), "tower_gun_name");
    EXPECT_EQ(info->getDescLabel()->getString(), "tower_gun_desc");
}

TEST_F(CardInfoTest, ALevelOutsideTheCardLevelsShowsTheSkillCardsRowsAndACycleEnds) {
    // hero_knight has one level: level 2 is that of its skill card, tower_gun.
    show("hero_knight", 2, false);
    EXPECT_EQ(effects(), (std::vector<std::string>{"reflection|30|no|+0", "armorResist|10|no|+0",
                                                   "icon_damage|160-170|no|+0", "fireRate|10-20|no|+0", "use_count|3|no|+0"}));
    // Level 0 is outside both cards' lists, which name each other: no rows, and no hang.
    show("tower_gun", 0, false);
    EXPECT_TRUE(effects().empty());
    EXPECT_TRUE(platform::Log::contains("lead back to [tower_gun]"));
    // A skill that is no card.
    show("part_gun", 1, false);
    EXPECT_TRUE(effects().empty());
}

TEST_F(CardInfoTest, ANegativeParameterReadsAsARangeFromZeroAndIsLogged) {
    show("hero_knight", 1, false);
    // health -5 reads as 0-5; armor 0-0 has no row; mul is stripped.
    EXPECT_EQ(effects(), (std::vector<std::string>{"health|0-5|no|+0", "speed|2|no|+0"}));
    EXPECT_TRUE(platform::Log::contains("negative parameter [health=-5]"));
}

TEST_F(CardInfoTest, ATowerHasARowPerUpgradeBranchAndAHangarCardItsSkill) {
    show("tower_gun", 1, false);
    // The branch without levels has nothing to show.
    EXPECT_EQ(upgrades(), (std::vector<std::string>{"upgrade|Sharper shells|1|tower_gun", "upgrade|Faster reload|3|tower_gun"}));
    show("ability_bomb", 1, false);
    EXPECT_TRUE(upgrades().empty());
    show("part_gun", 1, false);
    EXPECT_EQ(upgrades(), (std::vector<std::string>{"skill|laser"}));
    // An unknown card leaves the panel as it was.
    show("gone", 1, false);
    EXPECT_EQ(upgrades(), (std::vector<std::string>{"skill|laser"}));
    // The skill row can be switched off.
    info->getParamCollection().set("should_dilplay_skills", "no");
    show("part_gun", 1, false);
    EXPECT_TRUE(upgrades().empty());
}

TEST_F(CardInfoTest, ARowClickOpensTheParameterDialog) {
    show("tower_gun", 1, false);
    auto* row = dynamic_cast<MenuItem*>(info->getEffectsMenu()->getItems()[1].get());
    ASSERT_NE(row, nullptr);
    row->activate();
    frame();
    ASSERT_EQ(scene->getLevels().size(), 2u);
    Layer* top = scene->getLevels().back().back().get();
    EXPECT_NE(dynamic_cast<DialogLayer*>(top), nullptr);
    EXPECT_NE(top->getChildByName("about_icon_damage"), nullptr);
}

} // namespace
