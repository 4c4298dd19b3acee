// The robot hangar: part kinds, fitting a part in place of the one of its kind, taking parts
// out (the default parts come back), the fitting saved at once, the robot's values and each
// fitted part's level rows, the new-part marks, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "profile/UserData.h"
#include "cardscreens/HangarLayer.h"
#include "cards/NewCardsCollection.h"
#include "framework/loader/NodePath.h"
#include "framework/nodes/NodeParameters.h"
#include "framework/services/Config.h"
#include "framework/services/Language.h"
#include "DeckTestUtil.h"

using namespace cocos2d;

namespace {

// Drives the hangar screen through its own scene and checks what it leaves in the labels, the deck
// controller, the call records and the saved profile. A test calls start(), then open(), which
// stocks the card catalogue and pushes the hangar scene; the lookup helpers read through the
// hangar pointer and work only after that. Parts are then fitted or removed by calling the layer's
// handlers directly, while taps and drags go through the catalogue's observers. Some tests finish
// with restart() to tell what was saved from what was only in memory.
class HangarTest : public decktest::DeckTest {
protected:
    const char* root() const override { return "tests/fixtures/cards/hangar"; }
    // The raw hangar pointer looks into the tree that hangarScene keeps alive, so both are let go
    // here, ahead of the base class's own tear-down.
    void TearDown() override {
        // Before the program's run ends.
        hangar = nullptr;
        hangarScene.reset();
        DeckTest::TearDown();
    }

    // The player owns the cards and has the named ones fitted; then the hangar opens.
    void open(const std::vector<std::pair<std::string, int>>& owned, const std::vector<std::string>& fitted,
              const std::vector<std::string>& marked = {}) {
        // The catalogue, the fitted set and the marks must all be in place before createScene(),
        // because the tests read the opened hangar without feeding it anything further. The number
        // paired with a card is its level, not a count of copies. An ASSERT that fails in here
        // leaves open() only, and the test body goes on.
        Config::shared().set("resourceCards", "images/cards/");
        for (const auto& card : owned) cards().addCard(card.first, card.second);
        cards().setDeckCards(fitted, kCardHangar);
        // Assignment replaces the whole set, so the marks are exactly the ones named, and none by
        // default.
        NewCardsCollection::shared().newHangarCards = std::set<std::string>(marked.begin(), marked.end());
        // Records counted later therefore start with the hangar's opening, not with the program's
        // start-up.
        records().clear();
        // The fixture's own scene reference is empty from here on, so helpers that use it don't
        // fit after open().
        scene.reset();
        hangarScene = HangarLayer::createScene();
        ASSERT_TRUE(hangarScene);
        hangar = dynamic_cast<HangarLayer*>(static_cast<SmartScene*>(hangarScene.get())->getMainLayer());
        ASSERT_TRUE(hangar);
        Director::getInstance()->pushScene(hangarScene.get());
        // The Director makes a pushed scene the running one on the next frame.
        frame();
        ASSERT_TRUE(hangar->getDeckController());
    }
    DeckController* controller() { return hangar->getDeckController(); }
    std::string label(const std::string& path) {
        auto* found = getNodeByPath<Label>(hangar, path);
        // A missing label gives a text that no expectation holds, so the test fails with a
        // readable difference, not a null access.
        return found ? found->getString() : "<none>";
    }
    std::string value(const std::string& name) { return label("parameters/" + name + "/value"); }
    // The texts of a slot's parameter rows, in order.
    std::vector<std::string> rows(const std::string& kind) {
        std::vector<std::string> texts;
        auto* params = getNodeByPath<NodeParameters>(hangar, "robot/slots/" + kind + "/desc/params");
        if (!params) return {"<none>"};
        for (Node* child : params->getChildren())
            if (auto* text = dynamic_cast<Label*>(child)) texts.push_back(text->getString());
        return texts;
    }
    // Counts the direct children, since getChildByName() would hide a second effect behind the
    // first.
    int fireworksNodes() {
        int n = 0;
        for (Node* child : hangar->getChildren()) n += child->getName() == "fireworks" ? 1 : 0;
        return n;
    }
    const std::vector<std::pair<std::string, int>> stock{{"hangar_foot_0", 1}, {"hangar_gun_0", 1}, {"hangar_axe_0", 1}};
    // Kept in alphabetical order, because it is compared directly with deckNames(), which sorts.
    const std::vector<std::string> stockFitted{"hangar_axe_0", "hangar_foot_0", "hangar_gun_0"};

