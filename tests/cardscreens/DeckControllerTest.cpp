// The deck controller: its description, the widgets built from the catalogue in both modes, the
// drop rules with the deck writes, the replaceable operations, and the row and deck layouts with
// their clipping and scrolling.
#include <gtest/gtest.h>

#include "2d/Label.h"

#include <cmath>

#include "DeckTestUtil.h"
#include "base/Input.h"

using namespace cocos2d;
using decktest::DeckTest;

namespace {

// Deck of two slots at the bottom; a tower row and an ability row above it.
const char* const kByType =
    "<n type='deckcontroller' deck_count='4' max_deck_slots='2' card_x_dist='100'>"
    "<places><p type='deck' rect='0x0,500x150'/><p type='tower' rect='0x200,500x20'/>"
    "<p type='ability' rect='0x400,500x20'/></places>"
    "<events><event name='card_added_intodeck'><record id='added'/></event>"
    "<event name='card_removed_fromdeck'><record id='removed'/></event></events></n>";

// Each entry reads name, deck flag, then level x copies. The gun and the fire fill both slots of
// kByType, so a further card can get in only by a swap; the ice and the bomb are left in the tower
// and ability rows.
const char* const kTwoInDeck =
    "tower_gun|yes|1x1,tower_ice|no|1x1,tower_fire|yes|1x1,ability_bomb|no|1x1";

// The empty subclass gives these tests a suite name of their own. The helpers they call, such as
// start, controller, drag and settle, come from DeckTest.
class DeckControllerTest : public DeckTest {};

// Covers the parsing rules attribute by attribute: first a description that sets them, with odd
// values on purpose, then a nearly bare one that shows the defaults.
TEST_F(DeckControllerTest, AttributesAreReadWithTheirOwnRules) {
    start();
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller' card_x_dist='70' deck_count='' max_deck_slots='6' shake_time='0.25'"
        " upgrade_max_level='7.9' upgrade_except_types='hangar,hero,nonsense' shake_bezier='1,2,3,4,5'"
        " mode='upgrade' scrollable='yes'/>");
    EXPECT_FLOAT_EQ(c->cardDistance, 70);
    // An attribute that is present but empty gives 0; it does not fall back to the default of 10,
    // which the second controller shows for a missing one.
    EXPECT_EQ(c->getDeckCount(), 0);
    EXPECT_EQ(c->getMaxDeckSlots(), 6);
    EXPECT_FLOAT_EQ(c->moveDuration, 0.25f);
    // The fraction is cut, not rounded: 7.9 gives 7.
    EXPECT_EQ(c->upgradeMaxLevel, 7);
    // The unknown word is not skipped. "hangar,hero,nonsense" sets three bits, and the third is
    // the tower bit, so a misspelt type in a description exempts the towers from upgrades.
    EXPECT_EQ(c->upgradeExceptTypes, kCardHangar | kCardHero | kCardTower);
    EXPECT_FLOAT_EQ(c->shakeBezier[0], 1);
    EXPECT_FLOAT_EQ(c->shakeBezier[3], 4);
    EXPECT_EQ(c->mode, DeckController::kModeUpgrade);
    EXPECT_TRUE(c->scrollable);

    // With deck_count, max_deck_slots and upgrade_max_level left out, the checks below read the
    // defaults. The unknown mode "other" ends up as collection mode.
    IntrusivePtr<DeckController> plain = controller("<n type='deckcontroller' mode='other' scrollable='1'/>");
    EXPECT_EQ(plain->getDeckCount(), 10);
    EXPECT_EQ(plain->getMaxDeckSlots(), 10);
    EXPECT_EQ(plain->upgradeMaxLevel, 9);
    EXPECT_EQ(plain->mode, DeckController::kModeCollection);
    // Boolean text of the framework: only yes/true.
    EXPECT_FALSE(plain->scrollable);
}

