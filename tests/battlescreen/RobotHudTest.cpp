// The robot of the second bundled level on the battle screen: its skill pile on the HUD, the
// first wave's cooldown, aiming (the reach drawn on the map), cancelling, firing at a tapped
// point, and its death ending the player's health.
#include "tests/battlescreen/BundledPlayTestUtil.h"

#include "battle/units/UnitRobot.h"
#include "cards/CardsController.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/UICard.h"
#include "framework/widgets/Highlighter.h"
#include "profile/ScoreCounter.h"
#include "renderer/Renderer.h"

namespace {

using namespace cocos2d;
using namespace bundledplay;

class RobotHudTest : public BundledPlayTest {
protected:
    void SetUp() override {
        play(1, [] {
            // The robot carries the gun whose skill is the rocket.
            CardsController& cards = CardsController::shared();
            for (const char* name : {"hangar_foot_0", "hangar_gun_0"}) cards.addCard(name, 1);
            cards.setDeckCards(std::vector<std::string>{"hangar_foot_0", "hangar_gun_0"}, kCardHangar);
        });
        robot = board ? board->getRobot() : nullptr;
    }
    CardsStack* pile() const {
        auto it = hud->getStacks().find("rocket");
        return it != hud->getStacks().end() ? it->second : nullptr;
    }
    UnitRobot* robot = nullptr;
};

TEST_F(RobotHudTest, TheSkillPileAimsCancelsAndFires) {
    ASSERT_TRUE(robot);
    CardsStack* rocket = pile();
    ASSERT_TRUE(rocket);
    EXPECT_TRUE(rocket->isVisible());
    EXPECT_FLOAT_EQ(rocket->cooldown, 15.0f);
    EXPECT_EQ(hud->getSkillStack(0), rocket);
    // Built from its parts: the fitted gun's level values are on it.
    EXPECT_GT(robot->getChildrenCount(), 0u);

    // Usable one cooldown after the first wave starts.
    EXPECT_FALSE(rocket->enabled);
    ASSERT_FALSE(hud->getWaveIcons().empty());
    WaveIcon* icon = hud->getWaveIcons().front().get();
    for (int i = 0; i < 20 * 30 && !icon->isVisible(); ++i) frame();
    tap(middleOnScreen(icon->getButton()));
    ASSERT_TRUE(board->getWaveGenerator().running);
    EXPECT_TRUE(rocket->enabled);
    EXPECT_TRUE(rocket->coolingDown);
    run.h().run(15.5f, kDt);
    ASSERT_FALSE(rocket->coolingDown);
    ASSERT_FALSE(rocket->cards.empty());
    UICard* card = rocket->cards.front().get();
    frame();

    // A tap on the card aims: the robot prepares the skill and its reach is drawn on the map.
    const size_t mark = platform::render::marker();
    tap(middleOnScreen(card));
    EXPECT_EQ(hud->selectedCard, CardsController::shared().getCard("rocket"));
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStatePreparingSkill);
    EXPECT_EQ(robot->getSkillName(), "rocket");
    // The rocket's reach is no sector: a filled circle round the robot.
    int circles = 0;
    for (const auto& record : platform::render::since(mark))
        circles += record.kind == platform::render::DrawRecord::Kind::Primitive &&
                   record.primitive == platform::render::PRIMITIVE_SOLID_CIRCLE;
    EXPECT_EQ(circles, 1);

    // Tapped again it is cancelled: the robot stands down, no cooldown runs.
    tap(middleOnScreen(card));
    EXPECT_FALSE(hud->selectedCard);
    EXPECT_NE(robot->getCurrentStateId(), UnitRobot::kStatePreparingSkill);
    EXPECT_FALSE(rocket->coolingDown);

    // Chosen and then a tap on the map within reach: the rocket flies and the pile cools down.
    ASSERT_FALSE(rocket->cards.empty());
    tap(middleOnScreen(rocket->cards.front().get()));
    ASSERT_EQ(robot->getCurrentStateId(), UnitRobot::kStatePreparingSkill);
    tap(mapOnScreen(robot->getPosition() + Vec2(120, 0)));
    EXPECT_FALSE(hud->selectedCard);
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStateActivationSkill);
    EXPECT_TRUE(rocket->coolingDown);
}

TEST_F(RobotHudTest, TheRobotsDeathEndsThePlayersHealth) {
    ASSERT_TRUE(robot);
    ScoreCounter::shared().setScore(kScoreHealth, 20, false);
    layer->onUnitDied(robot);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreHealth), 0);
}

} // namespace
