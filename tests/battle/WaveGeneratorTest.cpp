// The wave generator against a board that records what it is told: reading the waves element,
// the timetable, survival growth and the creep counts.
#include <gtest/gtest.h>

#include "base/ReadLimits.h"
#include "framework/services/DebugIDs.h"
#include "tests/battle/BoardTestUtil.h"

using namespace battletest;

namespace {

// Announcing and starting are only written down, without the base class, so the generator is seen
// without the board's own reaction. The two finish hooks do call the base first, because the tests
// also read wavesDone and isAllWavesDone(), which it keeps.
class WaveBoard : public GameBoard {
public:
    void announceWave(const WaveGenerator::Wave& wave, float delay) override {
        lines.push_back("announce " + toStr(wave.index) + " " + toStr(delay));
        // Stops the generator from inside its own callback, the way a board makes a wave wait.
        if (hold) getWaveGenerator().running = false;
    }
    void startWave(const WaveGenerator::Wave& wave) override {
        // The index counts from 0 and the wave number from 1, so the first wave writes "start 0
        // n1".
        lines.push_back("start " + toStr(wave.index) + " n" + toStr(getWaveGenerator().getWaveNumber()));
    }
    void onWaveFinished() override {
        GameBoard::onWaveFinished();
        lines.push_back("finished");
    }
    void onAllWavesFinished() override {
        GameBoard::onAllWavesFinished();
        lines.push_back("all finished");
    }
    void creepHook(Unit* creep) override { lines.push_back("creep " + creep->getName()); }

    bool hold = false;
    std::vector<std::string> lines;
};

class WaveGeneratorTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        waves = makeBoard<WaveBoard>();
        TripleRoute route;
        route.type = 1;
        route.main = {Vec2(0, 0), Vec2(1000, 0)};
        route.left = {Vec2(0, 10), Vec2(1000, 10)};
        route.right = {Vec2(0, -10), Vec2(1000, -10)};
        // The same route twice makes route indexes 0 and 1 both valid. The three lanes differ by
        // 10 in y.
        waves->setRoutes({route, route});
    }
    void TearDown() override {
        // The units go while the services they use are still up, before the base fixture takes
        // those down.
        waves->clear();
        BoardTest::TearDown();
    }

    // Parses into a member, so the document outlives the call. A second load in the same test
    // replaces the text of the first.
    WaveGenerator& load(const char* text, bool infinity = false) {
        doc.load_string(text);
        WaveGenerator& generator = waves->getWaveGenerator();
        generator.load(doc.document_element(), infinity);
        return generator;
    }

    pugi::xml_document doc;
    IntrusivePtr<WaveBoard> waves;
};

