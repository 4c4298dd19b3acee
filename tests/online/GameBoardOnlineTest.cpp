// The boards of a duel: what the local board hands to the exchange, how the opponent's board
// mirrors received states, watches silence and ends the match, and how much it trusts the peer.
#include "online/GameBoardOnline.h"

#include <gtest/gtest.h>

#include "battle/units/IndicatorNode.h"
#include "profile/Achievements.h"
#include "profile/SteamAchievements.h"
#include "tests/online/OnlineBoardTestUtil.h"

using namespace cocos2d;
using namespace onlinetest;

namespace {

// The whole line has to match, so a number inside it counts with its formatting: "start_wave_after
// 5.00 wave 0" is found, the same text with "5.0" is not.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each comparison adds 0 or 1, so a line recorded twice counts twice. A line shorter than the
// prefix compares as different and adds nothing.
int countPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    for (const auto& line : lines) n += line.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// The fixture adds nothing to its base; it only gives these tests a suite name of their own. Each
// test makes the boards it needs with makeSide(): 0 for the local player's board, 1 for the one
// that mirrors the opponent. The scores live in the shared ScoreCounter, not in a board, which is
// why tests with several rows must watch what the row before left there.
class GameBoardOnlineTest : public OnlineBoardTest {};

TEST_F(GameBoardOnlineTest, TheLocalSnapshotCarriesTheBoardAndEachAbilityOnce) {
    Side& local = makeSide(0);
    // The starting sum is asserted so that the later 130 proves something: 170 gears were spent on
    // this board, and the snapshot must carry what is left, not the 300 of the start.
    ASSERT_EQ(300, score(kScoreGears));
    IntrusivePtr<Unit> creep = local->createCreep("creep", 2, 0);
    ASSERT_TRUE(creep);
    // A fixed id tells a copied id from a default one. The tower and the hero keep the ids they
    // were given, so the snapshot is compared with their own getId() below.
    creep->setId(5);
    IntrusivePtr<Unit> tower = local->buildTower("gun", local.view.places().at(0).get());
    ASSERT_TRUE(tower);
    IntrusivePtr<Hero> hero = local->createHero("hero1", Vec2(300, 200));
    ASSERT_TRUE(hero);
    ASSERT_TRUE(local->createUnits("trio", Vec2(100, 100), 999.0f, 0));
    ASSERT_EQ(130, score(kScoreGears));

    local->startSync(false);
    h.step(0);
    h.step(0.5f);
    GameStateSnapshot s = lastSent();
    EXPECT_EQ(0, s.id);
    EXPECT_EQ(0, s.sessionid);
    EXPECT_EQ(20, s.health);
    EXPECT_EQ(130, s.gears);
    EXPECT_EQ(0, s.state);
    ASSERT_EQ(1u, s.creeps.size());
    EXPECT_EQ("creep", s.creeps[0].name);
    EXPECT_EQ(5, s.creeps[0].id);
    // The 2 is the second argument of createCreep() above. On the mirror's side the same field
    // comes out as getRouteSubType().
    EXPECT_EQ(2, s.creeps[0].rst);
    EXPECT_FLOAT_EQ(10.0f, s.creeps[0].health);
    EXPECT_FLOAT_EQ(1.0f, s.creeps[0].rate);
    ASSERT_EQ(1u, s.towers.size());
    EXPECT_EQ("gun", s.towers[0].name);
    EXPECT_EQ(tower->getId(), s.towers[0].id);
    ASSERT_EQ(1u, s.heroes.size());
    EXPECT_EQ("hero1", s.heroes[0].name);
    EXPECT_EQ(hero->getId(), s.heroes[0].id);
    ASSERT_EQ(1u, s.activeskills.size());
    EXPECT_EQ("trio", s.activeskills[0].name);
    EXPECT_EQ(Point(100, 100), s.activeskills[0].pos);

    // The next one counts up and lists the ability no more; a health below 0 goes as 0.
    ScoreCounter::shared().setScore(kScoreHealth, -3);
    h.step(0.5f);
    s = lastSent();
    EXPECT_EQ(1, s.id);
    EXPECT_TRUE(s.activeskills.empty());
    EXPECT_EQ(0, s.health);
}

TEST_F(GameBoardOnlineTest, TheLocalRateIsTheConfiguredOneAndZeroMeansEveryFrame) {
    struct Row {
        const char* frequency;
        int snapshotsInOneSecond;
    };
    // With "0.5" one second holds two snapshots. With "0" each of the ten frames of 0.1 s sends
    // one, and the frame of length 0 before them adds none, or the count would be 11. The second
    // row also needs the numbering to begin again at 0: carried on from the first row it would end
    // at 12.
    for (const Row row : {Row{"0.5", 2}, Row{"0", 10}}) {
        Config::shared().set("online_frequencyGameUpdate", row.frequency);
        Side& local = makeSide(0);
        local->startSync(false);
        h.step(0);
        h.run(1.0f, 0.1f);
        EXPECT_EQ(row.snapshotsInOneSecond, CommandsDispatcher::shared().getNextSnapshotId()) << row.frequency;
        // The exchange is stopped while its board still exists; clearing the sides first would
        // drop the board from under a running exchange.
        GameBoardOnline::stopSync();
        sides.clear();
    }
}

TEST_F(GameBoardOnlineTest, WavesWaitForTheScreenAndTheOpponentBoardNeverPlays) {
    Side& local = makeSide(0);
    Side& opponent = makeSide(1);
    local->update(0.1f);
    opponent->update(0.1f);
    // The first wave pans to the entrance and waits 5 s on the local board only.
    EXPECT_TRUE(hasLine(local.screen->lines, "start_wave_after 5.00 wave 0"));
    EXPECT_TRUE(local.view.contains("pan 0.00x100.00"));
    EXPECT_EQ(0, countPrefix(opponent.screen->lines, "start_wave_after"));

    // The values are kept from before the calls below, so that the comparison at the end shows the
    // opponent's board left the local player's scores alone.
    const int gears = score(kScoreGears), health = score(kScoreHealth), level = score(kScoreLevel);
    // These are 100 s of play, twenty times the 5 s the local board waits for its first wave, and
    // still no wave starts and no unit appears.
    for (int i = 0; i < 200; ++i) opponent->update(0.5f);
    // On a playing board these calls would change the scores, and 1 health less 5 damage would end
    // the level. Here they change neither the local player's counters nor the opponent's, which
    // are filled from received snapshots instead, as the next test shows.
    opponent->addGears(50);
    opponent->setGears(1);
    opponent->setHealths(1);
    opponent->damagePlayer(5);
    opponent->setLevelScore(9);
    EXPECT_TRUE(opponent->getUnits().empty());
    EXPECT_FALSE(opponent.view.contains("wave_started 0"));
    EXPECT_EQ(gears, score(kScoreGears));
    EXPECT_EQ(health, score(kScoreHealth));
    EXPECT_EQ(level, score(kScoreLevel));
    EXPECT_EQ(0, score(kScoreOpponentGears));
    EXPECT_EQ(0, score(kScoreOpponentHealth));
    EXPECT_FALSE(opponent->isFinished());
}

TEST_F(GameBoardOnlineTest, TheMirrorCreatesUpdatesAndRemovesCreeps) {
    Side& opponent = makeSide(1);
    GameStateSnapshot s = peer(0);
    s.creeps = {creep(1), creep(2, "runner")};
    s.creeps[1].rst = 1;
    s.creeps[1].rate = 2;
    s.health = 17;
    s.gears = 80;
    s.score = 33;
    opponent->applySnapshot(s);
    // This is a reference to the board's own list, not a copy, so it follows the later snapshot:
    // mirrored[0] is creep 1 here and creep 2 after creep 1 has been dropped. That is why creep 1
    // is held by a pointer of its own before the second snapshot is applied.
    const auto& mirrored = opponent->getMirroredCreeps();
    ASSERT_EQ(2u, mirrored.size());
    EXPECT_EQ(1, mirrored[0]->getId());
    EXPECT_EQ(2, mirrored[1]->getId());
    EXPECT_EQ("runner", mirrored[1]->getName());
    EXPECT_EQ(1, mirrored[1]->getRouteSubType());
    EXPECT_FLOAT_EQ(2.0f, mirrored[1]->getHealthRate());
    EXPECT_FLOAT_EQ(7.0f, mirrored[0]->getHealth());
    EXPECT_EQ(0, mirrored[0]->getLifeCost());
    EXPECT_FALSE(mirrored[0]->getEffectsEnabled());
    EXPECT_EQ(nullptr, mirrored[0]->getHealthIndicator());
    EXPECT_EQ(17, score(kScoreOpponentHealth));
    EXPECT_EQ(80, score(kScoreOpponentGears));
    EXPECT_EQ(33, score(kScoreOpponentLevel));

    // A mirrored creep at 0 health stays until the opponent drops it.
    IntrusivePtr<Unit> first = mirrored[0];
    first->setHealth(0);
    opponent->update(0.01f);
    EXPECT_EQ(2u, opponent->getUnits().size());

    // Creeps are matched by id. Creep 2 is listed again, so the existing unit gets the new health
    // of 4; creep 1 is missing, so it leaves the mirror. Its own health stays at the 0 set above,
    // which shows that the new values did not go to the wrong unit by position in the list.
    GameStateSnapshot next = peer(1);
    next.creeps = {creep(2, "runner")};
    next.creeps[0].health = 4;
    opponent->applySnapshot(next);
    ASSERT_EQ(1u, mirrored.size());
    EXPECT_FLOAT_EQ(4.0f, mirrored[0]->getHealth());
    EXPECT_FLOAT_EQ(0.0f, first->getHealth());
    // The mirrored list is checked right after the snapshot, the board's units only after an
    // update.
    opponent->update(0.01f);
    ASSERT_EQ(1u, opponent->getUnits().size());
    EXPECT_EQ(2, opponent->getUnits()[0]->getId());
}

TEST_F(GameBoardOnlineTest, MirroredCreepsCatchUpWithTheRemoteSegment) {
    Side& opponent = makeSide(1);
    GameStateSnapshot s = peer(0);
    s.creeps = {creep(1)};
    opponent->applySnapshot(s);
    Unit* mirrored = opponent->getMirroredCreeps().at(0).get();
    Mover& mover = mirrored->getMover();
    // Not yet on its way (route point 0): no correction.
    ASSERT_EQ(0, mover.getIndex());
    const float still = mover.getVelocity();
    // The same snapshot is changed and applied again throughout this test, with its id left as it
    // is. applySnapshot() takes it each time, so it does not itself turn away a repeated id.
    s.creeps[0].routesegment = 3;
    opponent->applySnapshot(s);
    EXPECT_FLOAT_EQ(still, mover.getVelocity());
    opponent->update(0.01f);   // on its way to the second route point
    ASSERT_EQ(1, mover.getIndex());
    const float own = mover.getVelocity();
    struct Row {
        int remote;
        float factor;   // of the velocity before the snapshot
    };
    // The mirror stays at route point 1 in this loop, since no update runs. The factors act on the
    // current velocity and so add up: from v, an equal segment leaves v, segment 3 twice gives
    // 1.1v and then 1.21v, and segment 0, which is behind the mirror, brings it back to 1.1v.
    const Row rows[] = {{1, 1.0f}, {3, 1.1f}, {3, 1.1f}, {0, 1 / 1.1f}};
    for (const Row& row : rows) {
        const float before = mover.getVelocity();
        s.creeps[0].routesegment = row.remote;
        opponent->applySnapshot(s);
        EXPECT_NEAR(before * row.factor, mover.getVelocity(), 1e-3f) << row.remote;
        EXPECT_EQ(row.remote, mover.getSecondIndex());
    }
    // A mirror far behind keeps speeding up, but within bounds.
    s.creeps[0].routesegment = 4;
    // Without a bound, a hundred more steps of 1.1 would make the creep thousands of times faster.
    // The bound is measured from the velocity before any correction, not from the last corrected
    // one, so repeated snapshots cannot raise it.
    for (int i = 0; i < 100; ++i) opponent->applySnapshot(s);
    EXPECT_NEAR(own * GameBoardOnline::kMaxSpeedCorrection, mover.getVelocity(), 1e-3f);
}

TEST_F(GameBoardOnlineTest, StatesOfAnotherAttemptAreSkippedButCountAsNews) {
    Side& opponent = makeSide(1);
    opponent->startSync(false);
    GameStateSnapshot other = peer(0);
    other.sessionid = 1;
    other.creeps = {creep(1)};
    std::string text;
    other.write(text);
    RapidJsonNode reply;
    reply.objectNode("result").set("ok");
    // The peer's state travels as text inside the reply, a string holding a document of its own,
    // so this test also passes through write() and the reading of it, unlike those that call
    // applySnapshot() directly.
    reply.objectNode("game_data").set(text);
    for (int i = 0; i < 5; ++i) opponent->updateOpponent(1.0f);
    EXPECT_FLOAT_EQ(5.0f, opponent->getSilenceTimer());
    OnlineConnector::shared().onSynchronize.pushevent(true, reply);
    // The reply sets the timer back to 0 before this frame's 0.25 s is counted. Had the skipped
    // state not counted as news, the timer would read 5.25.
    opponent->updateOpponent(0.25f);
    EXPECT_FLOAT_EQ(0.25f, opponent->getSilenceTimer());
    EXPECT_TRUE(opponent->getMirroredCreeps().empty());
    // A board without an attempt applies nothing at all.
    opponent->setAttempt(-1);
    // The ids now agree, -1 on both sides, so comparing them alone would let this state in. Having
    // no attempt has to be ruled out separately.
    other.sessionid = -1;
    opponent->applySnapshot(other);
    EXPECT_TRUE(opponent->getMirroredCreeps().empty());
}

TEST_F(GameBoardOnlineTest, ABareVerdictEndsARematchAtOnce) {
    // The server's verdict without the peer's state comes with no attempt: in a rematch (attempt
    // 1) it still ends the match instead of waiting out the silence.
    Side& opponent = makeSide(1);
    opponent->setAttempt(1);
    opponent->startSync(false);
    RapidJsonNode reply;
    reply.objectNode("result").set("ok");
    // The outcome speaks of the local player, so "win" becomes result 1 without being turned
    // round, while a peer's own end state is.
    reply.objectNode("outcome").set("win");
    OnlineConnector::shared().onSynchronize.pushevent(true, reply);
    opponent->updateOpponent(0.25f);
    EXPECT_EQ(1, opponent->getMatchResult());
    // A state of the peer's own from another attempt still counts for nothing.
    Side& again = makeSide(1);
    again->setAttempt(1);
    GameStateSnapshot old = peer(0);
    old.sessionid = 0;
    // In the current attempt a 2 would mean that the opponent lost and give result 1. Here attempt
    // 0 meets a board in attempt 1, and the result stays 0.
    old.state = 2;
    again->applySnapshot(old);
    EXPECT_EQ(0, again->getMatchResult());
    GameBoardOnline::stopSync();
}

TEST_F(GameBoardOnlineTest, SilenceWarnsAfterNineSecondsAndEndsAfterTen) {
    struct Row {
        int connectionState;
        int result;
        bool localHealthLeft;
    };
    // When the silence runs out, the connection state decides who wins: 1 gives the local player
    // the win, 2 the loss, which also takes the local health to 0. The losing row comes last, so
    // the health it uses up spoils no other row.
    for (const Row row : {Row{1, 1, true}, Row{2, 2, false}}) {
        Side& local = makeSide(0);
        Side& opponent = makeSide(1);
        opponent->startSync(false);
        OnlineConnector::shared().connectionState = row.connectionState;
        // Seventeen steps make 8.5 s. The next reaches 9 s and shows the warning at once, so that
        // limit includes its own value. The one of 10 s does not: at exactly 10 s the match still
        // runs, and only the step to 10.5 s ends it.
        for (int i = 0; i < 17; ++i) opponent->updateOpponent(0.5f);
        EXPECT_TRUE(opponent.screen->connected.back()) << "8.5 s";
        opponent->updateOpponent(0.5f);
        EXPECT_FALSE(opponent.screen->connected.back()) << "9 s";
        opponent->updateOpponent(0.5f);
        opponent->updateOpponent(0.5f);
        EXPECT_EQ(0, opponent->getMatchResult()) << "10 s";
        EXPECT_EQ(GameBoardOnline::getOpponentUpdaterBoard(), opponent.board.get());
        opponent->updateOpponent(0.5f);
        EXPECT_EQ(row.result, opponent->getMatchResult());
        EXPECT_TRUE(opponent->isFinished());
        EXPECT_EQ(row.localHealthLeft, score(kScoreHealth) > 0);
        EXPECT_EQ(nullptr, GameBoardOnline::getOpponentUpdaterBoard());
        (void)local;
        sides.clear();
    }
}

// A duel ends once, whichever board ends it: the other one stops where it stands and never
// finishes by itself later (its watch, its waves, its base), against a person or a bot.
TEST_F(GameBoardOnlineTest, WhicheverBoardEndsTheMatchTheOtherNeverFinishesIt) {
    struct Row {
        const char* what;
        bool bot;
        bool localEnds;
    };
    const Row rows[] = {
        {"against a person, the local base falls", false, true},
        {"against a person, the opponent's end state", false, false},
        {"against a bot, the local base falls", true, true},
        {"against a bot, the bot's base falls", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both healths are set anew for each row, because the row before leaves at least one of
        // them at 0 and the boards would start out beaten.
        ScoreCounter::shared().setScore(kScoreHealth, 20);
        ScoreCounter::shared().setScore(kScoreOpponentHealth, 20);
        Side& local = makeSide(0);
        Side& opponent = makeSide(1, row.bot);
        local->startSync(row.bot);
        opponent->startSync(row.bot);
        // The end comes by a different road in each case: damage far above the 20 health for the
        // local base, the opponent's health counter at 0 for a bot, and a received end state for a
        // person.
        if (row.localEnds) {
            local->damagePlayer(1000);
            local->update(0.1f);
        } else if (row.bot) {
            ScoreCounter::shared().setScore(kScoreOpponentHealth, 0);
            opponent->update(0.1f);
        } else {
            GameStateSnapshot s = peer(0);
            s.state = 2;   // the opponent lost
            opponent->applySnapshot(s);
            opponent->update(0.1f);
        }
        // What would end the other board next, and more than the silence limit of play.
        ScoreCounter::shared().setScore(kScoreHealth, row.localEnds ? 0 : 20);
        ScoreCounter::shared().setScore(kScoreOpponentHealth, 0);
        if (!row.localEnds) local->damagePlayer(1000);
        // This is 12 s, beyond the 10 s of silence after which a watch still running would end the
        // match.
        for (int i = 0; i < 120; ++i) {
            h.step(0.1f);
            local->update(0.1f);
            opponent->update(0.1f);
        }
        EXPECT_TRUE(local->isFinished());
        EXPECT_TRUE(opponent->isFinished());
        // Both boards say they are finished, but only the one that ended the match reports it. The
        // sum over both logs must be 1: 2 would mean a second ending, 0 that the ending was lost.
        EXPECT_EQ(1, countPrefix(local.view.lines(), "level_finished") + countPrefix(opponent.view.lines(), "level_finished"));
        EXPECT_EQ(nullptr, GameBoardOnline::getLocalUpdaterBoard());
        EXPECT_EQ(nullptr, GameBoardOnline::getOpponentUpdaterBoard());
        sides.clear();
    }
}

TEST_F(GameBoardOnlineTest, TheOpponentsEndStateIsTurnedToTheLocalSide) {
    struct Row {
        int state;
        bool verdict;
        int result;   // for the local player
    };
    const Row rows[] = {
        {2, false, 1},   // the opponent lost: we win
        {1, false, 2},   // the opponent won: we lose
        {1, true, 1},    // the server's verdict speaks of us already
        {2, true, 2},
        {7, false, 0},   // no end code: the match goes on
    };
    for (const Row& row : rows) {
        makeSide(0);
        Side& opponent = makeSide(1);
        opponent->startSync(false);
        GameStateSnapshot s = peer(0);
        s.state = row.state;
        s.verdict = row.verdict;
        opponent->applySnapshot(s);
        EXPECT_EQ(row.result, opponent->getMatchResult()) << row.state << " " << row.verdict;
        // The result is known as soon as the snapshot is applied; whether the board has finished
        // is asked only after an update.
        opponent->update(0.01f);
        EXPECT_EQ(row.result != 0, opponent->isFinished());
        if (row.result == 1) EXPECT_GT(score(kScoreHealth), 0);
        if (row.result == 2) EXPECT_EQ(0, score(kScoreHealth));
        // The exchange stopped with the end.
        EXPECT_EQ(row.result == 0, GameBoardOnline::getOpponentUpdaterBoard() == opponent.board.get());
        // The row without an end code leaves the exchange running, so it is stopped here before
        // its board goes.
        GameBoardOnline::stopSync();
        sides.clear();
    }
}

TEST_F(GameBoardOnlineTest, TheOpponentsAbilitiesCostTheLocalPlayerNothing) {
    makeSide(0);
    Side& opponent = makeSide(1);
    // Ten gears could not pay for these units: the first test spends 170 on the same tower, hero
    // and ability. A mirror that bought them would either fail to create them or change this
    // number.
    ScoreCounter::shared().setScore(kScoreGears, 10);
    GameStateSnapshot s = peer(0);
    s.activeskills = {ItemSnapshot{"trio", Point(100, 100)}};
    s.bonusitems = {ItemSnapshot{"bomb", Point(200, 100)}};
    s.towers = {TowerSnapshot{"gun", Point(300, 200), 44, 1}};
    s.heroes = {HeroSnapshot{45, "hero1", Point(100, 200), 2, 50, 0, {}}};
    opponent->applySnapshot(s);
    EXPECT_EQ(10, score(kScoreGears));
    EXPECT_EQ(0, Achievements::shared().getRecords().at("ACHIEVEMENT_1_8").progress);
    EXPECT_EQ(0, Achievements::shared().getRecords().at("ACHIEVEMENT_1_9").progress);
    std::vector<std::string> names;
    for (const auto& unit : opponent->getUnits()) names.push_back(unit->getName());
    EXPECT_TRUE(hasLine(names, "trio"));
    EXPECT_TRUE(hasLine(names, "gun"));
    EXPECT_TRUE(hasLine(names, "hero1"));
    EXPECT_EQ(4u, names.size());   // the bomb among them
    ASSERT_EQ(1u, opponent->getMirroredTowers().size());
    EXPECT_EQ(44, opponent->getMirroredTowers()[0]->getId());
    ASSERT_EQ(1u, opponent->getMirroredHeroes().size());
    EXPECT_FLOAT_EQ(50.0f, opponent->getMirroredHeroes()[0]->getHealth());
    // Abilities used on the opponent's board go into no snapshot of ours.
    EXPECT_TRUE(opponent->getUsedAbilities().empty());

    // A tower the opponent no longer lists is taken off without a refund.
    GameStateSnapshot next = peer(1);
    // The hero is listed again so that the tower is the only one of the two mirrored units to go.
    next.heroes = s.heroes;
    opponent->applySnapshot(next);
    EXPECT_TRUE(opponent->getMirroredTowers().empty());
    EXPECT_EQ(10, score(kScoreGears));
}

TEST_F(GameBoardOnlineTest, UnknownNamesAreDroppedPositionsClampedCountsCapped) {
    Side& opponent = makeSide(1);
    GameStateSnapshot s = peer(0);
    // "ghost" has a unit file but is no creep of this level; a path is no name at all.
    s.creeps = {creep(1, "ghost"), creep(2, "../units/creep"), creep(3, "gun")};
    // A known name is not enough, it must be of the kind its list holds: "trio" is an ability and
    // is refused as a tower. The tower at (5000, -20) is kept but moved to the nearest point of
    // the map, (800, 0). Of the ten entries in this snapshot it is the only one that becomes a
    // unit.
    s.towers = {TowerSnapshot{"trio", Point(1, 1), 10, 0}, TowerSnapshot{"gun", Point(5000, -20), 11, 0}};
    s.heroes = {HeroSnapshot{12, "hero9", Point(1, 1), 2, 5, 0, {}}, HeroSnapshot{13, "gun", Point(1, 1), 2, 5, 0, {}}};
    s.activeskills = {ItemSnapshot{"gun", Point(100, 100)}, ItemSnapshot{"nuke", Point(100, 100)}};
    s.bonusitems = {ItemSnapshot{"trio", Point(100, 100)}};
    opponent->applySnapshot(s);
    EXPECT_TRUE(opponent->getMirroredCreeps().empty());
    EXPECT_TRUE(opponent->getMirroredHeroes().empty());
    ASSERT_EQ(1u, opponent->getUnits().size());
    ASSERT_EQ(1u, opponent->getMirroredTowers().size());
    EXPECT_EQ(Vec2(800, 0), opponent->getMirroredTowers()[0]->getPosition());

    GameStateSnapshot many = peer(1);
    many.towers = s.towers;
    for (int id = 0; id < 450; ++id) many.creeps.push_back(creep(100 + id));
    for (int i = 0; i < 40; ++i) many.bonusitems.push_back(ItemSnapshot{"bomb", Point(100 + i, 100)});
    opponent->applySnapshot(many);
    EXPECT_EQ(GameBoardOnline::kMaxMirroredCreeps, opponent->getMirroredCreeps().size());
    size_t bombs = 0;
    // A unit without a name is counted as a bomb too. This does not blur the count, as the creeps
    // and the tower on the board have names.
    for (const auto& unit : opponent->getUnits()) bombs += unit->getName().empty() || unit->getName() == "bomb";
    EXPECT_EQ(GameBoardOnline::kMaxItemsPerSnapshot, bombs);
}

// A mirrored tower stands where the opponent's stands: units placed next to it (the opponent's
// bonus items, on the road beside a tower at the map's edge) never push it, off the map least.
TEST_F(GameBoardOnlineTest, MirroredTowersStayPutBesideTheOpponentsBonusItems) {
    Side& opponent = makeSide(1);
    GameStateSnapshot s = peer(0);
    // Five of the spots lie on an edge or corner of the map, where a push would carry a tower
    // outside; the last one is inland.
    const std::vector<Point> spots = {Point(800, 200), Point(0, 200), Point(400, 400), Point(400, 0), Point(800, 0),
                                      Point(120, 100)};
    int id = 20;
    for (const Point& spot : spots) {
        s.towers.push_back(TowerSnapshot{"gun", spot, id++, 0});
        s.bonusitems.push_back(ItemSnapshot{"bomb", spot});
        s.bonusitems.push_back(ItemSnapshot{"bomb", spot + Point(3, 2)});
    }
    // The towers keep their ids from one snapshot to the next, so three snapshots still leave six
    // towers and not eighteen.
    for (int frame = 0; frame < 3; ++frame) {
        s.id = frame;
        opponent->applySnapshot(s);
        opponent->update(0.1f);
    }
    // No snapshot arrives in these 3 s, so a tower that had been pushed away could not be put back
    // by one before its position is checked.
    for (int frame = 0; frame < 30; ++frame) opponent->update(0.1f);
    ASSERT_EQ(spots.size(), opponent->getMirroredTowers().size());
    for (size_t i = 0; i < spots.size(); ++i)
        EXPECT_EQ(Vec2(spots[i]), opponent->getMirroredTowers()[i]->getPosition()) << "tower " << i;
}

TEST_F(GameBoardOnlineTest, AnAbilityOfTheLocalPlayerReachesTheOpponentMirror) {
    // The local board's snapshot text, read back by the opponent's board of another process.
    Side& local = makeSide(0);
    local->startSync(false);
    ASSERT_TRUE(local->createUnits("trio", Vec2(120, 100), 999.0f, 0));
    h.step(0);
    // Only one interval passes before the text is read, because an ability is listed in a single
    // snapshot and the next one would no longer carry it.
    h.step(0.5f);
    GameStateSnapshot received;
    RapidJsonNode node;
    node.parse(CommandsDispatcher::shared().getOutgoing());
    received.read(node);
    GameBoardOnline::stopSync();
    Side& opponent = makeSide(1);
    opponent->applySnapshot(received);
    ASSERT_EQ(1u, opponent->getUnits().size());
    EXPECT_EQ("trio", opponent->getUnits()[0]->getName());
    EXPECT_EQ(Vec2(120, 100), opponent->getUnits()[0]->getPosition());
}

} // namespace
