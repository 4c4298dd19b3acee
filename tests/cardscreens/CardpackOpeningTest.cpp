// The card-pack opening: it starts only once both the scene and the pack are known, reveals the
// cards in reverse with the count going down, takes a tap during "start", and finishes once.
#include <gtest/gtest.h>

#include "CardScreensTestUtil.h"
#include "base/EventDispatcher.h"
#include "cardscreens/CardpackOpeningNode.h"
#include "app/GameTypes.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "framework/loader/NodePath.h"
#include "ui/UIText.h"

using namespace cocos2d;
using cardscreens::ScreensTest;
namespace input = platform::input;

namespace {

const char* const kScene = "reward/DailyReward.csb";

class CardpackTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        registerCsbReaders();
        start();
    }
    void TearDown() override {
        pack.reset();
        ScreensTest::TearDown();
    }
    std::string text(const std::string& path) const {
        auto* label = getNodeByPath<ui::Text>(pack.get(), path);
        return label ? label->getString() : "<none>";
    }
    std::string countLeft() const { return text("main/cardpack_open/count_label"); }
    std::string shownLevel() const { return text("main/card/level"); }
    static std::vector<CardEntry> threeCards() {
        return {{"tower_gun", "tower", 1, 1, 1}, {"hero_knight", "hero", 2, 2, 2}, {"part_gun", "hangar", 3, 3, 3}};
    }

    IntrusivePtr<CardpackOpeningNode> pack;
    int finished = 0;
};

TEST_F(CardpackTest, ThePackStartsOnlyWhenSceneAndPackAreBothKnown) {
    // The pack first, the scene after.
    pack = IntrusivePtr<CardpackOpeningNode>(dynamic_cast<CardpackOpeningNode*>(CSLoader::createNode(kScene)));
    ASSERT_TRUE(pack);
    main->addChild(pack.get());
    pack->showPack("green", threeCards(), [this] { ++finished; });
    EXPECT_EQ(countLeft(), "-");
    input::tap(Vec2(10, 10));   // nothing to show yet
    EXPECT_EQ(shownLevel(), "-");
    pack->onCsbLoaded(kScene);
    EXPECT_EQ(countLeft(), "3");
    ASSERT_NE(pack->getTimeline(), nullptr);
    EXPECT_TRUE(pack->getTimeline()->isPlaying());
    EXPECT_EQ(pack->getPackColour(), "green");

    // The scene first (the loader's way), the pack after.
    IntrusivePtr<CardpackOpeningNode> second = loadCardpackOpeningNode(kScene);
    ASSERT_TRUE(second);
    EXPECT_EQ(getNodeByPath<ui::Text>(second.get(), "main/cardpack_open/count_label")->getString(), "-");
    second->showPack("blue", std::vector<CardEntry>{}, [] {});
    EXPECT_EQ(getNodeByPath<ui::Text>(second.get(), "main/cardpack_open/count_label")->getString(), "0");
    // A scene whose root is no pack gives nothing.
    EXPECT_FALSE(loadCardpackOpeningNode("reward/missing.csb"));
}

TEST_F(CardpackTest, TapsRevealTheCardsInReverseAndTheLastTapFinishesOnce) {
    pack = loadCardpackOpeningNode(kScene);
    ASSERT_TRUE(pack);
    main->addChild(pack.get());
    pack->showPack("blue", threeCards(), [this] { ++finished; });
    EXPECT_EQ(countLeft(), "3");
    // A tap during "start" already shows the first card: the last one given.
    input::tap(Vec2(10, 10));
    EXPECT_EQ(shownLevel(), "3");
    EXPECT_EQ(text("main/card/count_label"), "3");
    EXPECT_EQ(countLeft(), "2");
    frame();
    EXPECT_GE(pack->getTimeline()->getCurrentFrame(), 30);   // "enter_card"
    input::tap(Vec2(700, 700));
    EXPECT_EQ(shownLevel(), "2");
    EXPECT_EQ(countLeft(), "1");
    input::tap(Vec2(10, 10));
    EXPECT_EQ(shownLevel(), "1");
    EXPECT_EQ(countLeft(), "0");
    EXPECT_EQ(finished, 0);
    for (int i = 0; i < 3; ++i) input::tap(Vec2(10, 10));
    EXPECT_EQ(finished, 1);
}

TEST_F(CardpackTest, CatalogueCardsGetTheirTypeAndRarityAndCountOne) {
    pack = loadCardpackOpeningNode(kScene);
    main->addChild(pack.get());
    const std::vector<std::pair<const CardData*, int>> given = {{cards().getCard("part_gun"), 4},
                                                                {cards().getCard("tower_gun"), 2}};
    pack->showPack("blue", given, nullptr);
    ASSERT_EQ(pack->getCards().size(), 2u);
    const CardEntry& last = pack->getCards().back();
    EXPECT_EQ(last.name, "tower_gun");
    EXPECT_EQ(last.type, "tower");
    EXPECT_EQ(last.rarity, 1);
    EXPECT_EQ(last.level, 2);
    EXPECT_EQ(last.count, 1);
    EXPECT_EQ(pack->getCards().front().type, "hangar");
    // Without a callback the last tap does nothing.
    for (int i = 0; i < 4; ++i) input::tap(Vec2(10, 10));
    EXPECT_TRUE(pack->getCards().empty());
}

} // namespace
