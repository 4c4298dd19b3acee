// The robot: assembly from the fitted hangar cards and the stock parts, the fitted cards' level
// values, its health standing for the player's, its death, and the skill cycle (reach tables,
// reset while preparing, the activation's duration, placed units and rockets).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "profile/ScoreCounter.h"
#include "base/Director.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitRocket.h"
#include "cards/CardsController.h"
#include "framework/services/Config.h"
#include "BoardTestUtil.h"

using namespace cocos2d;
using namespace battletest;

namespace {

class RobotTest : public ::testing::Test {
protected:
    // The registry, the records and the settings are shared by the whole process, so each test
    // sets them anew. An isometric value of 1 makes vertical distances count in full.
    void SetUp() override {
        registerBattleTypes();
        records().clear();
        Config::shared().set("isometricValue", "1");
        board = makeIntrusive<GameBoard>();
        board->setView(&view);
        view.setBoard(board.get());
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene.get());
        // runWithScene only hands the scene over; a step of no length makes it the running one
        // without moving time on.
        harness.step(0);
    }
    void TearDown() override {
        board->clear();
        for (const auto& made : loose) made->releaseSelf();
        // The macros live in static storage and would otherwise carry over into the next test.
        xmlLoader::macroses().clear();
    }

    // The player owns the cards (at the level) and has the named ones fitted.
    static void fit(const std::vector<std::pair<std::string, int>>& owned, const std::vector<std::string>& fitted) {
        CardsController& cards = CardsController::shared();
        for (const auto& card : owned) cards.addCard(card.first, card.second);
        cards.setDeckCards(fitted, kCardHangar);
    }
    // A robot on the board (in the running scene, so its actions run).
    IntrusivePtr<UnitRobot> robotOnBoard(const Vec2& at = Vec2()) {
        // The pointer from loadUnit lives to the end of this declaration, so the new pointer takes
        // its own reference before the first one is dropped. A unit of another class becomes null
        // through the cast.
        IntrusivePtr<UnitRobot> robot(dynamic_cast<UnitRobot*>(loadUnit("robot").get()));
        EXPECT_TRUE(robot);
        robot->setPosition(at);
        robot->setBoard(board.get());
        board->addUnit(robot.get());
        scene->addChild(robot.get());
        return robot;
    }
    // A robot on a level whose "userobotashealth" is the text, the player's health at 20.
    IntrusivePtr<UnitRobot> robotOnLevel(const char* useRobotAsHealth) {
        pugi::xml_document doc;
        doc.append_child("level").append_attribute("userobotashealth") = useRobotAsHealth;
        board->loadLevelParams(doc.first_child());
        ScoreCounter::shared().setScore(kScoreHealth, 20, false);
        return robotOnBoard();
    }
    // A robot without a board, let go of at the end.
    IntrusivePtr<UnitRobot> looseRobot() {
        IntrusivePtr<UnitRobot> robot(dynamic_cast<UnitRobot*>(loadUnit("robot").get()));
        EXPECT_TRUE(robot);
        if (robot) loose.push_back(robot);
        return robot;
    }
    static int count(const std::string& record) {
        return static_cast<int>(std::count(records().begin(), records().end(), record));
    }
    static int health() { return ScoreCounter::shared().getScore(kScoreHealth); }

    // Members are destroyed in reverse order, so the harness, declared first, outlives the scene,
    // the board and the robots. The view likewise outlives the board, which holds only its
    // address.
    platform::test::Harness harness{fixtureOptions("tests/fixtures/battle/robot")};
    RecordingBattleView view;
    IntrusivePtr<GameBoard> board;
    IntrusivePtr<Scene> scene;
    std::vector<IntrusivePtr<UnitRobot>> loose;
};

