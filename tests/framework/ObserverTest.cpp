/*
 * Checks a list of handlers keyed by id, which pushevent calls in ascending id order. Adding or
 * removing from inside a handler is put off until the outermost pushevent ends, so a running pass
 * keeps the handlers it began with. Muting is counted and silences events without holding back
 * those changes. A list whose handlers return bool stops at the first one that returns true.
 */
#include "framework/services/Observer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using cocos2d::Observer;

namespace {

TEST(Observer, TellsHandlersInAscendingIdOrder) {
    Observer<void(int)> list;
    std::vector<int> told;
    // Each entry combines id and value as id * 100 + value, so id 7 told of 1 gives 701.
    for (int id : {40, 7, 12}) list.add(id, [&told, id](int value) { told.push_back(id * 100 + value); });
    list.pushevent(1);
    EXPECT_EQ(told, (std::vector<int>{701, 1201, 4001}));
}

TEST(Observer, AddOutsideNotificationReplacesHandler) {
    Observer<void()> list;
    std::string told;
    list.add(3, [&] { told += "old"; });
    list.add(3, [&] { told += "new"; });
    list.pushevent();
    EXPECT_EQ(told, "new");
}

TEST(Observer, HandlerRemovingItselfIsToldThisTimeOnly) {
    Observer<void()> list;
    std::vector<int> told;
    list.add(1, [&] { told.push_back(1); list.remove(1); });
    list.add(2, [&] { told.push_back(2); });
    list.pushevent();
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
    EXPECT_FALSE(list.has(1));
    told.clear();
    list.pushevent();
    EXPECT_EQ(told, (std::vector<int>{2}));
}

TEST(Observer, HandlerRemovedByAnEarlierOneIsStillToldThisTime) {
    Observer<void()> list;
    std::vector<int> told;
    // The removal waits for the first pass to end: that pass gives 1, 2 and the second only 1.
    list.add(1, [&] { told.push_back(1); list.remove(2); });
    list.add(2, [&] { told.push_back(2); });
    list.pushevent();
    list.pushevent();
    EXPECT_EQ(told, (std::vector<int>{1, 2, 1}));
}

TEST(Observer, HandlerAddedDuringNotificationWaitsForTheNextEvent) {
    Observer<void(int)> list;
    std::vector<int> told;
    list.add(5, [&](int v) {
        told.push_back(v);
        // A smaller id, which an unguarded loop would skip, and a larger one, which it would reach.
        list.add(1, [&](int w) { told.push_back(100 + w); });
        list.add(9, [&](int w) { told.push_back(900 + w); });
    });
    list.pushevent(1);
    EXPECT_EQ(told, (std::vector<int>{1}));
    told.clear();
    list.pushevent(2);
    // Ids 1, 5 and 9 now run in that order with the value 2: 100 + 2, 2 and 900 + 2.
    EXPECT_EQ(told, (std::vector<int>{102, 2, 902}));
}

TEST(Observer, DeferredAddReplacesAnExistingHandler) {
    Observer<void()> list;
    std::string told;
    // The first pass gives "a" and the old "b"; the replacement then takes effect, and the second
    // gives "a" and "C".
    list.add(1, [&] { told += "a"; list.add(2, [&] { told += "C"; }); });
    list.add(2, [&] { told += "b"; });
    list.pushevent();
    list.pushevent();
    EXPECT_EQ(told, "abaC");
}

TEST(Observer, NestedNotificationAppliesChangesWhenOutermostEnds) {
    Observer<void(int)> list;
    std::vector<int> told;
    list.add(1, [&](int depth) {
        told.push_back(10 + depth);
        if (depth == 0) {
            list.remove(2);
            list.pushevent(1);   // the inner pass must not apply the removal yet
            EXPECT_TRUE(list.has(2));
        }
    });
    list.add(2, [&](int depth) { told.push_back(20 + depth); });
    list.pushevent(0);
    // The outer pass notes 10, the inner one 11 and 21, and then the outer reaches the still
    // present id 2 with 20.
    EXPECT_EQ(told, (std::vector<int>{10, 11, 21, 20}));
    EXPECT_FALSE(list.has(2));
}

TEST(Observer, MuteCounterSilencesUntilBalanced) {
    Observer<void()> list;
    int told = 0;
    list.add(1, [&] { ++told; });
    list.mute();
    list.mute();
    list.pushevent();
    list.unmute();
    // One mute is still open here, so the event is dropped; it is not delivered later either, as
    // the final count is 1.
    list.pushevent();
    EXPECT_EQ(told, 0);
    list.unmute();
    list.pushevent();
    EXPECT_EQ(told, 1);
}

TEST(Observer, MutedListStillAppliesPendingChanges) {
    Observer<void()> list;
    int told = 0;
    list.add(1, [&] {
        ++told;
        // Without the mute, the inner event would call this same handler again and never end.
        list.mute();
        list.pushevent();   // muted inner pass; the outer one is still running
        list.unmute();
        list.remove(1);
    });
    list.pushevent();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(list.has(1));
}

struct BoolRow {
    bool firstTakes;
    std::vector<int> asked;
    bool taken;
};

std::ostream& operator<<(std::ostream& out, const BoolRow& row) {
    return out << (row.firstTakes ? "first_takes" : "first_declines");
}

class ObserverBool : public ::testing::TestWithParam<BoolRow> {};

TEST_P(ObserverBool, StopsAtTheFirstHandlerThatTakesTheEvent) {
    const BoolRow& row = GetParam();
    Observer<bool(int)> list;
    std::vector<int> asked;
    list.add(30, [&](int) { asked.push_back(30); return true; });
    // Added second but asked first, because 8 is the lowest id.
    list.add(8, [&](int) { asked.push_back(8); return row.firstTakes; });
    list.add(50, [&](int) { asked.push_back(50); return true; });
    EXPECT_EQ(list.pushevent(6), row.taken);
    EXPECT_EQ(asked, row.asked);
}

INSTANTIATE_TEST_SUITE_P(Rows, ObserverBool,
                         ::testing::Values(BoolRow{true, {8}, true}, BoolRow{false, {8, 30}, true}));

TEST(Observer, BoolListWithNobodyTakingReportsFalse) {
    Observer<bool(int)> list;
    int asked = 0;
    list.add(1, [&](int) { ++asked; return false; });
    list.add(2, [&](int) { ++asked; return false; });
    EXPECT_FALSE(list.pushevent(0));
    // Both handlers decline, so both must have been asked.
    EXPECT_EQ(asked, 2);
}

} // namespace