// The order of the places matters: the ability place stands before the "all" place and is dropped
// by it, while the tower place comes after it and is kept as a second row.
TEST_F(DeckControllerTest, AnAllPlaceFollowedByATowerPlaceMakesTwoRowsOfEveryCard) {
    start({{"cards_collection", "tower_gun|no|1x1,ability_bomb|no|1x1,hero_knight|no|1x1"}});
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller'><places><p type='ability' rect='0x900,100x10'/><p type='deck' rect='0x0,500x150'/>"
        "<p type='all' rect='0x200,500x20'/><p type='tower' rect='0x600,500x20'/></places></n>");
    EXPECT_FALSE(c->placesByType);
    ASSERT_EQ(c->places.size(), 2u);   // the ability place went with the "all"
    EXPECT_EQ(c->places.count(kCardTower), 1u);
    // kAllPlace serves as a key of the places map beside the card types, and also as a bit of
    // typesMask.
    EXPECT_EQ(c->places.count(DeckController::kAllPlace), 1u);
    EXPECT_FLOAT_EQ(c->deckRect.size.width, 500);
    EXPECT_EQ(c->typesMask, kCardTower | DeckController::kAllPlace);
    // Both rows lay out all three cards; the "all" row, later in key order, has the last word.
    ASSERT_EQ(c->collectionWidgets().size(), 3u);
    // 200 is the y of the "all" place. The tower row at 600 has moved the same widgets as well,
    // but it was laid out earlier.
    for (const auto& widget : c->collectionWidgets()) EXPECT_FLOAT_EQ(widget->getPositionY(), 200);

    // The tower row shows every card too.
    c->places[DeckController::kAllPlace].dirty = false;
    // Only a dirty row is laid out. With the "all" row marked clean and the tower row dirty, the
    // tower row alone decides where the cards go.
    c->places[kCardTower].dirty = true;
    // With true the cards stand at their targets at once: the next line reads the positions
    // without a frame in between. The later tests that pass false let time run first.
    c->layoutCollection(true);
    for (const auto& widget : c->collectionWidgets()) EXPECT_FLOAT_EQ(widget->getPositionY(), 600);
}

// Covers a profile that flags more cards than the deck may hold: who gets the slots, where the
// others go, and what is written back to the catalogue and the save.
TEST_F(DeckControllerTest, TheDeckRowTakesNoMoreThanTheSlotCountInCatalogueOrder) {
    // Four cards flagged in the deck, two slots: rarity, then name decides.
    start({{"cards_collection", "tower_gun|yes|1x1,tower_ice|yes|1x1,ability_rain|yes,hero_knight|yes|1x1,ability_bomb|no|1x1"}});
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller' max_deck_slots='2'><places><p type='deck' rect='0x0,500x150'/>"
        "<p type='all' rect='0x200,500x20'/></places></n>");
    EXPECT_EQ(deckNames(c.get()), (std::vector<std::string>{"ability_rain", "tower_gun"}));
    // The unowned deck card has a widget all the same, at level 0.
    EXPECT_EQ(inDeck(c.get(), "ability_rain")->getLevel(), 0);
    // The others stay in the rows, and their flags follow the row: a battle plays what it shows.
    EXPECT_TRUE(inRows(c.get(), "tower_ice"));
    EXPECT_TRUE(inRows(c.get(), "hero_knight"));
    // Building the controller is enough to correct the flags; no card has been dragged yet. The
    // line below checks that the saved text has lost the surplus flag too.
    EXPECT_EQ(flaggedInDeck(), (std::vector<std::string>{"ability_rain", "tower_gun"}));
    EXPECT_EQ(savedCollection().find("tower_ice|yes"), std::string::npos);
    // Five cards less the two in the deck: tower_ice, hero_knight and ability_bomb.
    EXPECT_EQ(c->collectionWidgets().size(), 3u);
}