TEST_F(RobotTest, TheFileGivesPartsSkillsAndTheSkillStates) {
    auto robot = looseRobot();
    const auto& parts = robot->getParts();
    ASSERT_EQ(parts.size(), 4u);
    // The parts are keyed by the card's name, while the slot is a separate value: both feet share
    // the slot "foot", which is how a fitted one can displace the stock one.
    EXPECT_TRUE(parts.at("hangar_foot_0").stock);
    EXPECT_TRUE(parts.at("hangar_gun_0").stock) << "any value of \"stock\"";
    EXPECT_FALSE(parts.at("hangar_foot_1").stock);
    EXPECT_EQ(parts.at("hangar_foot_1").slot, "foot");
    EXPECT_EQ(parts.at("hangar_gun_0").images.size(), 2u);
    EXPECT_EQ(parts.at("hangar_gun_1").zorders, std::vector<int>{0});
    // The seven are mine, sector, narrow, behind, rocket, broken and bare, each used by a test
    // below. "unknown" is deliberately not among them.
    EXPECT_EQ(robot->getRobotSkills().size(), 7u);
    EXPECT_TRUE(robot->getSkills().empty()) << "its skills are not unit skills";
    // The transitions in the unit's file refer to events and states by name; these checks tie the
    // names to the numbers the code uses.
    EXPECT_EQ(robot->getEvent("prepare_skill")->id, 200);
    EXPECT_EQ(robot->getEvent("reset_skill")->id, 202);
    EXPECT_EQ(robot->getState("activation_skill")->getId(), 201);
    EXPECT_EQ(robot->getEvent("live")->id, 100);
}

TEST_F(RobotTest, AssemblyTakesFittedPartsAndStockPartsOfEmptySlots) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, int>> owned;
        std::vector<std::string> fitted;
        std::vector<std::string> drawn;
    };
    // A slot without a fitted card falls back to its stock part. The third row fits the stock foot
    // itself, which must then be drawn once and not twice.
    const Row rows[] = {
        {"nothing fitted", {}, {}, {"foot_0", "gun_0"}},
        {"a second foot", {{"hangar_foot_1", 1}}, {"hangar_foot_1"}, {"foot_1", "gun_0"}},
        {"the stock foot fitted", {{"hangar_foot_0", 1}}, {"hangar_foot_0"}, {"foot_0", "gun_0"}},
        {"both fitted", {{"hangar_foot_1", 1}, {"hangar_gun_1", 1}}, {"hangar_foot_1", "hangar_gun_1"}, {"foot_1", "gun_1"}},
    };
    for (const Row& row : rows) {
        fit(row.owned, row.fitted);
        // Cleared for each row so that the count of "on_builded" belongs to this row's robot
        // alone.
        records().clear();
        auto robot = looseRobot();
        robot->buildParts();
        std::vector<std::string> drawn;
        for (Node* child : robot->getChildren()) drawn.push_back(child->getName());
        // Sorted so that the comparison does not depend on the order in which the parts were added
        // as children.
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, row.drawn) << row.name;
        EXPECT_EQ(count("on_builded@robot"), 1) << row.name;
        // Only the fitting is undone; the cards stay owned. The later rows therefore also show
        // that owning a card is not enough to have its part drawn.
        CardsController::shared().setDeckCards(std::vector<std::string>{}, kCardHangar);
    }
    fit({{"hangar_foot_1", 1}}, {"hangar_foot_1"});
    auto robot = looseRobot();
    robot->buildParts();
    EXPECT_EQ(robot->getChildByName("foot_1")->getLocalZOrder(), 2);
    EXPECT_EQ(robot->getChildByName("gun_0")->getLocalZOrder(), 3);
}

