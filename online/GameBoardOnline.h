#pragma once
// A board of an online duel. Side 0 is the local player's: it plays as an ordinary level and
// hands a snapshot of itself to the exchange at a fixed rate. Side 1 is the opponent's: against a
// person it never plays by itself but mirrors the snapshots received, one per frame, and ends the
// match when the opponent says so or falls silent; against a bot it plays its own waves and
// replays a recorded match. A developer's local board records its actions as a bot file.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/GameBoard.h"
#include "framework/services/RapidJsonNode.h"
#include "online/GameStateSnapshot.h"
#include "base/ReadLimits.h"

namespace cocos2d {

class OnlineBoardScreen;

class GameBoardOnline : public GameBoard {
public:
    static constexpr const char* kLocalKey = "GameBoardOnline_local";
    static constexpr const char* kOpponentKey = "GameBoardOnline_opponent";
    static constexpr const char* kBotKey = "GameBoardOnline_bot";
    static constexpr const char* kBotFileKey = "GameBoardOnline_botfile";
    static constexpr float kBotTick = 0.5f;
    // A recording that does not come is asked for again after this long, at most this often;
    // then the bot plays without one.
    static constexpr float kBotFileRetryDelay = 2.0f;
    static constexpr int kBotFileAttempts = 3;
    // What one snapshot or recording may make the mirror hold; the rest is dropped.
    static constexpr size_t kMaxMirroredCreeps = limits::kMirroredCreeps;
    static constexpr size_t kMaxMirroredTowers = limits::kMirroredTowers;
    static constexpr size_t kMaxMirroredHeroes = limits::kMirroredHeroes;
    static constexpr size_t kMaxItemsPerSnapshot = limits::kSnapshotItems;
    static constexpr int kMaxBotActions = limits::kBotActions;
    // A mirrored creep's speed correction stays within this factor of its own speed.
    static constexpr float kMaxSpeedCorrection = 4.0f;
    // Unit ids in a recording are the recorder's ids plus this.
    static constexpr int kRecordedIdOffset = 1000000;

    explicit GameBoardOnline(int side);
    ~GameBoardOnline() override;

    // --- the model's slots ---
    void onLevelLoaded() override;
    void addGears(int amount) override;
    void damagePlayer(int amount) override;
    void setGears(int amount) override;
    void setHealths(int amount) override;
    void moveHero(Hero* hero, const Vec2& point) override;
    void announceWave(const WaveGenerator::Wave& wave, float delay) override;
    bool checkLevelFinished() override;
    int getUnitScore(Unit* unit) override;
    void setLevelScore(int score) override;
    bool isUnitDead(Unit* unit) override;
    void connectionHook(bool connected) override;
    void startHook() override;
    void finishHook(bool win) override;
    void creepHook(Unit* creep) override;
    void towerHook(Unit* tower, Node* place) override;
    void upgradeHook(Unit* tower) override;
    void abilityHook(Unit* unit, const Vec2& point) override;
    void bonusItemHook(const std::string& name, const Vec2& point) override;
    int getSide() const override { return _side; }
    bool paysForCards() const override { return _side == 0; }

    int getAttempt() const { return _attempt; }
    void setAttempt(int attempt) { _attempt = attempt; }

    // --- online play ---
    void startSync(bool vsBot);
    // Stops the exchange and both updaters, whichever boards they drive.
    static void stopSync();
    // The match is over: the exchange and the watch stop, and every board of the duel but the
    // finisher stops where it stands, without a result of its own.
    static void endMatch(GameBoardOnline* finisher);
    void updateLocal(float dt);
    void updateOpponent(float dt);
    void applySnapshot(const GameStateSnapshot& snapshot);
    void finishByResult();

    // --- bots ---
    void runBot();
    void onBotFile(const std::string& text);
    void updateBot(float dt);
    // Appends one action, its members set by `fill` in writing order, to the recording file
    // (read, extend, replace in one step); nothing unless recording is on.
    void recordAction(const std::function<void(RapidJsonNode& action)>& fill);
    bool isRecording() const;
    static std::string getRecordingPath();