// A copy can merge when it has a partner of the same level below the maximum level and its type is
// not exempt. The five cards each probe one side of that rule.
TEST_F(DeckControllerTest, UpgradeModeMakesAWidgetPerCopyEnabledOnlyWhereTwoCanMerge) {
    start({{"cards_collection", "tower_gun|no|2x3,tower_ice|no|1x1,tower_fire|no|9x2,part_gun|no|1x2,hero_knight|no|1x2"}});
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller' mode='upgrade' upgrade_except_types='hangar'><places><p type='deck' rect='0x0,500x150'/>"
        "<p type='all' rect='0x200,500x20'/></places></n>");
    frame();   // the widgets switch at their next action step
    struct Case {
        const char* name;
        int level;
        int widgets;
        bool enabled;
    };
    // Three guns of level 2 are enabled. The single ice has no partner, and the two fires stand at
    // 9, the default maximum. The two knights can merge, while part_gun is of the exempt hangar
    // type and gets no widget at all.
    const Case cases[] = {{"tower_gun", 2, 3, true}, {"tower_ice", 1, 1, false}, {"tower_fire", 9, 2, false},
                          {"hero_knight", 1, 2, true}, {"part_gun", 1, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int count = 0;
        for (const auto& widget : c->collectionWidgets()) {
            if (widget->card->name != k.name) continue;
            ++count;
            EXPECT_EQ(widget->getLevel(), k.level);
            EXPECT_EQ(widget->isEnabled(), k.enabled);
        }
        // This count is what tests part_gun: with no widget of that name, the checks inside the
        // loop never run for it.
        EXPECT_EQ(count, k.widgets);
    }
    // Nothing is being upgraded in this profile, so the deck row stays empty.
    EXPECT_TRUE(c->deck.empty());
    // Upgrade mode leaves the mask at 0 in spite of the "all" place, which sets its bit in
    // collection mode.
    EXPECT_EQ(c->typesMask, 0);
}

// A thousand copies of a level are the pair a merge takes, the second standing for the rest,
// not a thousand widgets; a count within the bound keeps a widget per copy.
TEST_F(DeckControllerTest, UpgradeModeShowsManyCopiesAsAPairWithACount) {
    // Level 1 lies far beyond the bound and level 2 exactly on it, so the test also fails if the
    // comparison with kMaxCopyWidgets shifts by one.
    start({{"cards_collection", "tower_gun|no|1x1000|2x" + std::to_string(kMaxCopyWidgets)}});
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller' mode='upgrade'><places><p type='deck' rect='0x0,500x150'/>"
        "<p type='all' rect='0x200,500x20'/></places></n>");
    int first = 0;
    int second = 0;
    std::vector<std::string> counts;
    for (const auto& widget : c->collectionWidgets()) {
        (widget->getLevel() == 1 ? first : second) += 1;
        // A widget without a "copies" label adds nothing here, so the expected list of one entry
        // also proves that no other widget carries a count.
        if (auto* label = dynamic_cast<Label*>(widget->getChildByName("copies"))) counts.push_back(label->getString());
    }
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, kMaxCopyWidgets);
    // One widget of the pair stands for itself and the other for the remaining 1000 - 1 = 999
    // copies.
    EXPECT_EQ(counts, (std::vector<std::string>{"x999"}));
}

TEST_F(DeckControllerTest, UpgradeModePutsTheCopiesInProgressIntoTheDeck) {
    // The entry written with this end time names a card, the level of the copies being merged and
    // the time when the merge ends.
    const int64_t end = apptest::GameRun::kNoon + 600;
    start({{"cards_collection", "tower_gun|no|1x1|2x3,tower_ice|no|2x2"},
           {"cards_to_upgrade", "tower_gun,2," + std::to_string(end)}});
    IntrusivePtr<DeckController> c = controller(
        "<n type='deckcontroller' mode='upgrade' max_deck_slots='2'><places><p type='deck' rect='0x0,500x150'/>"
        "<p type='all' rect='0x200,500x20'/></places></n>");
    // A merge consumes two copies, so one entry of cards_to_upgrade fills two places of the deck
    // row.
    ASSERT_EQ(c->deck.size(), 2u);
    for (const auto& widget : c->deck) {
        EXPECT_EQ(widget->card->name, "tower_gun");
        EXPECT_EQ(widget->getLevel(), 2);
    }
    // The profile holds 1 + 3 guns and 2 ices, six widgets in all. Two are in the deck, which
    // leaves 6 - 2 = 4 in the rows.
    EXPECT_EQ(c->collectionWidgets().size(), 4u);
    // The deck write of upgrade mode changes no flag.
    EXPECT_TRUE(flaggedInDeck().empty());
}