TEST_F(RobotTest, FittedCardsAddTheirLevelsValues) {
    // The foot is at level 2 and the gun at level 1, so values of different levels are in play at
    // once. hangar_gun_0 is owned but not fitted.
    fit({{"hangar_foot_1", 2}, {"hangar_gun_1", 1}, {"hangar_gun_0", 1}}, {"hangar_foot_1", "hangar_gun_1"});
    platform::Log::clear();
    auto robot = looseRobot();
    robot->applyPartsParams();
    EXPECT_FLOAT_EQ(robot->getRadius(), 120) << "addradius 20";
    EXPECT_FLOAT_EQ(robot->getReadyFireDelay(), 0.5f) << "mulfiredelay 2 halves the delay";
    EXPECT_FLOAT_EQ(robot->getArmor(), 0) << "level 1's values are not level 2's";
    EXPECT_FLOAT_EQ(robot->getDamageParams().damageL, 15);
    // An unknown parameter is reported in the log once and does not keep the other values from
    // being applied.
    EXPECT_EQ(logLinesWith("param: addshiny"), 1);
    // applyPartsParams adds to the present values and does not start again from the file's: 100
    // becomes 120, then 140. It must run once per robot.
    robot->applyPartsParams();
    EXPECT_FLOAT_EQ(robot->getRadius(), 140) << "applied twice, added twice";
}

TEST_F(RobotTest, ItsHealthStandsForThePlayersAndItsDeathEndsIt) {
    auto robot = robotOnLevel("yes");
    EXPECT_EQ(board->getRobot(), robot.get());
    EXPECT_TRUE(robot->getUseAsHealth());
    EXPECT_EQ(robot->getStartHealths(), 20);
    // One of the player's 20 points stands for 50 of the robot's health, rounded up: 951 / 50 is
    // 19.02 and gives 20, 950 gives exactly 19. Rounding up keeps a robot with 1 health left from
    // reading as a lost level.
    const std::pair<float, int> rows[] = {{999, 20}, {951, 20}, {950, 19}, {1, 1}, {0, 0}};
    for (const auto& row : rows) {
        robot->setHealth(row.first);
        EXPECT_EQ(health(), row.second) << row.first;
    }
}

TEST_F(RobotTest, WithoutTheLevelsSwitchOnlyItsDeathTouchesThePlayersHealth) {
    auto robot = robotOnLevel("no");
    EXPECT_FALSE(robot->getUseAsHealth());
    robot->setHealth(10);
    EXPECT_EQ(health(), 20);

    robot->pushAndProcess(MachineUnit::kEventDie);
    ASSERT_EQ(robot->getCurrentStateId(), MachineUnit::kStateDeath);
    // A second of updates lets the death state run its course. The player's health falls to 0 at
    // the end of it, although setHealth(10) before had no effect on it.
    for (int i = 0; i < 10; ++i) robot->update(0.1f);
    EXPECT_EQ(count("die_finish@robot"), 1);
    EXPECT_EQ(health(), 0);
    EXPECT_FALSE(view.contains("add_card robot -1")) << "no card back, no resurrection";
    EXPECT_TRUE(board->checkLevelFinished()) << "the level is lost";
}

TEST_F(RobotTest, CircleReach) {
    // At 0.5 a vertical distance counts half. The radius of "mine" is 200, so 150 to the right is
    // in reach, 300 upwards counts 150 and is too, and 250 to the right is not.
    Config::shared().set("isometricValue", "0.5");
    auto robot = robotOnBoard(Vec2(100, 100));
    robot->prepareSkill("mine");
    EXPECT_TRUE(robot->checkSkillTarget(Vec2(250, 100)));
    EXPECT_TRUE(robot->checkSkillTarget(Vec2(100, 400))) << "300 above counts 150";
    EXPECT_FALSE(robot->checkSkillTarget(Vec2(350, 100)));
}

