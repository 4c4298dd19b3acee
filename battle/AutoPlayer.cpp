/*
 * Plays levels as a chain of scheduler callbacks with one step scheduled at a time: launch, wait
 * for the battle, play, level over, back on the map, continue, then launch again or stop. A step
 * that does not call goTo runs again after its interval, which is how the player waits. The stage
 * gives access to map and battle, while gears, health and cards come from shared singletons. The
 * player holds a reference to itself from start to stop, so stop may destroy it, and the steps
 * return right after calling it.
 */
#include "battle/AutoPlayer.h"

#include <algorithm>
#include <iterator>

#include "2d/Node.h"
#include "profile/ScoreCounter.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "battle/AutoPlayerStage.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "cards/CardsController.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/services/DebugIDs.h"

namespace cocos2d {

namespace {

const char* const kScheduleKey = "autoplayer_step";

bool developer() { return DebugIDs::shared().isDebug(); }

} // namespace

AutoPlayer* AutoPlayer::s_running = nullptr;

IntrusivePtr<AutoPlayer> AutoPlayer::create(std::unique_ptr<AutoPlayerStage> stage) {
    return makeIntrusive<AutoPlayer>(std::move(stage));
}

// A new player becomes the running one on construction, before start is called.
AutoPlayer::AutoPlayer(std::unique_ptr<AutoPlayerStage> stage) : _stage(std::move(stage)) { s_running = this; }

AutoPlayer::~AutoPlayer() {
    // The scheduled callback captures a raw this, so it must not outlive the player.
    Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    if (_timeScaleChanged) Director::getInstance()->getScheduler()->setTimeScale(_previousTimeScale);
    // A newer player may already have taken the pointer, which must then stay.
    if (s_running == this) s_running = nullptr;
}

// Key 3, for example, starts at level index 0 and goes on from level to level at time scale 99,
// immortal, in mode 1.
bool AutoPlayer::settingsForKey(int digit, Settings& settings) {
    // fromCurrentLevel, once, timeScale, immortal, mode
    static const Settings kKeys[] = {
        {true, true, 1, false, 1}, {true, false, 3, false, 1}, {false, false, 99, true, 1},
        {false, false, 99, true, 2}, {true, true, 99, true, 1}, {true, false, 99, true, 1},
    };
    if (digit < 1 || digit > 6) return false;
    settings = kKeys[digit - 1];
    return true;
}

bool AutoPlayer::startForKey(int digit, std::unique_ptr<AutoPlayerStage> stage) {
    Settings settings;
    if (!settingsForKey(digit, settings)) return false;
    if (!developer()) {
        logMessage("AutoPlayer: developers only");
        return false;
    }
    // The old player stops first, putting the earlier time scale back; otherwise the new one would
    // save the sped-up scale as the one to restore.
    if (s_running) s_running->stop();
    // This reference ends with the function; the one that start takes keeps the player alive, and
    // if start fails the player goes away here.
    IntrusivePtr<AutoPlayer> player = create(std::move(stage));
    player->setMode(settings.mode);
    return player->start(settings.fromCurrentLevel, settings.once, settings.immortal, settings.timeScale);
}

void AutoPlayer::stopRunning() {
    if (s_running) s_running->stop();
}

bool AutoPlayer::start(bool fromCurrentLevel, bool once, bool immortal, float timeScale) {
    if (!developer()) {
        logMessage("AutoPlayer: developers only");
        return false;
    }
    compat::srand(static_cast<unsigned int>(compat::time64()));
    _fromCurrentLevel = fromCurrentLevel;
    _once = once;
    _immortal = immortal;
    _timeScale = timeScale;
    _levelIndex = 0;
    // The map reports -1 when it has no current level, which becomes level 0.
    if (fromCurrentLevel && _stage) _levelIndex = std::max(_stage->getMapLevel(), 0);
    // A second start must not retain again, since stop releases only once.
    if (!_holdsSelf) {
        // Lives on its own until it ends.
        retain();
        _holdsSelf = true;
    }
    goTo(&AutoPlayer::launchStep, "launch", 1.0f);
    return true;
}

void AutoPlayer::stop() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->unscheduleAllForTarget(this);
    if (_timeScaleChanged) {
        scheduler->setTimeScale(_previousTimeScale);
        _timeScaleChanged = false;
    }
    _step.clear();
    if (!_holdsSelf) return;
    // The flag is cleared before release, which may delete this object; no member may be touched
    // after it.
    _holdsSelf = false;
    release();
}

void AutoPlayer::goTo(Step step, const char* name, float interval) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->unscheduleAllForTarget(this);
    _step = name;
    scheduler->schedule([this, step](float dt) { (this->*step)(dt); }, this, interval, false, kScheduleKey);
}

// Every step calls this, so a scale set elsewhere in the meantime is overridden. The old scale is
// saved only the first time, or the player's own would replace it.
void AutoPlayer::applyTimeScale() {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!_timeScaleChanged) {
        _previousTimeScale = scheduler->getTimeScale();
        _timeScaleChanged = true;
    }
    scheduler->setTimeScale(_timeScale);
}