// Runs one drag per case and compares the deck row, the catalogue flags, the saved text and the
// event list that ran, since a drop has to keep the four in step.
TEST_F(DeckControllerTest, DropRulesChangeTheDeckAndTheCatalogueFlags) {
    // One card in a deck of two slots leaves room for a drop without a swap.
    const char* const oneInDeck = "tower_gun|yes|1x1,tower_ice|no|1x1,tower_fire|no|1x1,ability_bomb|no|1x1";
    struct Case {
        const char* what;
        const char* collection;
        const char* card;    // the widget dragged
        bool fromDeck;
        // The target is named instead of given as a point because its place is known only after
        // the controller has laid out the deck.
        const char* onto;    // dropped onto this deck card (deck cards overlap)
        Vec2 at;             // otherwise dropped here
        std::vector<std::string> deck;
        const char* event;   // the controller's event list that runs, if any
    };
    // The point (480, 140) lies inside the 500x150 deck row but away from the cards at x 100 and
    // 200, so a full deck has nothing to swap there. The points at y 700 lie above the rows. Note
    // that a deck card put back into the deck runs the "added" list although the deck does not
    // change.
    const Case cases[] = {
        {"added to a deck with room", oneInDeck, "tower_ice", false, nullptr, Vec2(400, 75), {"tower_gun", "tower_ice"}, "added@"},
        {"full deck, nothing under it", kTwoInDeck, "tower_ice", false, nullptr, Vec2(480, 140), {"tower_fire", "tower_gun"}, nullptr},
        {"full deck, swapped with the gun", kTwoInDeck, "tower_ice", false, "tower_gun", Vec2(), {"tower_fire", "tower_ice"}, "added@"},
        {"full deck, swapped with the fire", kTwoInDeck, "tower_ice", false, "tower_fire", Vec2(), {"tower_gun", "tower_ice"}, "added@"},
        {"deck card dropped in the full deck stays", kTwoInDeck, "tower_gun", true, nullptr, Vec2(480, 140), {"tower_fire", "tower_gun"}, "added@"},
        {"deck card dropped outside leaves", kTwoInDeck, "tower_gun", true, nullptr, Vec2(250, 700), {"tower_fire"}, "removed@"},
        {"row card dropped outside: nothing", kTwoInDeck, "tower_ice", false, nullptr, Vec2(250, 700), {"tower_fire", "tower_gun"}, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start({{"cards_collection", k.collection}});
        IntrusivePtr<DeckController> c = controller(kByType);
        // Drops whatever was recorded while the controller was built, so that the count below
        // covers the drag alone.
        records().clear();
        UICard* widget = k.fromDeck ? inDeck(c.get(), k.card) : inRows(c.get(), k.card);
        ASSERT_TRUE(widget);
        const Vec2 at = k.onto ? inDeck(c.get(), k.onto)->getPosition() : k.at;
        drag(widget, at);
        EXPECT_EQ(deckNames(c.get()), k.deck);
        // The same list is expected from the flags as from the widgets: a change to one that
        // misses the other fails here.
        EXPECT_EQ(flaggedInDeck(), k.deck);
        for (const std::string& name : k.deck)
            EXPECT_NE(savedCollection().find(name + "|yes"), std::string::npos) << savedCollection();
        if (k.event) {
            // Exactly one record even for a swap: the card pushed out of the deck does not run the
            // "removed" list.
            ASSERT_EQ(records().size(), 1u);
            // rfind with position 0 tests for a prefix; what follows the "@" is not compared.
            EXPECT_EQ(records()[0].rfind(k.event, 0), 0u);
        } else {
            EXPECT_TRUE(records().empty());
        }
        // Everything goes where it now belongs: the deck cards onto the slots, the rest back.
        settle(1);
        // 75 is the middle of the deck row, which is 150 high from y 0.
        for (const auto& card : c->deck) EXPECT_FLOAT_EQ(card->getPositionY(), 75);
        // The tower row lies at 200 and the ability row at 400, so a lower y would mean a card
        // left behind on its way back.
        for (const auto& card : c->collectionWidgets()) EXPECT_GE(card->getPositionY(), 200);
        c->removeFromParent();
    }
}

// The hooks here only note their calls and change nothing, so what the deck looks like afterwards
// tells whether the built-in operations still ran beside them.
TEST_F(DeckControllerTest, HooksReplaceTheDeckOperationsAndAnEmptyOneRestoresThem) {
    start({{"cards_collection", kTwoInDeck}});
    IntrusivePtr<DeckController> c = controller(kByType);
    std::vector<std::string> calls;
    c->setAddToDeckHook([&](IntrusivePtr<UICard> w) { calls.push_back("add " + w->card->name); });
    c->setRemoveFromDeckHook([&](IntrusivePtr<UICard> w) { calls.push_back("remove " + w->card->name); });
    drag(inRows(c.get(), "tower_ice"), inDeck(c.get(), "tower_gun")->getPosition());
    drag(inDeck(c.get(), "tower_fire"), Vec2(250, 700));
    // A swap is two operations in a fixed order: the card underneath is removed first, which makes
    // room in the full deck, and then the dragged one is added. The third call comes from the drop
    // outside.
    EXPECT_EQ(calls, (std::vector<std::string>{"remove tower_gun", "add tower_ice", "remove tower_fire"}));
    // The deck is as it was: a hook takes the place of the operation and is responsible for the
    // whole change.
    EXPECT_EQ(deckNames(c.get()), (std::vector<std::string>{"tower_fire", "tower_gun"}));

    c->setAddToDeckHook(nullptr);
    c->setRemoveFromDeckHook(nullptr);
    // The same drop as before, now with the hook gone, takes the card out and clears its flag.
    drag(inDeck(c.get(), "tower_fire"), Vec2(250, 700));
    EXPECT_EQ(deckNames(c.get()), (std::vector<std::string>{"tower_gun"}));
    EXPECT_EQ(flaggedInDeck(), (std::vector<std::string>{"tower_gun"}));
    // Still the three calls from before, so the old hook was not called again.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(DeckControllerTest, AddingByNameTakesTheLastMatchingRowWidget) {
    start({{"cards_collection", "tower_gun|no|1x1,tower_ice|no|1x1"}});
    IntrusivePtr<DeckController> c = controller(kByType);
    c->addCardToDeckByName("tower_ice");
    // A name that no row widget carries is ignored and leaves the deck as it is.
    c->addCardToDeckByName("nothing");
    EXPECT_EQ(deckNames(c.get()), (std::vector<std::string>{"tower_ice"}));
    EXPECT_EQ(flaggedInDeck(), (std::vector<std::string>{"tower_ice"}));
}

// A row of `copies` tower_gun widgets (upgrade mode keeps one widget per copy).
std::string row(bool scrollable, float distance, float width, float height) {
    // snprintf cuts the text off at the size of the buffer, which would leave a broken
    // description; a longer template needs a larger array.
    char text[512];
    std::snprintf(text, sizeof(text),
                  "<n type='deckcontroller' mode='upgrade' scrollable='%s' card_x_dist='%g'><places>"
                  "<p type='deck' rect='0x0,500x150'/><p type='all' rect='0x200,%gx%g'/></places></n>",
                  scrollable ? "yes" : "no", distance, width, height);
    return text;
}

// The x positions are put in ascending order so that callers can compare the i-th value with the
// i-th place of the row; they need not rely on the order of collectionWidgets.
std::vector<float> sortedX(DeckController* c) {
    std::vector<float> xs;
    for (const auto& widget : c->collectionWidgets()) xs.push_back(widget->getPositionX());
    std::sort(xs.begin(), xs.end());
    return xs;
}

// Measures the gap between neighbours in a row 500 wide whose wanted distance is 50.
TEST_F(DeckControllerTest, ARowSqueezesItsCardsIntoItsWidthUnlessItScrolls) {
    struct Case {
        int copies;
        bool scrollable;
        float spacing;
    };
    // Eleven cards have 10 gaps of 50, which fill the 500 exactly. Twenty-one have 20 gaps, so
    // they shrink to 500 / 20 = 25, unless the row scrolls and may run on to x 1000. A single card
    // has no gap and stands at 0.
    const Case cases[] = {{1, false, 0}, {11, false, 50}, {21, false, 25}, {21, true, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.copies) + (k.scrollable ? " scrollable" : ""));
        start({{"cards_collection", "tower_gun|no|1x" + std::to_string(k.copies)}});
        IntrusivePtr<DeckController> c = controller(row(k.scrollable, 50, 500, 20));
        const std::vector<float> xs = sortedX(c.get());
        // One widget per copy holds only up to kMaxCopyWidgets; a case with more copies than that
        // would be shown as a pair and stop here.
        ASSERT_EQ(xs.size(), static_cast<size_t>(k.copies));
        for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], i * k.spacing, 0.01f);
        for (const auto& widget : c->collectionWidgets()) {
            EXPECT_FLOAT_EQ(widget->getPositionY(), 200);
            // Tilts stay within half the row height either way.
            EXPECT_LE(std::fabs(widget->getRotation()), 10.0f);
        }
        c->removeFromParent();
    }
}