TEST_F(RobotTest, SectorReachHasNoWrapAround) {
    auto robot = robotOnBoard(Vec2(100, 100));
    struct Row {
        const char* skill;
        Vec2 offset;
        bool reached;
    };
    // Angles grow downwards from the right, so an offset with negative y has a positive angle. The
    // length counts too: (200, -200) is about 283 away and in reach, (250, -250) is about 354 and
    // out.
    const Row rows[] = {
        {"sector", {200, -200}, true},    // 45 degrees
        {"sector", {200, 200}, false},    // -45 read as 315, though as near the centre line
        {"sector", {280, 0}, true},       // 0
        {"sector", {250, -250}, false},   // beyond the radius
        {"narrow", {0, -100}, true},      // 90
        {"narrow", {-50, -100}, true},    // about 117
        {"narrow", {100, -100}, false},   // 45
        {"narrow", {-100, -100}, false},  // 135
        {"behind", {-200, 0}, true},      // 180; the centre -1e30 is raised by whole turns
    };
    for (const Row& row : rows) {
        robot->prepareSkill(row.skill);
        EXPECT_EQ(robot->checkSkillTarget(Vec2(100, 100) + row.offset), row.reached) << row.skill << " " << row.offset.x
                                                                                     << "," << row.offset.y;
        // checkSkillTarget judges the skill being prepared, so each row drops its own before the
        // next one is prepared.
        robot->resetSkill();
    }
}

// Adds a robot whose three skill signals are written into one list, so the tests can check both
// what was told and in which order.
class SkillCycleTest : public RobotTest {
protected:
    void SetUp() override {
        RobotTest::SetUp();
        robot = robotOnBoard(Vec2(100, 100));
        // The radius is cut to a whole number, so the text reads "200" without decimals.
        robot->skillPrepared.add(1, [this](const std::string& name, float r) { told.push_back("prepared " + name + " " + toStr<int>(static_cast<int>(r))); });
        robot->skillActivated.add(1, [this](const std::string& name) { told.push_back("activated " + name); });
        robot->skillReset.add(1, [this](const std::string& name) { told.push_back("reset " + name); });
    }
    IntrusivePtr<UnitRobot> robot;
    std::vector<std::string> told;
};

TEST_F(SkillCycleTest, ResetWhilePreparingTellsTheSkillsName) {
    robot->prepareSkill("mine");
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStatePreparingSkill);
    EXPECT_EQ(count("prepare@robot"), 1);
    // Each step raises a general event and one with the skill's name, so a unit file can react to
    // all skills or to one.
    EXPECT_EQ(count("prepare_mine@robot"), 1);
    robot->resetSkill();
    // The listener still gets "mine" although the name is empty afterwards: the signal has to use
    // the name before it is cleared.
    EXPECT_EQ(told, (std::vector<std::string>{"prepared mine 200", "reset mine"}));
    EXPECT_EQ(robot->getSkillName(), "");
    EXPECT_EQ(robot->getCurrentStateId(), MachineUnit::kStateStop);
}

TEST_F(SkillCycleTest, AFiredSkillPlacesItsUnitAndHoldsTheRobotForTheAnimation) {
    robot->prepareSkill("mine");
    const size_t before = board->getUnits().size();
    // The point is 100 from the robot, inside the radius of 200, so the skill fires and its unit
    // is placed exactly there.
    robot->activateSkill(Vec2(200, 100));
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStateActivationSkill);
    EXPECT_EQ(told, (std::vector<std::string>{"prepared mine 200", "activated mine"}));
    EXPECT_EQ(count("activated@robot"), 1);
    EXPECT_EQ(count("activated_mine@robot"), 1);
    ASSERT_EQ(board->getUnits().size(), before + 1);
    Unit* mine = board->getUnits().back().get();
    EXPECT_EQ(mine->getName(), "mine");
    EXPECT_EQ(mine->getPosition(), Vec2(200, 100));
    EXPECT_EQ(mine->getBoard(), board.get());
    // The depth is the unit's extra z-order, 3, minus its y of 100, so units lower on the screen
    // are drawn in front.
    EXPECT_EQ(mine->getLocalZOrder(), 3 - 100);

    // The steps drive the actions and process() handles the queue; the robot's own update is not
    // called. The activation still holds at 1.4 s, and by 1.7 s its end is queued but takes effect
    // only with the next process().
    for (int i = 0; i < 14; ++i) {
        harness.step(0.1f);
        robot->process();
    }
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStateActivationSkill) << "1.4 s";
    for (int i = 0; i < 3; ++i) harness.step(0.1f);
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStateActivationSkill) << "queued, not yet processed";
    robot->process();
    EXPECT_EQ(robot->getCurrentStateId(), MachineUnit::kStateStop);
    EXPECT_EQ(told.size(), 2u) << "leaving the activation tells no reset";
}

