// Marks of cards received but not looked at, and of new robot parts.
#include <gtest/gtest.h>

#include "CardsTestUtil.h"
#include "profile/UserData.h"
#include "cards/NewCardsCollection.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

using NewCardMarks = CardsTest;

TEST_F(NewCardMarks, NamesAreWrittenInByteOrderEachFollowedByAComma) {
    start();
    NewCardsCollection& marks = NewCardsCollection::shared();
    marks.add("tower_gun");
    EXPECT_EQ(UserData::shared().getString("new_cards"), "tower_gun,");
    // A tower goes into the first set alone; the hangar key gets names of hangar cards.
    EXPECT_EQ(UserData::shared().getString("new_hangar_cards"), "");
    marks.add("part_leg");
    marks.add("ability_bomb");
    marks.add("part_leg");
    // The names were added as tower_gun, part_leg, ability_bomb and part_leg again. The set sorts
    // them and drops the repeat, so the text does not depend on the order of the calls.
    EXPECT_EQ(UserData::shared().getString("new_cards"), "ability_bomb,part_leg,tower_gun,");
    EXPECT_EQ(UserData::shared().getString("new_hangar_cards"), "part_leg,");
}

TEST_F(NewCardMarks, TheTwoMarksAreClearedSeparately) {
    start();
    NewCardsCollection& marks = NewCardsCollection::shared();
    marks.add("part_leg");
    // remove() clears the general mark and leaves the hangar one; removeHangar() below does the
    // opposite. A robot part needs both calls before it is unmarked everywhere.
    marks.remove("part_leg");
    EXPECT_FALSE(marks.contains("part_leg"));
    EXPECT_EQ(marks.newHangarCards.count("part_leg"), 1u);
    marks.add("part_leg");
    marks.removeHangar("part_leg");
    EXPECT_TRUE(marks.contains("part_leg"));
    EXPECT_TRUE(marks.newHangarCards.empty());
    // Removing a name that was not marked must simply return; there is nothing to compare.
    marks.remove("never_marked");
}

TEST_F(NewCardMarks, LoadingAddsTheSavedNamesToWhatTheSetsHold) {
    start({{"new_cards", "a,b,"}, {"new_hangar_cards", "part_leg,"}});
    NewCardsCollection& marks = NewCardsCollection::shared();
    EXPECT_TRUE(marks.newCards.empty());   // nothing until someone loads
    // Put straight into the set and so not saved. It survives load() because loading inserts the
    // saved names and does not clear the set first.
    marks.newCards.insert("c");
    marks.load();
    EXPECT_EQ(marks.newCards, (std::set<std::string>{"a", "b", "c"}));
    // The hangar screen empties its set in memory; the saved names come back on the next load.
    marks.newHangarCards.clear();
    marks.load();
    EXPECT_EQ(marks.newHangarCards, (std::set<std::string>{"part_leg"}));
}

TEST_F(NewCardMarks, MarksSurviveARestart) {
    start();
    NewCardsCollection::shared().add("part_leg");
    restart();
    // A new run begins with empty sets, so the marks have to be loaded before they can be checked.
    NewCardsCollection::shared().load();
    EXPECT_TRUE(NewCardsCollection::shared().contains("part_leg"));
}

} // namespace