// Two guarantees about the tilts: a new layout does not deal fresh ones to cards that already lie
// in place, and a run with the same seed repeats them.
TEST_F(DeckControllerTest, TiltsComeFromTheSeededGeneratorAndSettledCardsStayPut) {
    start({{"cards_collection", "tower_gun|no|1x8"}});
    IntrusivePtr<DeckController> c = controller(row(false, 50, 500, 20));
    std::vector<float> tilts;
    std::vector<Vec2> places;
    bool someTilt = false;
    for (const auto& widget : c->collectionWidgets()) {
        tilts.push_back(widget->getRotation());
        places.push_back(widget->getPosition());
        someTilt = someTilt || widget->getRotation() != 0;
    }
    // With all tilts at zero the comparisons below would hold without proving anything.
    EXPECT_TRUE(someTilt);
    // Laid out again: every card is within the row height of its target, nothing moves.
    c->places[DeckController::kAllPlace].dirty = true;
    // False asks for the layout that lets cards travel, hence the settle that follows: a card
    // wrongly sent on its way would show a changed position or tilt by then.
    c->layoutCollection(false);
    settle(1);
    size_t i = 0;
    for (const auto& widget : c->collectionWidgets()) {
        EXPECT_EQ(widget->getRotation(), tilts[i]);
        EXPECT_EQ(widget->getPosition(), places[i]);
        ++i;
    }

    // The same seed deals the same tilts.
    restart(apptest::GameRun::kNoon);
    // The row has to be described exactly as the first one was, otherwise the tilts are not
    // comparable.
    IntrusivePtr<DeckController> again = controller(row(false, 50, 500, 20));
    std::vector<float> second;
    for (const auto& widget : again->collectionWidgets()) second.push_back(widget->getRotation());
    std::vector<float> first = tilts;
    // Both lists are sorted because the test compares the set of tilts dealt, not which widget got
    // which. Exact equality of floats is fine here, as the same calculation is repeated.
    std::sort(first.begin(), first.end());
    std::sort(second.begin(), second.end());
    EXPECT_EQ(first, second);
}

