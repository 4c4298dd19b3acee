#pragma once
// The developer's automatic player: launches a campaign level from the world map, speeds the
// game up, gives itself gears (and on request an unbeatable base), starts waves early, builds
// towers on free places, and when the level ends launches the next one (the same one after a
// defeat). It runs only for a developer (DebugIDs) and persists nothing of the profile.
#include <memory>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class AutoPlayerStage;
class Node;
class Unit;

class AutoPlayer : public Ref {
public:
    // One row of the world map's developer keys 1 to 6.
    struct Settings {
        bool fromCurrentLevel = false;
        bool once = false;
        float timeScale = 1;
        bool immortal = false;
        int mode = 1;
    };

    static IntrusivePtr<AutoPlayer> create(std::unique_ptr<AutoPlayerStage> stage);
    explicit AutoPlayer(std::unique_ptr<AutoPlayerStage> stage);
    ~AutoPlayer() override;

    // The row of a developer key; false for a key that has none.
    static bool settingsForKey(int digit, Settings& settings);
    // The developer keys' entry point: a player with the key's settings on the stage, holding
    // itself until it ends. False (and logged) without the developer switch or for another key.
    static bool startForKey(int digit, std::unique_ptr<AutoPlayerStage> stage);
    // The one running player, null when none.
    static AutoPlayer* getRunning() { return s_running; }
    // The campaign is done (the map has no such level): the running player ends.
    static void stopRunning();

    // False (and logged, nothing changed) without the developer switch.
    bool start(bool fromCurrentLevel, bool once, bool immortal, float timeScale);
    // Unschedules everything, gives the scheduler its time scale back and drops the reference
    // the player holds to itself.
    void stop();
    // The free gears before the first wave stop here: doubling them every step while a level
    // waits would run them up to the largest integer.
    static constexpr int kMaxGiftedGears = 100000;

    void setMode(int mode) { _mode = mode; }
    int getMode() const { return _mode; }
    int getLevelIndex() const { return _levelIndex; }
    const std::string& getCardName() const { return _cardName; }
    const std::string& getPreviousCard() const { return _previousCard; }
    const std::string& getCardBeforePrevious() const { return _cardBeforePrevious; }
    const std::vector<IntrusivePtr<Unit>>& getTowers() const { return _towers; }
    float getTimeScale() const { return _timeScale; }
    AutoPlayerStage* getStage() const { return _stage.get(); }
    // The step now scheduled: "launch", "wait_battle", "play", "level_over", "back_on_map", "continue".
    const std::string& getStep() const { return _step; }

    // The steps, each a scheduler callback.
    void launchStep(float dt);
    void waitBattleStep(float dt);
    void playStep(float dt);
    void levelOverStep(float dt);
    void backOnMapStep(float dt);
    void continueStep(float dt);

private:
    using Step = void (AutoPlayer::*)(float);
    void goTo(Step step, const char* name, float interval);
    void applyTimeScale();
    // A tower card of the deck the gears may pay for; empty when the deck holds none.
    std::string chooseCard() const;
    Node* choosePlace(const std::vector<Node*>& places);

    std::unique_ptr<AutoPlayerStage> _stage;
    int _levelIndex = 0;
    std::string _cardName;
    std::string _previousCard;
    std::string _cardBeforePrevious;
    std::vector<IntrusivePtr<Unit>> _towers;
    bool _fromCurrentLevel = false;
    bool _once = false;
    bool _immortal = false;
    float _timeScale = 1;
    int _mode = 1;
    bool _holdsSelf = false;
    std::string _step;

    // The scheduler's time scale before the player set its own; it comes back at the end.
    float _previousTimeScale = 1;
    bool _timeScaleChanged = false;

    static AutoPlayer* s_running;
};

} // namespace cocos2d