void AutoPlayer::launchStep(float) {
    applyTimeScale();
    if (!_stage->hasMap()) return;
    _cardName.clear();
    ScoreCounter::shared().setScore(kScoreFuel, 100, false);
    // If this call ends the player, the object may be gone afterwards. The check below therefore
    // compares the static pointer first and reads _step only when this player is still the running
    // one.
    _stage->launchLevel(_levelIndex, _mode);
    // The map may have ended the campaign (and this player with it).
    if (s_running != this || _step.empty()) return;
    goTo(&AutoPlayer::waitBattleStep, "wait_battle", 1.0f);
}

void AutoPlayer::waitBattleStep(float) {
    applyTimeScale();
    // The level's story comes first; the deck screen then opens over the battle.
    if (_stage->passCutscene()) return;
    if (!_stage->hasBattle()) return;
    _stage->startFromDeckScreen();
    goTo(&AutoPlayer::playStep, "play", 1.5f);
}

void AutoPlayer::playStep(float) {
    applyTimeScale();
    GameBoard* board = _stage->hasBattle() ? _stage->getBoard() : nullptr;
    if (!board) {
        stop();
        return;
    }
    if (board->checkLevelFinished()) {
        goTo(&AutoPlayer::levelOverStep, "level_over", 1.0f);
        return;
    }
    // A deck screen opened again (a restart) would hold the waves for good.
    _stage->startFromDeckScreen();
    ScoreCounter& scores = ScoreCounter::shared();
    const bool waveStarted = board->isWaveStarted();
    if (!waveStarted) {
        const int gears = scores.getScore(kScoreGears);
        // Adds half of the gears, up to the cap: 90000 would give 45000, but only 10000 fit. With
        // 0 or 1 gear the half is 0 and nothing is added.
        if (gears >= 0 && gears < kMaxGiftedGears) scores.addScore(kScoreGears, std::min(gears / 2, kMaxGiftedGears - gears), false);
        if (_immortal) scores.setScore(kScoreHealth, 99999, false);
    }
    float elapsed = 0;
    float duration = 0;
    // Before a wave the icon is used at once; during one, only after 40 percent of its duration,
    // so past 8 for a duration of 20.
    if (_stage->getWaveIcon(elapsed, duration) && (!waveStarted || elapsed > duration / 2.5f)) _stage->activateWaveIcon();

    const std::vector<Node*> places = _stage->getFreeTowerPlaces();
    if (places.empty()) return;
    // The choice is kept from step to step until the gears cover its cost; drawing anew each time
    // would favour cheap cards.
    if (_cardName.empty()) _cardName = chooseCard();
    const CardData* card = _cardName.empty() ? nullptr : CardsController::shared().getCard(_cardName);
    if (!card || scores.getScore(kScoreGears) < card->getParamInt("cost")) return;
    Node* place = choosePlace(places);
    if (!place) return;
    // The board builds on the selected place, so the selection comes first.
    _stage->setSelectedTowerPlace(place);
    IntrusivePtr<Unit> tower = board->buildTowerOnSelectedPlace(_cardName);
    if (tower) _towers.push_back(tower);
    _cardBeforePrevious = _previousCard;
    _previousCard = _cardName;
    // The card counts as used even when no tower came back, so the next step draws again.
    _cardName.clear();
}

std::string AutoPlayer::chooseCard() const {
    const CardsMap deck = CardsController::shared().getDeckCards(kCardTower);
    // An empty deck has to leave here, as the modulo below would divide by zero.
    if (deck.empty()) return std::string();
    auto it = deck.begin();
    std::advance(it, compat::rand() % static_cast<int>(deck.size()));
    return it->first;
}

// Picks a random base point and takes the free place nearest to it, or a random place when the map
// has no base points. The list must not be empty, which playStep checks before calling.
Node* AutoPlayer::choosePlace(const std::vector<Node*>& places) {
    const std::vector<Vec2> bases = _stage->getDecorationPositions("base_point");
    if (bases.empty()) return places[compat::rand() % static_cast<int>(places.size())];
    const Vec2 base = bases[compat::rand() % static_cast<int>(bases.size())];
    Node* nearest = nullptr;
    float best = 9999999.0f;
    for (Node* place : places) {
        const float distance = place->getPosition().distance(base);
        // Strictly nearer: the first of equal places wins.
        if (distance < best) {
            best = distance;
            nearest = place;
        }
    }
    return nearest;
}

void AutoPlayer::levelOverStep(float) {
    applyTimeScale();
    // Health left counts as a win: index 3 becomes 4. At zero the index stays, and the next launch
    // repeats the level.
    if (ScoreCounter::shared().getScore(kScoreHealth) > 0) ++_levelIndex;
    _cardName.clear();
    _previousCard.clear();
    _cardBeforePrevious.clear();
    // Dropped before the scene is popped, so that these references do not keep the finished
    // battle's towers alive.
    _towers.clear();
    _stage->popScene();
    goTo(&AutoPlayer::backOnMapStep, "back_on_map", 1.0f);
}

void AutoPlayer::backOnMapStep(float) {
    applyTimeScale();
    // Until the map is there again, this step just repeats.
    if (_stage->hasMap()) goTo(&AutoPlayer::continueStep, "continue", 1.0f);
}

void AutoPlayer::continueStep(float) {
    applyTimeScale();
    if (_once) {
        stop();
        return;
    }
    goTo(&AutoPlayer::launchStep, "launch", 1.0f);
}

} // namespace cocos2d