// The keys apply in the order of the test's name, and the profile is chosen so that each of them
// decides somewhere.
TEST_F(DeckControllerTest, UpgradeRowsPutMergeableCardsFirstThenByCopiesNameAndLevel) {
    start({{"cards_collection", "tower_fire|no|1x1,tower_ice|no|1x1|2x1|3x1,tower_gun|no|1x2,hero_knight|no|4x1"}});
    IntrusivePtr<DeckController> c = controller(row(false, 50, 500, 20));
    std::vector<IntrusivePtr<UICard>> widgets = c->collectionWidgets();
    // Sorting by x turns the widgets into the order seen on screen, from left to right.
    std::sort(widgets.begin(), widgets.end(), DeckController::compareCardsByX);
    std::vector<std::string> order;
    for (const auto& widget : widgets) order.push_back(widget->card->name + ":" + std::to_string(widget->getLevel()));
    // The gun leads with its mergeable pair, although the ice has more copies. The ice comes next
    // with 1 + 1 + 1 = 3 copies over its levels, in rising level. The knight and the fire have one
    // copy each, so the name decides, even though the knight's level is higher.
    EXPECT_EQ(order, (std::vector<std::string>{"tower_gun:1", "tower_gun:1", "tower_ice:1", "tower_ice:2", "tower_ice:3",
                                               "hero_knight:4", "tower_fire:1"}));
}

