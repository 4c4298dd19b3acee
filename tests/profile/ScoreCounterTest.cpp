/*
 * Checks the counter behind the score types: what it loads from the profile, the start gold given
 * once, the calls to listeners and the limits of its sums. A change made with the flag true is
 * also put into UserData under scores_ and the number of the type, and then the listeners of that
 * type get the new value. UserData::save() takes the stored values to the disk.
 */
#include "profile/ScoreCounter.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "AppTestUtil.h"
#include "profile/UserData.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

std::string profileWith(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<root>\n\t<unlock_special_offer value=\"no\" />\n" + body + "</root>\n";
}

TEST(ScoreCounterLoading, StoredTypesZeroToSixLoadAndOnlyPositiveValuesCount) {
    ProfileFolder folder;
    // The last entry says that the start gold was already given, so the gold of 0 below shows the
    // refused -5 and nothing else.
    folder.write("xmlfile_pugi.xml",
                 profileWith("\t<scores_0 value=\"12\" />\n\t<scores_1 value=\"-5\" />\n\t<scores_6 value=\"3\" />\n"
                             "\t<scores_7 value=\"9\" />\n\t<ScoreCounter_obtained_start_score value=\"yes\" />\n"));
    GameRun run(folder);
    ScoreCounter& counter = ScoreCounter::shared();
    EXPECT_EQ(counter.getScore(kScoreGears), 12);
    EXPECT_EQ(counter.getScore(kScoreGold), 0);
    EXPECT_EQ(counter.getScore(kScoreTickets), 3);
    EXPECT_EQ(counter.getScore(kScoreLevel), 0);   // not a stored type
}

TEST(ScoreCounterLoading, ANewProfileGetsTheStartGoldOnce) {
    ProfileFolder folder;
    {
        GameRun run(folder);
        EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 100);
        EXPECT_TRUE(UserData::shared().getBool("ScoreCounter_obtained_start_score"));
        EXPECT_EQ(UserData::shared().getInt("scores_1"), 100);
        ScoreCounter::shared().spendScore(kScoreGold, 30, true);
        UserData::shared().save();
    }
    GameRun run(folder);
    // 100 - 30 = 70. A second grant would show as more than that; the stored flag prevents it.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreGold), 70);
}

// Members are built in this order and destroyed in reverse: the game runs before the counter is
// asked for, and it ends before its folder is destroyed.
class ScoreCounterChanges : public ::testing::Test {
protected:
    ProfileFolder folder;
    GameRun run{folder};
    ScoreCounter& counter = ScoreCounter::shared();
};

TEST_F(ScoreCounterChanges, ListenersHearEveryChangeOfTheirTypeWithTheNewValue) {
    std::vector<int> heard;
    std::vector<int> other;
    counter.getObserver(kScoreGears).add(1, [&](int value) { heard.push_back(value); });
    counter.getObserver(kScoreTickets).add(1, [&](int value) { other.push_back(value); });
    counter.addScore(kScoreGears, 50);
    counter.addScore(kScoreGears, 0);     // announced although nothing changed
    counter.setScore(kScoreGears, 20);
    counter.spendScore(kScoreGears, 5, false, "game:buildtower:tower1");
    // Listeners get the resulting total and not the difference: 0 + 50, 50 + 0, set to 20, 20 - 5.
    EXPECT_EQ(heard, (std::vector<int>{50, 50, 20, 15}));
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(UserData::shared().getValue("scores_0"), "");   // never persisted
    counter.getObserver(kScoreGears).remove(1);
    counter.addScore(kScoreGears, 1, true);
    EXPECT_EQ(heard.size(), 4u);
    // 15 + 1: a persisted change stores the whole total, so the earlier changes that were not
    // persisted are in it too.
    EXPECT_EQ(UserData::shared().getInt("scores_0"), 16);
    EXPECT_EQ(counter.getScore(99), 0);
}

TEST_F(ScoreCounterChanges, AListenerThatChangesItsOwnTypeLeavesItsValueStored) {
    // A listener refilling on zero, as the fuel countdown does.
    counter.getObserver(kScoreHealth).add(1, [&](int value) {
        if (value <= 0) counter.addScore(kScoreHealth, 60, true);
    });
    counter.setScore(kScoreHealth, 0, true);
    EXPECT_EQ(counter.getScore(kScoreHealth), 60);
    EXPECT_EQ(UserData::shared().getInt("scores_2"), 60);
}

TEST_F(ScoreCounterChanges, SpendingGoesThroughTheStatisticsOnlyWithAReason) {
    counter.setScore(kScoreGold, 100, true);
    counter.spendScore(kScoreGold, 10, true, "shop");
    counter.spendScore(kScoreFuel, 1, true, "level_pay");
    counter.spendScore(kScoreTickets, 2, true, "");
    EXPECT_EQ(counter.getScore(kScoreGold), 90);
    // Spending does not look at the balance: fuel and tickets start at 0 here and go below it. A
    // caller that must not overdraw has to compare first.
    EXPECT_EQ(counter.getScore(kScoreFuel), -1);
    EXPECT_EQ(counter.getScore(kScoreTickets), -2);
}

// Rewards, prices and stored values come from content and profiles: sums stop at the int range.
TEST_F(ScoreCounterChanges, ChangesSaturateAtTheIntRange) {
    struct Case {
        const char* name;
        int start;
        std::function<void()> change;
        int expected;
    };
    // Some cases overflow before the final sum. Spending INT_MIN cannot be done by negating it, as
    // 0 + 2147483648 is one above the top. Going from INT_MIN to INT_MAX is a difference of
    // 4294967295, which no int holds, yet the value set must arrive exactly.
    const std::vector<Case> cases = {
        {"add past the top", INT_MAX, [&] { counter.addScore(kScoreGold, 1, true); }, INT_MAX},
        {"add past the bottom", INT_MIN + 1, [&] { counter.addScore(kScoreGold, -5, true); }, INT_MIN},
        {"spend the lowest amount", 0, [&] { counter.spendScore(kScoreGold, INT_MIN, true); }, INT_MAX},
        {"spend below the bottom", -10, [&] { counter.spendScore(kScoreGold, INT_MAX, true); }, INT_MIN},
        {"set far from the current value", INT_MIN, [&] { counter.setScore(kScoreGold, INT_MAX, true); }, INT_MAX},
        {"ordinary sums are exact", 100, [&] { counter.addScore(kScoreGold, -30, true); }, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the listener is added, so that heard receives only the change under test. No
        // case expects 0, its first value.
        counter.setScore(kScoreGold, c.start, true);
        int heard = 0;
        counter.getObserver(kScoreGold).add(1, [&](int value) { heard = value; });
        c.change();
        // The listener refers to this turn's heard, so it has to go before the turn ends.
        counter.getObserver(kScoreGold).remove(1);
        EXPECT_EQ(counter.getScore(kScoreGold), c.expected);
        EXPECT_EQ(heard, c.expected);
        EXPECT_EQ(UserData::shared().getInt("scores_1"), c.expected);
    }
}

} // namespace