TEST_F(WaveGeneratorTest, CountCopiesComeBeforeTheChildrenAndZeroTakesTheDefaults) {
    WaveGenerator& generator = load(R"(<waves>
        <wave defaultname="runner" count="3" defaulthealthrate="2" defaultscore="7.9" defaultdelay="1.5"
              defaultroutesubtype="left" defaultrouteindex="1">
          <creep name="post" healthrate="0" score="0" delay="0" routeindex="0" routesubtype="random"/>
          <creep score="4" routesubtype="right"/>
        </wave>
        <wave count="0"><creep name="runner"/></wave>
      </waves>)");
    const auto& list = generator.getWaves();
    ASSERT_EQ(list.size(), 2u);
    const WaveGenerator::Wave& first = list[0];
    ASSERT_EQ(first.size(), 5u);
    // The three copies from count come first, then the listed creeps in order. The last one has no
    // name and takes "runner".
    EXPECT_EQ(first.names, (std::deque<std::string>{"runner", "runner", "runner", "post", "runner"}));
    // The default 7.9 is cut to 7, not rounded. The fourth creep asks for score 0, which counts as
    // not given and takes the default; the fifth keeps its own 4.
    EXPECT_EQ(first.scores, (std::deque<int>{7, 7, 7, 7, 4}));
    // Left is 1 and right is 2. "random" on a creep does not override the wave's default lane, so
    // the fourth creep goes left too.
    EXPECT_EQ(first.lanes, (std::deque<int>{1, 1, 1, 1, 2}));
    // Zero counts as not given here as well: a creep cannot choose route 0 when the wave's default
    // is another one.
    EXPECT_EQ(first.routeIndexes, (std::deque<int>{1, 1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(first.healthRates[3], 2);
    EXPECT_FLOAT_EQ(first.delays[3], 1.5f);
    EXPECT_EQ(first.routeType, 1);
    EXPECT_EQ(first.index, 0);
    EXPECT_FLOAT_EQ(first.delayOneWave, 0);
    EXPECT_EQ(list[1].size(), 1u);
    EXPECT_EQ(list[1].index, 1);
    // Three copies and one listed runner in the first wave and one in the second make 5. A count
    // of 0 adds no copies but keeps the listed creep.
    EXPECT_EQ(generator.countCreeps(), (std::map<std::string, int>{{"post", 1}, {"runner", 5}}));
}

TEST_F(WaveGeneratorTest, AHugeCountIsCutInsteadOfFillingMemory) {
    WaveGenerator& generator = load(R"(<waves><wave count="2147483647" defaultname="runner"/></waves>)");
    // The limit applies to the number from the xml before the lists are filled; filling first and
    // cutting later would already have used the memory.
    EXPECT_EQ(generator.getWaves().front().size(), 10000u);
    EXPECT_TRUE(loadertest::logged("count 2147483647 is more than 10000"));
}

TEST_F(WaveGeneratorTest, WavesAndTheLevelsCreepsAreCutToTheirBounds) {
    const auto repeated = [](const char* wave, int times) {
        std::string text = "<waves>";
        for (int i = 0; i < times; ++i) text += wave;
        return text + "</waves>";
    };
    // Two thousand full waves once took gigabytes.
    WaveGenerator& many = load(repeated(R"(<wave count="5" defaultname="runner"/>)", 2000).c_str());
    // Waves past the limit are dropped from the end, so the level keeps its beginning.
    EXPECT_EQ(many.getWaves().size(), static_cast<size_t>(limits::kWaves));
    EXPECT_TRUE(loadertest::logged("waves 2000 is more than 1000, the rest dropped"));

    // The earlier waves are released first, so that the sums below count the new text alone.
    many.release();
    WaveGenerator& full = load(repeated(R"(<wave count="10000" defaultname="runner"/>)", 25).c_str());
    size_t creeps = 0;
    for (const auto& wave : full.getWaves()) creeps += wave.size();
    // The text asks for 25 * 10000 = 250000 creeps, each wave within its own limit. A second limit
    // covers the whole level, and waves past it are left out entirely, not kept as empty ones.
    EXPECT_EQ(creeps, static_cast<size_t>(limits::kLevelCreeps));
    EXPECT_EQ(full.getWaves().size(), static_cast<size_t>(limits::kLevelCreeps / 10000));

    // A wave's listed creeps count with its default copies.
    full.release();
    WaveGenerator& listed = load(R"(<waves><wave count="9999" defaultname="runner"><a/><b/><c/></wave></waves>)");
    // 9999 copies and 3 listed creeps make 10002. Since the copies come first, the cut takes the
    // last two listed creeps.
    EXPECT_EQ(listed.getWaves().front().size(), 10000u);
    EXPECT_TRUE(loadertest::logged("wave 0 count 10002 is more than 10000, cut"));
}

TEST_F(WaveGeneratorTest, ScoresPastIntsRangeAreItsEnd) {
    WaveGenerator& generator = load(R"(<waves><wave count="1" defaultname="runner" defaultscore="1e10"/>
        <wave count="1" defaultname="runner" defaultscore="-1e10"/><wave count="1" defaultname="runner" defaultscore="nan"/></waves>)");
    ASSERT_EQ(generator.getWaves().size(), 3u);
    // Converting a float beyond int's range is undefined, so the value is limited first: 1e10
    // becomes the largest int, -1e10 the smallest, and NaN becomes 0.
    EXPECT_EQ(generator.getWaves()[0].scores.front(), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal, so its negation
    // would have a wider type.
    EXPECT_EQ(generator.getWaves()[1].scores.front(), -2147483647 - 1);
    EXPECT_EQ(generator.getWaves()[2].scores.front(), 0);
}

TEST_F(WaveGeneratorTest, WaveAttributesAndRates) {
    UserData::shared().setValue("difficult_rate", "2");
    WaveGenerator& generator = load(R"(<waves defaultdelayonewave="6" rate="1.5" rateinc="0.25" infinitymodewavestrech="3">
        <wave routetype="sky" delayonewave="0"/><wave routetype="any" delayonewave="2"/><wave routetype="road"/>
      </waves>)");
    // The level's rate is multiplied by the player's difficulty: 1.5 * 2 = 3.
    EXPECT_FLOAT_EQ(generator.getRate(), 3);
    // The xml gives the growth and the generator keeps the factor: 1 + 0.25 = 1.25. A level
    // without the attribute gets 1, which is no growth.
    EXPECT_FLOAT_EQ(generator.getRateInc(), 1.25f);
    EXPECT_FLOAT_EQ(generator.getInfinityModeWaveStrech(), 3);
    const auto& list = generator.getWaves();
    EXPECT_EQ(list[0].routeType, 2);
    // A wave delay of 0 takes the default from the waves element, so a wave cannot ask for no
    // delay while a default is set.
    EXPECT_FLOAT_EQ(list[0].delayOneWave, 6);
    // "any" is 7, which includes the bits of both road, 1, and sky, 2.
    EXPECT_EQ(list[1].routeType, 7);
    EXPECT_FLOAT_EQ(list[1].delayOneWave, 2);
    EXPECT_EQ(list[2].routeType, 1);

    WaveGenerator& plain = load("<waves/>");
    EXPECT_FLOAT_EQ(plain.getRateInc(), 1.0f);
    EXPECT_FLOAT_EQ(plain.getInfinityModeWaveStrech(), 3);
}

// One wave for developers only, one without the attribute and one with "no": the last two must be
// treated alike.
const char* const kDevWaves = R"(<waves><wave dev="yes" count="1" defaultname="post"/>
    <wave count="1" defaultname="runner"/><wave dev="no" count="1" defaultname="runner"/></waves>)";

TEST_F(WaveGeneratorTest, DeveloperWavesAreSkippedWithoutShiftingTheIndexes) {
    WaveGenerator& generator = load(kDevWaves);
    ASSERT_EQ(generator.getWaves().size(), 2u);
    // Indexes are given to the waves that are kept, so players see 0 and 1 with no gap where the
    // skipped wave stood.
    EXPECT_EQ(generator.getWaves()[0].index, 0);
    EXPECT_EQ(generator.getWaves()[1].index, 1);
    EXPECT_EQ(generator.countCreeps().count("post"), 0u);
}

TEST_F(WaveGeneratorTest, DevelopersGetTheDeveloperWaves) {
    // The configured id and the list of developer ids must agree; either one alone does not make
    // this a developer's run.
    Config::shared().set("developerId", "me");
    DebugIDs::shared().ids.insert("me");
    ASSERT_TRUE(DebugIDs::shared().isDebug());
    EXPECT_EQ(load(kDevWaves).getWaves().size(), 3u);
}

TEST_F(WaveGeneratorTest, TimetableAnnouncesStartsSpawnsOnePerStepAndFinishes) {
    WaveGenerator& generator = load(R"(<waves defaultdelayonewave="4">
        <wave count="2" defaultname="runner" defaultdelay="1" defaulthealthrate="1" defaultscore="9"/>
        <wave><creep name="runner" delay="0.5" healthrate="3"/></wave>
      </waves>)");
    int told = 0;
    generator.waveObserver.add(1, [&told](int, int) { ++told; });
    // Starting tells the observers once, before any wave is announced, so a counter on screen can
    // show its first value.
    generator.start();
    EXPECT_EQ(told, 1);
    generator.update(0.1f);
    // Each update does one step of the timetable: announce, start, spawn or finish. The first wave
    // is announced with delay 0 although the default is 4, since the player should not wait for
    // it.
    EXPECT_EQ(waves->lines, (std::vector<std::string>{"announce 0 " + toStr(0.0f)}));
    generator.update(0.1f);
    EXPECT_EQ(waves->lines.back(), "start 0 n1");
    EXPECT_EQ(generator.getWaveNumber(), 1);
    // A huge step still spawns only one creep, and the overshoot is dropped.
    generator.update(100);
    EXPECT_EQ(waves->lines.back(), "creep runner");
    ASSERT_EQ(waves->getUnits().size(), 1u);
    // The creep's score from the wave becomes what the unit pays, here the default of 9.
    EXPECT_EQ(waves->getUnits()[0]->getCost(), 9);
    generator.update(0.5f);
    // Half of the 1 second delay has passed. If the rest of the huge step had been carried over,
    // the second creep would already be here.
    EXPECT_EQ(waves->getUnits().size(), 1u);
    generator.update(0.5f);
    EXPECT_EQ(waves->getUnits().size(), 2u);
    generator.update(0.1f);
    // The end of a wave takes an update of its own after the last creep has spawned. It does not
    // wait for the creeps to die.
    EXPECT_EQ(waves->lines.back(), "finished");
    EXPECT_EQ(waves->getResult().wavesDone, 1);
    generator.update(0.1f);
    // The delay is handed to the board, and the generator itself does not wait for it: the wave
    // starts in the next update unless the board stops the generator.
    EXPECT_EQ(waves->lines.back(), "announce 1 " + toStr(4.0f));
    generator.update(0.1f);
    generator.update(0.5f);
    EXPECT_FLOAT_EQ(waves->getUnits().back()->getHealthRate(), 3);
    generator.update(0.1f);
    EXPECT_EQ(waves->lines.back(), "all finished");
    EXPECT_EQ(generator.getWaveNumber(), 2);
    EXPECT_TRUE(waves->isAllWavesDone());
    // 1 + two announcements + two starts.
    EXPECT_EQ(told, 5);
    // Only creeps still to come are counted. Each one leaves its wave when it spawns, so nothing
    // is left at the end.
    EXPECT_TRUE(generator.countCreeps().empty());
}

TEST_F(WaveGeneratorTest, AHeldWaveWaitsUntilResumed) {
    WaveGenerator& generator = load(R"(<waves><wave count="1" defaultname="runner"/></waves>)");
    waves->hold = true;
    generator.start();
    generator.update(0.1f);
    generator.update(0.1f);
    generator.update(0.1f);
    // Two more updates change nothing while the generator is stopped. The wave is neither started
    // nor announced again.
    EXPECT_EQ(waves->lines, (std::vector<std::string>{"announce 0 " + toStr(0.0f)}));
    generator.running = true;
    generator.update(0.1f);
    // It goes on from where it stopped, with the start of the wave already announced.
    EXPECT_EQ(waves->lines.back(), "start 0 n1");
}

TEST_F(WaveGeneratorTest, SurvivalRepeatsWithNewIndexesAndGrowingRate) {
    WaveGenerator& generator = load(R"(<waves rateinc="1">
        <wave count="1" defaultname="runner" defaulthealthrate="1"/>
        <wave count="1" defaultname="runner" defaulthealthrate="1"/>
      </waves>)", true);
    generator.start();
    std::vector<float> rates;
    // A wave of one creep takes four updates: announce, start, spawn and finish. Five waves fit
    // well within 40, and the limit ends the test if spawning stops.
    for (int i = 0; i < 40 && rates.size() < 5; ++i) {
        const size_t before = waves->getUnits().size();
        generator.update(0.1f);
        // At most one creep spawns in an update, so a changed count means that the last unit is
        // the new one.
        if (waves->getUnits().size() != before) rates.push_back(waves->getUnits().back()->getHealthRate());
    }
    // rateinc 1 gives the factor 1 + 1 = 2, applied once per wave: 1, 2, 4, 8, 16. These powers of
    // two are exact in a float, so a plain comparison works.
    EXPECT_EQ(rates, (std::vector<float>{1, 2, 4, 8, 16}));
    EXPECT_GT(generator.getWaveNumber(), generator.getWavesCount());
    // The fifth creep has just spawned and its wave is not finished, so it is still in front.
    // Repeated waves carry on counting, 2, 3, 4, and do not start again at 0.
    EXPECT_EQ(waves->getWaveGenerator().getWaves().front().index, 4);
    for (const std::string& line : waves->lines) EXPECT_NE(line, "all finished");
    const std::vector<std::string> starts(waves->lines.begin(), waves->lines.end());
    EXPECT_NE(std::find(starts.begin(), starts.end(), "start 2 n3"), starts.end());
    EXPECT_NE(std::find(starts.begin(), starts.end(), "start 3 n4"), starts.end());
}

TEST_F(WaveGeneratorTest, NormalModeCapsTheWaveNumber) {
    WaveGenerator& generator = load(R"(<waves><wave/></waves>)");
    generator.start();
    for (int i = 0; i < 10; ++i) generator.update(0.1f);
    // Updates after the last wave do not raise the number, so a display never shows more waves
    // than the level has.
    EXPECT_EQ(generator.getWaveNumber(), 1);
    EXPECT_EQ(generator.getWavesCount(), 1);
}

TEST_F(WaveGeneratorTest, NoWavesSpawnNothingAndNeverFinish) {
    WaveGenerator& generator = load("<nothing/>");
    generator.start();
    for (int i = 0; i < 10; ++i) generator.update(1);
    EXPECT_TRUE(waves->lines.empty());
    // With no waves at all the level does not count as done. Nothing is reported, so the end must
    // come from somewhere else.
    EXPECT_FALSE(waves->isAllWavesDone());
    EXPECT_EQ(generator.getWaveNumber(), 0);
}

TEST_F(WaveGeneratorTest, ALevelWithoutRoutesSpawnsNothing) {
    waves->setRoutes({});
    WaveGenerator& generator = load(R"(<waves><wave count="2" defaultname="runner"/></waves>)");
    generator.start();
    for (int i = 0; i < 10; ++i) generator.update(1);
    EXPECT_TRUE(waves->getUnits().empty());
    EXPECT_TRUE(loadertest::logged("level has no routes"));
    // The timetable runs to its end although every spawn fails, so a broken level still finishes
    // instead of hanging.
    EXPECT_EQ(waves->lines.back(), "all finished");
    EXPECT_EQ(waves->createCreep("runner", 0, 3), nullptr);
}

TEST_F(WaveGeneratorTest, CreepsTakeTheirLaneAndWrapTheirRoute) {
    TripleRoute second;
    second.main = {Vec2(0, 500), Vec2(10, 500)};
    second.left = {Vec2(0, 600), Vec2(10, 600)};
    second.right = {Vec2(0, 700), Vec2(10, 700)};
    waves->setRoutes({waves->getRoutes()[0], second});
    IntrusivePtr<Unit> creep = waves->createCreep("runner", 1, 3);
    ASSERT_TRUE(creep);
    EXPECT_EQ(creep->getName(), "runner");
    // The unit keeps the index it was given, while the route is picked by the remainder: 3 % 2 =
    // 1, the second route. Its left lane ends at (10, 600).
    EXPECT_EQ(creep->getRouteIndex(), 3);
    EXPECT_EQ(creep->getRouteSubType(), 1);
    EXPECT_EQ(creep->getMover().getRoute().back(), Vec2(10, 600));
    EXPECT_TRUE(view.contains("unit_created runner"));

    // A lane of -1 asks for a random one. The unit stores the lane that was picked, so it reads 0,
    // 1 or 2 and not -1.
    IntrusivePtr<Unit> random = waves->createCreep("runner", -1, 0);
    ASSERT_TRUE(random);
    EXPECT_GE(random->getRouteSubType(), 0);
    EXPECT_LE(random->getRouteSubType(), 2);

    // A name with a path in it is refused and gives null, so callers must check the result before
    // they use the creep.
    EXPECT_EQ(waves->createCreep("../runner", 0, 0), nullptr);
}

} // namespace