TEST_F(DeckControllerTest, DeckCardsStandOnTheSlotsOrAtTheHookPositions) {
    start({{"cards_collection", kTwoInDeck}});
    IntrusivePtr<DeckController> c = controller(kByType);
    // Four slots over 500: a step of 100, centres at 100, 200...
    EXPECT_EQ(c->getFirstSlotPosition(), Vec2(100, 75));
    // The last slot follows deck_count (4), not max_deck_slots (2): slots that cannot be used yet
    // have a place too.
    EXPECT_EQ(c->getLastSlotPosition(), Vec2(400, 75));
    std::vector<float> xs;
    for (const auto& widget : c->deck) xs.push_back(widget->getPositionX());
    std::sort(xs.begin(), xs.end());
    // Two cards take the first two slots from the left; they are not spread over the row.
    EXPECT_EQ(xs, (std::vector<float>{100, 200}));

    int asked = 0;
    // The hook is given the card name and its result is used as the position as it stands, without
    // the slot grid.
    c->setSlotPositionHook([&](const std::string& name) {
        ++asked;
        return name == "tower_gun" ? Vec2(7, 8) : Vec2(9, 10);
    });
    c->rebuild();
    // One question per deck card; the cards in the rows do not ask.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(inDeck(c.get(), "tower_gun")->getPosition(), Vec2(7, 8));
    EXPECT_EQ(inDeck(c.get(), "tower_fire")->getPosition(), Vec2(9, 10));
}

// The delta is a share of the row width, so -1 moves the cards 500 to the left. The offset stays
// between 0 and the width less copies x distance: for 11 copies 500 - 1100 = -600. Three steps
// would reach -1500 and stop at -600, and a step of +250 from the start stops at 0. Five copies
// fill the row exactly and report both ends, while three report the start alone.
TEST_F(DeckControllerTest, ScrollingClampsToTheRowAndReportsItsEnds) {
    struct Case {
        int copies;
        float delta;
        int times;
        float pos;
        bool atStart;
        bool atEnd;
    };
    // Width 500, distance 100.
    const Case cases[] = {
        {11, -1, 1, -500, false, false}, {11, -1, 3, -600, false, true}, {11, 0.5f, 1, 0, true, false},
        {3, -1, 1, 0, true, false},      {5, -1, 1, 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.copies) + " x" + std::to_string(k.times));
        start({{"cards_collection", "tower_gun|no|1x" + std::to_string(k.copies)}});
        IntrusivePtr<DeckController> c = controller(row(true, 100, 500, 20));
        bool atStart = false;
        bool atEnd = false;
        // The two flags are output parameters, so after several steps they describe the last one.
        for (int i = 0; i < k.times; ++i) c->scroll(k.delta, "all", atStart, atEnd);
        EXPECT_FLOAT_EQ(c->places[DeckController::kAllPlace].pos.x, k.pos);
        EXPECT_EQ(atStart, k.atStart);
        EXPECT_EQ(atEnd, k.atEnd);
        c->removeFromParent();
    }
    // The deck row does not scroll.
    start();
    IntrusivePtr<DeckController> c = controller(row(true, 100, 500, 20));
    // Both start as true so that the checks show scroll writing false for a row it does not move,
    // not merely leaving them alone.
    bool atStart = true;
    bool atEnd = true;
    c->scroll(-1, "deck", atStart, atEnd);
    EXPECT_FALSE(atStart);
    EXPECT_FALSE(atEnd);
}

// Eleven cards at a distance of 100 are twice as wide as the row, so scrolling leaves part of them
// outside it.
TEST_F(DeckControllerTest, CardsScrolledOutOfTheGrownRowAreHiddenExceptOneInTransit) {
    start({{"cards_collection", "tower_gun|no|1x11"}});
    IntrusivePtr<DeckController> c = controller(row(true, 100, 500, 20));
    std::vector<IntrusivePtr<UICard>> widgets = c->collectionWidgets();
    std::sort(widgets.begin(), widgets.end(), DeckController::compareCardsByX);
    bool atStart = false;
    bool atEnd = false;
    c->scroll(-1, "all", atStart, atEnd);
    // The cards travel to their new places, so their positions and visibility are read after that
    // movement.
    settle(1);
    // The row starts at -500: cards at x -500 .. 500; the grown rect spans -25 .. 525.
    for (size_t i = 0; i < widgets.size(); ++i) {
        SCOPED_TRACE(i);
        const float x = widgets[i]->getPositionX();
        EXPECT_NEAR(x, -500.0f + 100.0f * i, 0.01f);
        // The sixth to the eleventh card, at x 0 to 500, are shown; the five at -500 to -100 are
        // hidden.
        EXPECT_EQ(widgets[i]->isVisible(), x >= -25 && x <= 525);
    }
    // A hidden card picked up and held outside the row stays visible.
    cards().observerCardDragBegan.pushevent(widgets[0].get(), widgets[0]->getPosition());
    // Visibility is worked out afresh here. The first card is still at x -500, so nothing but its
    // being in transit keeps it visible.
    c->updateVisibility();
    EXPECT_TRUE(widgets[0]->isVisible());
    // The exemption holds for the card in hand alone; its neighbour at -400 stays hidden.
    EXPECT_FALSE(widgets[1]->isVisible());
}

