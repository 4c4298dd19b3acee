#pragma once
// The scene of one battle: the board (two in an online duel) with its map layer, the HUD with
// its counters, and the panels over them: the deck selector that opens first and lets the
// battle run once it closes, the pause menu, the shop, the wait for the opponent and the
// statistics at the end. A restart rebuilds everything but the scene itself.
#include <string>
#include <vector>

#include "battle/BoardHost.h"
#include "battle/FinishLevelParams.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/SmartScene.h"
#include "online/OnlineConnector.h"

namespace pugi {
class xml_node;
}

namespace cocos2d {

class DeckSelector;
class EventListenerCustom;
class GameBoard;
class GameLayer;
class LayerExt;
class LevelStatisticLayer;
class Reward;
class ScoreNode;

class GameScene : public SmartScene, public NodeExt, public BoardHost {
public:
    GameScene();
    ~GameScene() override;
    // Level from 0; mode 1 normal, 2 hard, 3 survival, 4 online duel.
    static IntrusivePtr<GameScene> create(int level, int mode, bool botOpponent = false);

    using SmartScene::init;
    // False only when the scene itself cannot be made.
    bool init(int level, int mode, bool botOpponent);

    Node* asNode() override { return this; }
    bool init() override { return SmartScene::init(); }

    void onEnter() override;
    // Leaving the screen under a scene pushed over it keeps the duel; only cleanup ends it.
    void onExit() override;
    // The director cleans a scene that goes for good (popped or replaced): a duel ends there.
    void cleanup() override;
    void reset() override;
    void onLayerPushed(IntrusivePtr<Layer> layer) override;
    void onLayerPopped(IntrusivePtr<Layer> layer) override;

    virtual int getLevel() const { return level; }
    virtual int getMode() const { return mode; }
    virtual bool isBotOpponent() const { return botOpponent; }

    // The player's board: the offline board, else the first layer's board.
    GameBoard* getHostedBoard() const override;

    void openPause();
    // Called when the pause menu closes.
    void resumePausedSounds();
    // The short notice of an achievement reached.
    void showAchievement(const std::string& name);
    // The sender is not used; the HUD's shop opens on its second tab.
    void openShop(Ref* sender, bool secondTab);
    void prepareRewards(FinishLevelParams params);
    // 0 defeat, 1 victory, 2 end of survival. The caller pushes the layer.
    IntrusivePtr<LevelStatisticLayer> showStatistics(int resultType, FinishLevelParams* params);
    // True when the battle was rebuilt; `from` is told what stands in the way.
    bool requestRestart(Layer* from);
    void restart();
    // True when some board had the list.
    bool runBoardEvent(const std::string& name);

    // --- set-up ---
    void setupOffline();
    void setupOnline();
    // Score node and player HUD; the file names differ online.
    void createInterface(bool online);
    // Loads the level of every layer's board and runs the layers' creation lists.
    void loadLevels(bool online);
    void checkPreRunCutscene();
    void onPreRunEnd();
    // The robots of the offline boards, hidden while the pre-run scene plays.
    void showRobots(bool shown);
    void openDeckSelector();
    void openWaitOpponent();
    void startOnlineBoards();
    void publishTutorialPosition();
    // The interstitial advertisement with its analytics record.
    void showInterstitial(const std::string& place);

    // --- online duel ---
    void onConnectionChanged(bool connected);
    void setFinishReporting(bool on);
    void onOpponentFinishAction(bool ok, FinishAction action);

    const std::vector<IntrusivePtr<GameLayer>>& getLayers() const { return layers; }
    const std::vector<IntrusivePtr<GameBoard>>& getBoards() const { return boards; }

    // Index 0 the player's, index 1 the opponent's.
    std::vector<IntrusivePtr<GameLayer>> layers;
    // The offline board; online boards are held by their layers alone.
    std::vector<IntrusivePtr<GameBoard>> boards;
    IntrusivePtr<ScoreNode> scoreNode;
    int level = 0;
    int mode = 1;
    bool botOpponent = false;
    IntrusivePtr<Layer> pauseLayer;
    // The pause menu paused the sounds (a moment after it opened); closing it resumes them,
    // and leaves the music paused when it was paused before.
    bool soundsPausedByPause = false;
    bool musicPausedBeforePause = false;
    IntrusivePtr<Layer> shopLayer;
    IntrusivePtr<DeckSelector> deckSelector;
    IntrusivePtr<LayerExt> waitOpponentLayer;
    IntrusivePtr<LevelStatisticLayer> statisticsLayer;
    FinishAction opponentFinishAction = FinishAction::Wait;
    FinishAction ownFinishAction = FinishAction::Wait;
    int attemptCount = 0;
    std::vector<IntrusivePtr<Reward>> rewards;

    // online duel (mode 4 paths of the methods above)
    // requestRestart's check in a duel: the bet in gold; true when the battle was rebuilt.
    bool requestOnlineRestart(Layer* from);
    // showStatistics' step in a duel: the bot's comment, or the finish reporting.
    void onOnlineStatistics(LevelStatisticLayer* statistics);
    // The scene's going away in a duel against a person: break is sent at once, once.
    void leaveOnlineMatch();

private:
    void subscribeLostFocus();
    // Owned by the event dispatcher.
    EventListenerCustom* _lostFocusListener = nullptr;
    // The scene has been on the screen; the match was left (break sent).
    bool _entered = false;
    bool _matchLeft = false;
    // The player asked for a rematch on the result screen shown (one request per screen).
    bool _rematchAsked = false;
    bool _duelCardsDealt = false;
};

} // namespace cocos2d
