// The card catalogue, the player's collection in the profile, the default decks, the deck slots
// the tower level macros, and the widgets and units made from cards.
#include <gtest/gtest.h>

#include <vector>

#include "CardsTestUtil.h"
#include "battle/units/UnitFiles.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/PlatformLog.h"
#include "battle/units/Unit.h"
#include "cards/NewCardsCollection.h"
#include "cardscreens/UICard.h"
#include "framework/factory/Factory.h"

using namespace cocos2d;
using cardstest::CardsTest;

namespace {

// Lists the keys in the map's own iteration order and does not sort them, so a comparison with a
// list checks the order of a query as well as its members.
std::vector<std::string> names(const CardsMap& map) {
    std::vector<std::string> result;
    for (const auto& entry : map) result.push_back(entry.first);
    return result;
}

using CardCatalogue = CardsTest;

TEST_F(CardCatalogue, TypesTargetsAndFlagsTakeTheirDefaults) {
    start();
    struct Case {
        const char* name;
        int type;
        int target;
        bool availabled;
        bool byTap;
    };
    // Expected values for cards of the fixture catalogue, one default or fallback to a row. The
    // flag for making a unit by tap is set for hero_knight alone, so being a hero is not enough to
    // get it: hero_mage lacks it.
    const Case cases[] = {
        {"tower_ice", kCardTower, kCardTargetRoad, true, false},
        {"hero_knight", kCardHero, kCardTargetRoad, true, true},     // not a tower: road by default
        {"hero_mage", kCardHero, kCardTargetRoad, false, false},
        {"ability_bomb", kCardAbility, kCardTargetNo, true, false},
        {"ability_rain", kCardAbility, kCardTargetRoad, true, false},  // an unknown target word
        {"part_leg", kCardHangar, kCardTargetRoad, true, false},
        {"misc", kCardOther, kCardTargetRoad, false, false},         // present and empty
        {"weird", kCardTower, kCardTargetTowerPlace, true, false},   // an unknown element is a tower
    };
    for (const Case& c : cases) {
        const CardData* card = cards().getCard(c.name);
        ASSERT_NE(card, nullptr) << c.name;
        EXPECT_EQ(card->type, c.type) << c.name;
        EXPECT_EQ(card->target, c.target) << c.name;
        EXPECT_EQ(card->availabled, c.availabled) << c.name;
        EXPECT_EQ(card->createUnitByTap, c.byTap) << c.name;
    }
    EXPECT_EQ(cards().getCard("nothing"), nullptr);
    // kCardOther shares its word with towers, and an empty word reads as a tower. A kCardOther
    // card's type therefore does not survive being turned into text and back.
    EXPECT_EQ(cardTypeToString(kCardOther), "tower");
    EXPECT_EQ(cardTypeToString(kCardHangar), "hangar");
    EXPECT_EQ(cardTypeFromString(""), kCardTower);
}

TEST_F(CardCatalogue, ARepeatedNameKeepsItsFirstRecordAndAddsParametersInOrder) {
    start();
    const CardData* gun = cards().getCard("tower_gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->rarity, 1);
    EXPECT_EQ(gun->target, kCardTargetTowerPlace);
    // Inline 10, then the element's 12, then the second element's inline 20.
    EXPECT_EQ(gun->getParamInt("cost"), 20);
    EXPECT_EQ(gun->getParamInt("cooldown"), 3);
    EXPECT_FLOAT_EQ(gun->getParamFloat("sellrate"), 0.5f);
    // A parameter the card lacks reads as 0, so a caller cannot tell it from one that is set to 0.
    EXPECT_EQ(gun->getParamInt("absent"), 0);
    EXPECT_FALSE(gun->availabled);   // the second element's flag
}

TEST_F(CardCatalogue, EarlyCardsAreOwnedFromTheStartUnlessTheProfileSaysOtherwise) {
    start();
    EXPECT_EQ(cards().getCard("tower_ice")->levels, (std::map<int, int>{{1, 1}}));
    EXPECT_TRUE(cards().getCard("tower_gun")->levels.empty());
    // The run is ended before the file is replaced, so it cannot write its own profile over the
    // new one.
    run.reset();
    folder.write("xmlfile_pugi.xml", cardstest::profileWith({{"cards_collection", "tower_ice|yes|3x1"}}));
    restart();
    // The saved entry replaces the starting copy and is not added to it: level 1 is gone and the
    // single level 3 copy is left.
    EXPECT_EQ(cards().getCard("tower_ice")->levels, (std::map<int, int>{{3, 1}}));
}

TEST_F(CardCatalogue, QueriesComeByRarityThenName) {
    start({{"cards_collection", "tower_gun|yes|1x0,hero_knight|yes|2x1,part_leg|no|1x1"}});
    // The types are bits joined into one mask. Rarity goes before name in the result: tower_ice
    // comes before ability_bomb although its name is later in the alphabet.
    EXPECT_EQ(names(cards().getCardsByType(kCardTower | kCardAbility)),
              (std::vector<std::string>{"ability_rain", "tower_ice", "ability_bomb", "tower_gun", "weird"}));
    EXPECT_EQ(names(cards().getCardsByType(kCardOther)), (std::vector<std::string>{"misc"}));
    // A card whose only level holds no copy still counts as collected.
    EXPECT_EQ(names(cards().getCollectedCards(15)), (std::vector<std::string>{"part_leg", "tower_ice", "tower_gun", "hero_knight"}));
    // Deck membership follows the yes or no of the saved entry, whatever the copies: tower_gun is
    // in with 0 copies while part_leg is out with one. Since the profile already has a deck, the
    // default one is not added.
    EXPECT_EQ(names(cards().getDeckCards(15)), (std::vector<std::string>{"tower_gun", "hero_knight"}));
}

using CardCollection = CardsTest;

TEST_F(CardCollection, TheSavedTextReadsBackToTheSameText) {
    start({{"cards_collection", "hero_knight|yes|1.00x2.00|2.00x1.00,tower_gun|no|1x2|1.6x2.4|4x1|4x7"}});
    const CardData* gun = cards().getCard("tower_gun");
    // "1x2" and "1.6x2.4" (level 2, 2 copies); a repeated level keeps its last count.
    EXPECT_EQ(gun->levels, (std::map<int, int>{{1, 2}, {2, 2}, {4, 7}}));
    EXPECT_TRUE(cards().getCard("hero_knight")->inDeck);
    // Saving writes the whole catalogue in name order, cards without copies included, and gives
    // numbers two decimals. Loose input such as 1.6x2.4 thus comes out in the fixed form
    // 2.00x2.00.
    cards().saveCollection();
    EXPECT_EQ(UserData::shared().getString("cards_collection"),
              "ability_bomb|no,ability_rain|no,hero_knight|yes|1.00x2.00|2.00x1.00,hero_mage|no,misc|no,part_leg|no,"
              "tower_gun|no|1.00x2.00|2.00x2.00|4.00x7.00,tower_ice|no|1.00x1.00,weird|no");
}

TEST_F(CardCollection, UnknownNamesAndDamagedEntriesAreSkippedWhileTheRestLoads) {
    // Four kinds of entry: a name the catalogue lacks, a name with no other fields, an empty entry
    // between two commas, and a good one whose deck flag is spelled True. The last must load in
    // spite of those before it.
    start({{"cards_collection", "gone_card|yes|1x5,tower_gun,,hero_knight|True|2x3"}});
    EXPECT_TRUE(cards().getCard("tower_gun")->levels.empty());
    EXPECT_EQ(cards().getCard("hero_knight")->levels, (std::map<int, int>{{2, 3}}));
    EXPECT_TRUE(cards().getCard("hero_knight")->inDeck);
    EXPECT_TRUE(platform::Log::contains("cards_collection: entry skipped [gone_card|yes|1x5]"));
    // Saving goes by the catalogue, so after it the copies of a skipped name are gone from the
    // profile text.
    cards().saveCollection();
    EXPECT_EQ(UserData::shared().getString("cards_collection").find("gone_card"), std::string::npos);
}

TEST_F(CardCollection, AddingCardsMarksNewOnlyOnTheFirstCopyAndSurvivesARestart) {
    start();
    cards().addCard("hero_knight", 1);
    EXPECT_TRUE(NewCardsCollection::shared().contains("hero_knight"));
    // The mark is taken off by hand so that the next two calls would show up if they set it again.
    // The second of them brings the first copy of level 3, which does not make the card new:
    // owning any level is enough.
    NewCardsCollection::shared().remove("hero_knight");
    cards().addCard("hero_knight", 1);
    cards().addCard("hero_knight", 3);
    EXPECT_FALSE(NewCardsCollection::shared().contains("hero_knight"));
    cards().addCard("not_a_card", 1);   // ignored
    EXPECT_EQ(cards().getCard("hero_knight")->levels, (std::map<int, int>{{1, 2}, {3, 1}}));
    // Only the profile folder carries over to the next run, so the data is written out before the
    // restart.
    UserData::shared().save();
    restart();
    EXPECT_EQ(cards().getCard("hero_knight")->levels, (std::map<int, int>{{1, 2}, {3, 1}}));
}

using DefaultDecks = CardsTest;

TEST_F(DefaultDecks, LaterRulesOverrideTheirTypesAndApplyOncePerProfile) {
    start();
    // The expected order is again rarity before name, not the order of the deck rules.
    EXPECT_EQ(names(cards().getDeckCards(31)), (std::vector<std::string>{"tower_ice", "ability_bomb", "hero_knight"}));
    EXPECT_TRUE(UserData::shared().getBool("CardsController_loadDefaultDecks_ignore"));
    // Empties the deck on purpose. After the restart the profile has no deck, as on a first start,
    // and the flag checked above is what keeps the defaults from filling it again.
    cards().setDeckCards(std::vector<std::string>{}, 31);
    UserData::shared().save();
    restart();
    EXPECT_TRUE(cards().getDeckCards(31).empty());
}

TEST_F(DefaultDecks, AProfileWithADeckKeepsIt) {
    // The card is in the deck without a single copy, and that alone counts as having a deck.
    start({{"cards_collection", "part_leg|yes"}});
    EXPECT_EQ(names(cards().getDeckCards(31)), (std::vector<std::string>{"part_leg"}));
    // The flag records that the defaults were applied, not that they were considered, so it stays
    // unset here.
    EXPECT_FALSE(UserData::shared().getBool("CardsController_loadDefaultDecks_ignore"));
}

TEST_F(DefaultDecks, AnOtherCardInTheDeckDoesNotCount) {
    start({{"cards_collection", "misc|yes"}});
    // misc is of type kCardOther, which is left out when deciding whether the profile has a deck.
    // The defaults are therefore added beside it, and the mask 31 lets it show in the result.
    EXPECT_EQ(names(cards().getDeckCards(31)), (std::vector<std::string>{"misc", "tower_ice", "ability_bomb", "hero_knight"}));
}

using DeckSlots = CardsTest;

TEST_F(DeckSlots, StarsOpenSlotsStepByStep) {
    start();
    // Values on both sides of each step: 9 stars still give 3 slots and 10 give 5, 29 give 5 and
    // 30 give 7. Beyond the last step the number stays at 7.
    const std::pair<int, int> cases[] = {{0, 3}, {9, 3}, {10, 5}, {29, 5}, {30, 7}, {500, 7}};
    for (const auto& c : cases) {
        ScoreCounter::shared().setScore(kScoreStars, c.first);
        EXPECT_EQ(cards().getUnlockedDeckSlots(), c.second) << c.first << " stars";
    }
    // The first step counts even when it needs stars the player lacks; no table gives none.
    cards().slots = {{3, 5}};
    // In {3, 5} the 3 is the number of slots and the 5 the stars asked for, so 0 stars still give
    // 3.
    ScoreCounter::shared().setScore(kScoreStars, 0);
    EXPECT_EQ(cards().getUnlockedDeckSlots(), 3);
    cards().slots.clear();
    EXPECT_EQ(cards().getUnlockedDeckSlots(), 0);
}

using TowerLevelMacro = CardsTest;

TEST_F(TowerLevelMacro, TowersOnlyAtTheirHighestLevelWhateverItsCount) {
    start({{"cards_collection", "tower_gun|no|1x0|2x1,hero_knight|no|4x1"}});
    // macro() reads the loader's table and does not touch the controller, so the controller has to
    // be created before the checks below.
    cards();   // made on first use
    // The highest level in the map decides, even where a lower one has no copies left: with 1x0
    // and 2x1 the macro is 2.
    EXPECT_EQ(macro("tower_gun_lvl"), "2");
    EXPECT_EQ(macro("tower_ice_lvl"), "1");   // early
    // Heroes get no such macro, even at level 4.
    EXPECT_EQ(macro("hero_knight_lvl"), "<unset>");
    cards().addCard("tower_gun", 5);
    EXPECT_EQ(macro("tower_gun_lvl"), "5");
    // Nothing is compared here: a null card has to be accepted, and the test passes if the call
    // returns.
    setTowerLevelMacro(nullptr);
}

using CardWidget = CardsTest;

TEST_F(CardWidget, TheWidgetFileSeesTheCardAsMacrosAndGetsTheCard) {
    start({{"cards_collection", "tower_gun|no|1x2|3x1"}});
    CardData* gun = cards().getCard("tower_gun");
    IntrusivePtr<UICard> widget = UICard::createFor(*gun, 0);
    ASSERT_TRUE(widget);
    // The widget points at the controller's own record and not at a copy, so changes to the
    // collection are seen through it.
    EXPECT_EQ(widget->card, gun);
    EXPECT_EQ(widget->getLevel(), 3);
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_EQ(widget->getName(), "tower_gun");
    // These child names contain the level and the card's name, which shows that the macros were
    // filled in while the file was being read.
    EXPECT_NE(widget->getChildByName("level_3"), nullptr);
    EXPECT_NE(widget->getChildByName("tower_tower_gun_1"), nullptr);
    EXPECT_NE(widget->getChildByName("gun_3"), nullptr);
    // The macro is taken away after loading; left in place, it would leak into the next file that
    // uses the same name.
    EXPECT_EQ(macro("card_level"), "<unset>");   // only for the load
    // A card without any copies gives level 0, and the widget is still made.
    EXPECT_EQ(UICard::createFor(*cards().getCard("weird"), 0)->getLevel(), 0);
    // A widget file whose root is no card gives none.
    EXPECT_FALSE(UICard::createFor(*cards().getCard("hero_knight"), 1));
}

} // namespace

namespace {

using CardUnit = CardsTest;

TEST_F(CardUnit, TowerHeroAndAbilityCardsLoadTheirUnitFile) {
    start();
    IntrusivePtr<Unit> knight = loadCardUnit(*cards().getCard("hero_knight"));
    ASSERT_TRUE(knight);
    // The name comes from the unit file and not from the card, which proves that the file was
    // really loaded.
    EXPECT_EQ(knight->getName(), "from_file");
    // A hangar card makes no unit, whatever files exist; a tower without a file makes none.
    EXPECT_FALSE(loadCardUnit(*cards().getCard("part_leg")));
    EXPECT_FALSE(loadCardUnit(*cards().getCard("tower_gun")));
}

} // namespace