TEST_F(DeckControllerTest, ACardDroppedNearItsPlaceLeavesTransitAndIsClippedAgain) {
    start({{"cards_collection", "tower_gun|no|1x11"}});
    IntrusivePtr<DeckController> c = controller(row(true, 100, 500, 20));
    std::vector<IntrusivePtr<UICard>> widgets = c->collectionWidgets();
    std::sort(widgets.begin(), widgets.end(), DeckController::compareCardsByX);
    UICard* first = widgets[0].get();
    // Picked up and put down a little off its place, outside the deck row.
    drag(first, first->getPosition() + Vec2(5, 5));
    // The offset of (5, 5) is about 7 long, within the row height of 20, so the card counts as
    // arrived at once.
    EXPECT_FALSE(c->isInTransit(first));
    EXPECT_EQ(first->getPosition(), Vec2(5, 205));   // close enough to stay where it lies
    bool atStart = false;
    bool atEnd = false;
    c->scroll(-1, "all", atStart, atEnd);
    settle(1);
    // Its place is now x -500. Had it remained in transit, it would still be visible, like the
    // held card in the test above.
    EXPECT_FALSE(first->isVisible());
}

} // namespace

namespace {

// Goes through the platform's input instead of the drag helper, so touch handling and hit testing
// are covered along with the drop rules.
TEST_F(DeckControllerTest, AFingerDraggingARowCardIntoTheDeckPutsItThere) {
    start({{"cards_collection", "tower_gun|yes|1x1,tower_ice|no|1x1"}});
    IntrusivePtr<DeckController> c = controller(kByType);
    frame();
    UICard* ice = inRows(c.get(), "tower_ice");
    ASSERT_TRUE(ice);
    // The finger starts from a point inside the card, converted to world space because the input
    // works in those coordinates.
    const Vec2 from = ice->convertToWorldSpace(Vec2(50, 70));
    platform::input::drag(from, Vec2(450, 75), 6);
    frame();
    EXPECT_EQ(deckNames(c.get()), (std::vector<std::string>{"tower_gun", "tower_ice"}));
    EXPECT_EQ(flaggedInDeck(), (std::vector<std::string>{"tower_gun", "tower_ice"}));
    settle(1);
    // The same widget is checked after the move: adding to the deck hands over the row's widget
    // instead of making a new one.
    EXPECT_FLOAT_EQ(ice->getPositionY(), 75);
}

} // namespace

namespace {

// The three towers start at x 0, 100 and 200. Dropping the first at 150 puts it between the other
// two, so the second closes up to 0 and the dragged card gets 100.
TEST_F(DeckControllerTest, ACardDroppedWithinItsRowTakesThePlaceWhereItWasDropped) {
    start({{"cards_collection", "tower_gun|no|1x1,tower_ice|no|1x1,tower_fire|no|1x1"}});
    IntrusivePtr<DeckController> c = controller(kByType);
    // This is a copy of the list, so row[0] still means the dragged card after the controller has
    // reordered its own.
    std::vector<IntrusivePtr<UICard>> row = c->collectionWidgets();
    std::sort(row.begin(), row.end(), DeckController::compareCardsByX);
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1]->getPositionX(), 100);
    // y 205 is clear of the deck row, which ends at 150, so the drop counts as a reorder and not
    // as an addition.
    drag(row[0].get(), Vec2(150, 205));
    settle(1);
    EXPECT_FLOAT_EQ(row[1]->getPositionX(), 0);
    EXPECT_FLOAT_EQ(row[0]->getPositionX(), 100);
    EXPECT_FLOAT_EQ(row[2]->getPositionX(), 200);
    EXPECT_FALSE(c->isInTransit(row[0].get()));
}

} // namespace