    IntrusivePtr<Scene> hangarScene;
    HangarLayer* hangar = nullptr;
};

TEST_F(HangarTest, APartsKindIsItsNameUpToTheLastUnderscore) {
    // Covers a number of several digits, a name with two underscores where only the last one cuts,
    // a name with none, which is its own kind, and a leading underscore, which leaves an empty
    // kind.
    const std::pair<const char*, const char*> rows[] = {
        {"hangar_foot_0", "hangar_foot"}, {"hangar_gun_12", "hangar_gun"}, {"a_b_c", "a_b"}, {"plain", "plain"}, {"_x", ""}};
    for (const auto& row : rows) EXPECT_EQ(HangarLayer::partKind(row.first), row.second) << row.first;
}

TEST_F(HangarTest, OpeningShowsTheFittedPartsOnTheirSlotsAndTheRobotsValues) {
    start();
    open(stock, stockFitted);
    EXPECT_EQ(deckNames(controller()), stockFitted);
    UICard* gun = inDeck(controller(), "hangar_gun_0");
    ASSERT_TRUE(gun);
    // Runs about a second of frames, so that the position is read once the widget has had time to
    // reach its slot.
    settle(1);
    EXPECT_EQ(gun->getPosition(), Vec2(200, 100)) << "on the slot of its kind";
    EXPECT_EQ(count("robot_clear@"), 1);
    EXPECT_EQ(count("robot_gun_0@"), 1);
    // Attack keeps both ends even when they are equal, unlike the electro rate below, which folds
    // equal ends into one number.
    EXPECT_EQ(value("attack"), "10-10");
    EXPECT_EQ(value("armor"), "3");
    EXPECT_EQ(value("shield_fire"), "50");
    EXPECT_EQ(value("shield_electro"), "25");
    EXPECT_EQ(value("electro_rate"), "5") << "from 0.5 to 0.5";
    EXPECT_EQ(value("dexterity"), "25");
    EXPECT_EQ(value("health"), "500");
    EXPECT_EQ(value("player_health"), "0");
    // The labels show the language's texts of these keys.
    EXPECT_EQ(label("robot/slots/hangar_gun/desc/detail"), Language::shared().string("hangar_gun_0_name"));
    EXPECT_EQ(label("robot/slots/hangar_gun/desc/text"), Language::shared().string("hangar_gun_0_desc"));
    EXPECT_EQ(rows("hangar_gun"), std::vector<std::string>{}) << "a card without levels shows no rows";
}

TEST_F(HangarTest, FittingASecondGunReturnsTheFirstAndIsSavedAtOnce) {
    start();
    open({{"hangar_foot_0", 1}, {"hangar_gun_0", 1}, {"hangar_axe_0", 1}, {"hangar_gun_1", 1}}, stockFitted);
    UICard* second = inRows(controller(), "hangar_gun_1");
    ASSERT_TRUE(second);

    records().clear();
    // The temporary pointer holds a reference to the widget for the whole call, even if the
    // handler takes it out of the row.
    hangar->onPartAdded(IntrusivePtr<UICard>(second));
    EXPECT_EQ(deckNames(controller()), (std::vector<std::string>{"hangar_axe_0", "hangar_foot_0", "hangar_gun_1"}));
    EXPECT_TRUE(inRows(controller(), "hangar_gun_0")) << "the first gun is back in the row";
    EXPECT_EQ(fireworksNodes(), 1);
    Node* fireworks = hangar->getChildByName("fireworks");
    EXPECT_EQ(fireworks->getPosition(), Vec2(200, 100));
    EXPECT_EQ(fireworks->getLocalZOrder(), 999);
    EXPECT_EQ(count("robot_gun_1@"), 1);
    // The totals move by the second gun's rows checked below, the first gun adding nothing of its
    // own: attack 10 to 15 by 5, armor 3 to 5 by 2, fire shield 50 to 75 by 25, and the rate 5 to
    // 10 by 5.
    EXPECT_EQ(value("attack"), "15-15");
    EXPECT_EQ(value("armor"), "5");
    EXPECT_EQ(value("shield_fire"), "75");
    EXPECT_EQ(value("electro_rate"), "10");
    EXPECT_EQ(rows("hangar_gun"), (std::vector<std::string>{"2", "5", "5", "25"})) << "armor, damage, rate x10, resist x100; no time";

    // The program ends without a save of its own: the fitting is in the file already.
    restart(apptest::GameRun::kNoon);
    EXPECT_EQ(cards().getDeckCards(kCardHangar).count("hangar_gun_1"), 1u);
    EXPECT_EQ(cards().getDeckCards(kCardHangar).count("hangar_gun_0"), 0u);
}

// The three removals build on one another: gun 1 gives way to gun 0, foot 0 returns to its own
// slot, and arm 1 has no default, so the deck ends as the stock set.
TEST_F(HangarTest, TakingPartsOutBringsTheDefaultsBack) {
    start();
    open({{"hangar_foot_0", 1}, {"hangar_gun_0", 1}, {"hangar_axe_0", 1}, {"hangar_gun_1", 1}, {"hangar_arm_1", 1}},
         {"hangar_axe_0", "hangar_foot_0", "hangar_gun_1", "hangar_arm_1"});
    hangar->onPartRemoved(IntrusivePtr<UICard>(inDeck(controller(), "hangar_gun_1")));
    EXPECT_EQ(deckNames(controller()),
              (std::vector<std::string>{"hangar_arm_1", "hangar_axe_0", "hangar_foot_0", "hangar_gun_0"}));
    EXPECT_EQ(fireworksNodes(), 0) << "a default comes back without fireworks";

    hangar->onPartRemoved(IntrusivePtr<UICard>(inDeck(controller(), "hangar_foot_0")));
    EXPECT_TRUE(inDeck(controller(), "hangar_foot_0")) << "a default part taken out is fitted again";

    hangar->onPartRemoved(IntrusivePtr<UICard>(inDeck(controller(), "hangar_arm_1")));
    EXPECT_FALSE(inDeck(controller(), "hangar_arm_1"));
    EXPECT_EQ(deckNames(controller()), stockFitted) << "another kind leaves its slot empty";
}

// Foot 0 is owned but not fitted, so removing the gun gives the hangar a chance to bring back both
// defaults; only the gun's slot is free.
TEST_F(HangarTest, ADefaultNeverJoinsASlotThatHoldsAnotherPart) {
    start();
    open({{"hangar_foot_0", 1}, {"hangar_gun_0", 1}, {"hangar_axe_0", 1}, {"hangar_gun_1", 1}, {"hangar_foot_1", 1}},
         {"hangar_axe_0", "hangar_foot_1", "hangar_gun_1"});
    hangar->onPartRemoved(IntrusivePtr<UICard>(inDeck(controller(), "hangar_gun_1")));
    EXPECT_EQ(deckNames(controller()), (std::vector<std::string>{"hangar_axe_0", "hangar_foot_1", "hangar_gun_0"}))
        << "one part per kind: the fitted foot stays alone";
}

// Gun 0 is left out of the owned cards, so the slot stays empty after gun 1 is removed.
TEST_F(HangarTest, ADefaultThePlayerDoesNotOwnIsNotPutBack) {
    start();
    open({{"hangar_foot_0", 1}, {"hangar_gun_1", 1}}, {"hangar_foot_0", "hangar_gun_1"});
    hangar->onPartRemoved(IntrusivePtr<UICard>(inDeck(controller(), "hangar_gun_1")));
    EXPECT_EQ(deckNames(controller()), (std::vector<std::string>{"hangar_foot_0"}));
}

// The rate is shown times ten, so 10-15 stands for 1.0 to 1.5.
TEST_F(HangarTest, ElectroRateShowsItsRange) {
    start();
    open({{"hangar_foot_1", 1}}, {"hangar_foot_1"});
    EXPECT_EQ(value("electro_rate"), "10-15");
}

TEST_F(HangarTest, PartRowsFollowTheOwnedLevel) {
    start();
    open({{"hangar_gun_1", 2}, {"hangar_arm_1", 1}}, {"hangar_gun_1", "hangar_arm_1"});
    EXPECT_EQ(rows("hangar_gun"), std::vector<std::string>{"4"}) << "level 2's values";
    EXPECT_EQ(rows("hangar_arm"), std::vector<std::string>{"1"}) << "\"addarmor\" shown with the armor icon";
    auto* params = getNodeByPath<NodeParameters>(hangar, "robot/slots/hangar_arm/desc/params");
    // rows() found a single text, so the second child is one it passes over, the icon.
    ASSERT_EQ(params->getChildren().size(), 2u);
    // Raising the owned level and asking for the slot again must clear the "4" shown before, not
    // leave it standing.
    cards().addCard("hangar_gun_1", 3);
    hangar->showSlotInfo("hangar_gun_1");
    EXPECT_EQ(rows("hangar_gun"), std::vector<std::string>{}) << "a level beyond the table shows no rows";
}

// The records are not cleared between the steps, so the fireworks counts add up: 1 after the first
// tap, still 1 after the second, 2 once the foot is dragged.
TEST_F(HangarTest, NewPartsAreMarkedUntilSeen) {
    start();
    open({{"hangar_gun_0", 1}, {"hangar_gun_1", 1}, {"hangar_foot_1", 1}}, {"hangar_gun_0"},
         {"hangar_gun_1", "hangar_foot_1"});
    EXPECT_EQ(starting("new@"), 2);
    UICard* gun = inRows(controller(), "hangar_gun_1");
    UICard* foot = inRows(controller(), "hangar_foot_1");
    cards().observerCardTap.pushevent(gun);
    EXPECT_EQ(starting("fireworks@"), 1);
    cards().observerCardTap.pushevent(gun);
    EXPECT_EQ(starting("fireworks@"), 1) << "once";
    EXPECT_FALSE(NewCardsCollection::shared().newHangarCards.count("hangar_gun_1"));

    cards().observerCardDragBegan.pushevent(foot, foot->getPosition());
    EXPECT_EQ(starting("fireworks@"), 2);
    // This part carries no mark. Its drag is the only one of a gun, so the foot's drag above must
    // not count towards drag_began_gun.
    UICard* plain = inDeck(controller(), "hangar_gun_0");
    cards().observerCardDragBegan.pushevent(plain, plain->getPosition());
    cards().observerCardDragEnded.pushevent(plain, plain->getPosition());
    EXPECT_EQ(count("drag_began_gun@"), 1);
    EXPECT_EQ(count("drag_ended_gun@"), 1);

    restart(apptest::GameRun::kNoon);
    // Both marks were seen, one by tap and one by drag, so an empty set after the restart shows
    // that each removal was saved.
    EXPECT_TRUE(NewCardsCollection::shared().newHangarCards.empty()) << "the seen marks stay gone";
}

TEST_F(HangarTest, ClosingDropsTheMarksAndPopsTheScene) {
    start();
    // Taken before open(), which pushes the hangar on top of it.
    Scene* below = Director::getInstance()->getRunningScene();
    open(stock, stockFitted, {"hangar_gun_0"});
    ASSERT_EQ(Director::getInstance()->getRunningScene(), hangarScene.get());
    hangar->disappearance();
    // The Director changes scenes between frames, so the scene below is running again only after
    // this one.
    frame();
    EXPECT_TRUE(NewCardsCollection::shared().newHangarCards.empty());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), below);
}

} // namespace