    // The board keeps the screen it is given.
    void setScreen(std::unique_ptr<OnlineBoardScreen> screen);
    OnlineBoardScreen* getScreen() const { return _screen.get(); }

    // 0 the match goes on; 1 the local player wins, 2 loses (see the end codes).
    int getMatchResult() const { return _matchResult; }
    float getClock() const { return _clock; }
    float getSilenceTimer() const { return _silenceTimer; }
    bool isConnected() const { return _connected; }
    bool isBot() const { return _isBot; }
    int getNextBotAction() const { return _nextBotAction; }
    const RapidJsonNode& getBotRecording() const { return _botRecording; }
    const std::vector<IntrusivePtr<Unit>>& getMirroredCreeps() const { return _mirroredCreeps; }
    const std::vector<IntrusivePtr<Unit>>& getMirroredTowers() const { return _mirroredTowers; }
    const std::vector<IntrusivePtr<Hero>>& getMirroredHeroes() const { return _mirroredHeroes; }
    const std::vector<ItemSnapshot>& getUsedAbilities() const { return _usedAbilities; }
    const std::vector<ItemSnapshot>& getUsedBonusItems() const { return _usedBonusItems; }
    // The board currently driven by each updater, or null.
    static GameBoardOnline* getLocalUpdaterBoard();
    static GameBoardOnline* getOpponentUpdaterBoard();
    // The tower the bot built for a recorded id, or null.
    Unit* getBotTower(int recordedId) const;

private:
    bool isHumanOpponent() const { return _side == 1 && !_isBot; }
    void halt();
    void handToUpdater(bool local);
    void scheduleBotFileRequest(float delay);
    void carryOutBotAction(const RapidJsonNode& action);
    void mirrorTowers(const GameStateSnapshot& snapshot);
    void mirrorCreeps(const GameStateSnapshot& snapshot);
    Unit* mirroredCreep(int id) const;
    void mirrorHeroes(const GameStateSnapshot& snapshot);
    // Names the peer or a recording may use: units this level, the catalogue or the bonus-item
    // list knows. Anything else is dropped with one log line.
    bool isKnownCreep(const std::string& name);
    // A catalogue card of one of the types (CardType bits).
    bool isKnownCard(const std::string& name, int types) const;
    bool isKnownBonusItem(const std::string& name);
    bool acceptName(bool known, const char* what, const std::string& name);
    Vec2 clampToMap(const Vec2& point) const;
    void startRecording();

    int _side;
    std::vector<IntrusivePtr<Unit>> _mirroredTowers;
    std::vector<IntrusivePtr<Unit>> _mirroredCreeps;
    std::vector<IntrusivePtr<Hero>> _mirroredHeroes;
    std::vector<ItemSnapshot> _usedBonusItems;
    std::vector<ItemSnapshot> _usedAbilities;
    int _matchResult = 0;
    float _clock = 0;
    float _silenceLimit = 0;
    float _silenceTimer = 0;
    bool _connected = true;
    int _attempt = -1;
    bool _isBot = false;
    RapidJsonNode _botRecording;
    int _nextBotAction = 0;

    std::unique_ptr<OnlineBoardScreen> _screen;
    int _botFileAttempts = 0;
    bool _botStarted = false;
    // Towers the bot built, by the recorded id.
    std::vector<std::pair<int, IntrusivePtr<Unit>>> _botTowers;
    std::set<std::string> _knownCreeps;
    bool _knownCreepsRead = false;
    std::set<std::string> _knownBonusItems;
    bool _knownBonusItemsRead = false;
    std::set<std::string> _reportedNames;
    // The mirror's lookups, kept between snapshots.
    std::vector<int> _listedIds;
    std::vector<std::pair<int, Unit*>> _mirrorIndex;
};

} // namespace cocos2d
