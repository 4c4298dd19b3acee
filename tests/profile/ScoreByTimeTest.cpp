/*
 * Checks how fuel refills with time. While frames run, the countdown falls by one a second, and at
 * zero it gives a unit and starts again at the delay; time away is taken off the same countdown at
 * the next start or on return of the focus. Both numbers live in ScoreCounter, where the tests set
 * and read them. ScoreByTime::shared() is asked for before the scores are touched, so that the
 * work of its start-up is already done.
 */
#include "profile/ScoreByTime.h"

#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/PlatformLog.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

int fuel() { return ScoreCounter::shared().getScore(kScoreFuel); }
int countdown() { return ScoreCounter::shared().getScore(kScoreFuelTimer); }

// Quits with the profile saved as the game's save points leave it, fuel and countdown set.
void quitWith(ProfileFolder& folder, int fuelLeft, int countdownLeft) {
    GameRun run(folder);
    // Asked for before the values are set, so that the first-run filling of the tank comes before
    // them and not over them.
    ScoreByTime::shared();
    ScoreCounter::shared().setScore(kScoreFuel, fuelLeft, true);
    ScoreCounter::shared().setScore(kScoreFuelTimer, countdownLeft, true);
    // Puts both values into the file, from which the next GameRun on this folder starts.
    UserData::shared().save();
}

TEST(FuelRefill, TheFirstRunFillsTheTankAndStoresTheMoment) {
    ProfileFolder folder;
    GameRun run(folder);
    ScoreByTime& refill = ScoreByTime::shared();
    EXPECT_EQ(refill.getMaxFuel(), 5);
    EXPECT_EQ(fuel(), 5);
    EXPECT_EQ(countdown(), 300);
    EXPECT_EQ(UserData::shared().getValue("score_timer"), "0-0-12-161");   // noon, June 10th
    EXPECT_EQ(UserData::shared().getValue("gametime"), "0");
}

TEST(FuelRefill, AnAbsenceIsCreditedInWholeUnitsUpToTheMaximum) {
    // The seconds away come off the countdown, and while the result is zero or less, one unit is
    // given and 300 added. A rest of exactly 0 thus already earns a unit, and the new countdown
    // lies between 1 and 300, never at 0.
    struct Case {
        int fuelLeft;
        int countdownLeft;
        int away;
        int fuel;
        int countdown;
    } cases[] = {
        {3, 100, 700, 5, 300},   // -600: three units, capped at five
        {1, 100, 50, 1, 50},     // not yet
        {1, 100, 100, 2, 300},   // exactly one
        {0, 30, 800, 3, 130},   // -770: three units, -770 + 900
    };
    for (const auto& c : cases) {
        ProfileFolder folder;
        quitWith(folder, c.fuelLeft, c.countdownLeft);
        // The first run began at kNoon and ran no frames, so c.away is the whole gap between the
        // two runs.
        GameRun run(folder, "tests/fixtures/app/base", GameRun::kNoon + c.away);
        ScoreByTime::shared();
        EXPECT_EQ(fuel(), c.fuel) << c.away;
        EXPECT_EQ(countdown(), c.countdown) << c.away;
    }
}

TEST(FuelRefill, AtTheMaximumEveryTickRestartsTheCountdown) {
    ProfileFolder folder;
    GameRun run(folder);
    ScoreByTime::shared();
    run.seconds(5);
    EXPECT_EQ(fuel(), 5);
    EXPECT_EQ(countdown(), 299);   // set back to 300, then one second counted
    ScoreCounter::shared().spendScore(kScoreFuel, 1, true);
    run.seconds(10);
    // With a unit spent the tank is below the maximum and the restarts end, so all ten seconds
    // come off: 299 - 10 = 289.
    EXPECT_EQ(countdown(), 289);
    EXPECT_EQ(fuel(), 4);
}

TEST(FuelRefill, TheCountdownReachingZeroGivesAUnitAndStartsAgain) {
    ProfileFolder folder;
    GameRun run(folder);
    ScoreByTime::shared();
    ScoreCounter::shared().setScore(kScoreFuel, 2, true);
    ScoreCounter::shared().setScore(kScoreFuelTimer, 3, true);
    run.seconds(5);
    EXPECT_EQ(fuel(), 3);
    // At most two of the five seconds are left after the three that empty the countdown, so it
    // stands at 298 or higher. A bound is enough here, as the first frames may only start the
    // timer.
    EXPECT_GE(countdown(), 298);
    // The ticks store what they change: scores_4 holds the countdown and scores_3 the fuel, with
    // no call from the test.
    EXPECT_EQ(UserData::shared().getInt("scores_4"), countdown());
    EXPECT_EQ(UserData::shared().getInt("scores_3"), 3);
}

// A missing rule once left a new player without fuel, so no level could start.
TEST(FuelRefill, WithoutTheFuelFileTheDefaultRuleFillsTheTank) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/nofuel");
    ScoreByTime& refill = ScoreByTime::shared();
    EXPECT_EQ(refill.getMaxFuel(), 10);
    EXPECT_EQ(refill.getDelay(), 60);
    EXPECT_EQ(fuel(), 10);
    EXPECT_TRUE(platform::Log::contains("cannot read ini/fuel.xml, the default rule is used"));
    ScoreCounter::shared().setScore(kScoreFuel, 9, true);
    // Sixty seconds make the missing unit; the two more allow for the start of the timer.
    run.seconds(62);
    EXPECT_EQ(fuel(), 10);
}