TEST_F(SkillCycleTest, APointOutOfReachDropsTheSkill) {
    robot->prepareSkill("mine");
    const size_t before = board->getUnits().size();
    // The point is 900 away against a radius of 200. The skill is dropped at once, without waiting
    // for process(), yet the refused point is still kept as the skill's target.
    robot->activateSkill(Vec2(1000, 100));
    EXPECT_EQ(robot->getCurrentStateId(), MachineUnit::kStateStop);
    EXPECT_EQ(told, (std::vector<std::string>{"prepared mine 200", "reset mine"}));
    EXPECT_EQ(board->getUnits().size(), before);
    EXPECT_EQ(robot->getSkillTarget(), Vec2(1000, 100));
}

TEST_F(SkillCycleTest, ARocketSkillLaunchesFromTheRobotsOffset) {
    robot->prepareSkill("rocket");
    robot->activateSkill(Vec2(400, 100));
    auto* rocket = dynamic_cast<UnitRocket*>(board->getUnits().back().get());
    ASSERT_NE(rocket, nullptr);
    // The robot stands at (100, 100) and the launch offset is (10, 20). The last position is set
    // to the same point, so the rocket does not start with a movement it never made.
    EXPECT_EQ(rocket->getPosition(), Vec2(110, 120));
    EXPECT_EQ(rocket->getLastPosition(), Vec2(110, 120));
    EXPECT_EQ(rocket->getTargetPoint(), Vec2(400, 100));
    EXPECT_EQ(rocket->getDirection(), Vec2(0, 1));
}

TEST_F(SkillCycleTest, ASkillThatMakesNoUnitIsReset) {
    robot->prepareSkill("broken");
    const size_t before = board->getUnits().size();
    // The point lies within the radius of 1000, so the failure comes from making the unit. By then
    // the robot has entered the activation state, which is why it leaves only at the next
    // processing, unlike after a point out of reach.
    robot->activateSkill(Vec2(200, 100));
    EXPECT_EQ(told, (std::vector<std::string>{"prepared broken 1000", "reset broken"}));
    EXPECT_EQ(board->getUnits().size(), before);
    EXPECT_EQ(robot->getCurrentStateId(), UnitRobot::kStateActivationSkill) << "until the next processing";
    robot->process();
    EXPECT_EQ(robot->getCurrentStateId(), MachineUnit::kStateStop);
}

TEST_F(SkillCycleTest, MissingSkillsAndKeysAreNeverReadAsValues) {
    platform::Log::clear();
    // A missing radius is told as 0, but it is not treated as a circle of size 0: that would still
    // include the robot's own place, at distance 0.
    robot->prepareSkill("bare");
    EXPECT_EQ(told.back(), "prepared bare 0");
    EXPECT_FALSE(robot->checkSkillTarget(Vec2(100, 100))) << "no radius: not even its own place";
    robot->activateSkill(Vec2(100, 100));
    EXPECT_EQ(told.back(), "reset bare");
    robot->prepareSkill("unknown");
    EXPECT_FALSE(robot->checkSkillTarget(Vec2(100, 100)));
    // At least one, because the message may be repeated each time the missing key is read.
    EXPECT_GE(logLinesWith("robot [robot]: skill [bare] has no \"radius\""), 1);
    EXPECT_GE(logLinesWith("robot [robot]: no skill [unknown]"), 1);
}

} // namespace