TEST(FuelRefill, AStaleCountdownAboveTheLimitCollapsesIntoOneUnit) {
    ProfileFolder folder;
    GameRun run(folder);
    ScoreByTime::shared();
    ScoreCounter::shared().setScore(kScoreFuel, 1, true);
    // No frame runs before the checks, so the correction happens within setScore() itself. It
    // gives a single unit, not the 66 that 20000 / 300 would make.
    ScoreCounter::shared().setScore(kScoreFuelTimer, 20000, true);
    EXPECT_EQ(fuel(), 2);
    EXPECT_EQ(countdown(), 300);
}

TEST(FuelRefill, ARestartRightAfterASaveCreditsNothingTwice) {
    ProfileFolder folder;
    int left = 0;
    {
        GameRun run(folder);
        ScoreByTime::shared();
        ScoreCounter::shared().setScore(kScoreFuel, 1, true);
        run.seconds(101);   // the countdown moves, the fuel stays below the maximum
        left = countdown();
        // About 300 - 101 is expected. The bound has some slack and only makes sure that the
        // countdown really moved.
        EXPECT_LT(left, 205);
        // The stored moment must move along with the countdown. Were it still that of the start,
        // the next run would take the same 101 seconds off again and show about 100 instead of
        // about 200.
        UserData::shared().save();
    }
    // Started again at the very moment of the save: no time has passed.
    GameRun run(folder, "tests/fixtures/app/base", GameRun::kNoon + 101);
    ScoreByTime::shared();
    EXPECT_EQ(fuel(), 1);
    EXPECT_EQ(countdown(), left);
}

TEST(FuelRefill, PlayTimeIsCountedAndKept) {
    ProfileFolder folder;
    {
        GameRun run(folder);
        ScoreByTime::shared();
        run.seconds(8);   // the first frame only starts the timer
        EXPECT_EQ(ScoreByTime::shared().getGameTime(), 7);
        UserData::shared().save();
    }
    GameRun run(folder);
    // The wall clock of this run begins at noon again, before the save; the play time comes from
    // the stored count and does not depend on it.
    EXPECT_EQ(ScoreByTime::shared().getGameTime(), 7);
}

} // namespace

namespace {

TEST(FuelRefill, PlayTimeStopsAtTheTopOfInt) {
    ProfileFolder folder;
    // The stored time is 7 below the top of int, so the twenty seconds that follow would carry it
    // past the end.
    folder.write("xmlfile_pugi.xml", "<root><unlock_special_offer value=\"no\"/><gametime value=\"2147483640\"/></root>");
    GameRun run(folder);
    ScoreByTime::shared();
    run.seconds(20);
    EXPECT_EQ(ScoreByTime::shared().getGameTime(), 2147483647);
}

TEST(FuelRefill, TimeAwayWhileUnfocusedIsCreditedOnReturn) {
    ProfileFolder folder;
    GameRun run(folder);
    ScoreByTime& refill = ScoreByTime::shared();
    ScoreCounter::shared().setScore(kScoreFuel, 2, true);
    ScoreCounter::shared().setScore(kScoreFuelTimer, 100, true);
    // Notes the moment from which restoreTimer() counts, so it has to come before the clock is
    // moved. The 400 seconds leave 100 - 400 = -300, which takes two units to become 300 again:
    // fuel 2 + 2 = 4.
    refill.saveTimer();                 // focus lost: the frames stop
    run.h().clock().setWallSeconds(GameRun::kNoon + 400);
    refill.restoreTimer();              // focus back
    EXPECT_EQ(fuel(), 4);
    EXPECT_EQ(countdown(), 300);
    refill.restoreTimer();              // nothing more without time passing
    EXPECT_EQ(fuel(), 4);
    EXPECT_EQ(countdown(), 300);
}

TEST(FuelRefill, AStoredTimerThatIsNoTimeCreditsNothing) {
    ProfileFolder folder;
    folder.write("xmlfile_pugi.xml", "<root><unlock_special_offer value=\"no\"/><score_timer value=\"soon\"/>"
                                     "<scores_3 value=\"1\"/><scores_4 value=\"50\"/></root>");
    GameRun run(folder);
    ScoreByTime::shared();
    // Still 1 and not 5: a timer that cannot be read is not taken for a first run, which would
    // fill the tank. The present moment replaces it, so later absences count again.
    EXPECT_EQ(fuel(), 1);
    EXPECT_EQ(countdown(), 50);
    EXPECT_EQ(UserData::shared().getValue("score_timer"), "0-0-12-161");
}

TEST(FuelRefill, ADelayAboveTheLimitIsCapped) {
    ProfileFolder folder;
    GameRun run(folder, "tests/fixtures/app/longdelay");
    ScoreByTime& refill = ScoreByTime::shared();
    EXPECT_EQ(refill.getDelay(), ScoreByTime::kMaxDelay);
    EXPECT_EQ(fuel(), 3);
    // A restart sets exactly kMaxDelay, so this value has to pass as within the limit; if it
    // counted as above, each restart would call for the next.
    EXPECT_EQ(countdown(), ScoreByTime::kMaxDelay);
    // Empties the tank, since at the maximum each tick would set the countdown back and hide the
    // seconds counted.
    ScoreCounter::shared().setScore(kScoreFuel, 0, true);
    run.seconds(5);   // no endless restarts of the countdown; the first frame starts the timer
    EXPECT_EQ(fuel(), 0);
    EXPECT_EQ(countdown(), ScoreByTime::kMaxDelay - 3);   // the first tick only fills the accumulator
}

} // namespace
