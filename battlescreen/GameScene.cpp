/*
 * Runs one battle from set-up to restart. Offline it builds the board, the map layer and the HUD,
 * loads the level, plays an opening cutscene if the level has one and then opens the deck
 * selector, after which the card stacks are made. The deck selector, pause menu and shop are kept
 * in members until onLayerPopped releases them, and the HUDs are off while a pushed layer is up.
 * Mode 4, the duel, has its own set-up and leaves its match on cleanup. A restart empties the
 * lists and goes through the same set-up again.
 */
#include "battlescreen/GameScene.h"

#include <utility>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "profile/Achievements.h"
#include "profile/AdsPlugin.h"
#include "profile/ScoreCounter.h"
#include "profile/SteamAchievements.h"
#include "profile/UserData.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/GLView.h"
#include "battle/GameBoard.h"
#include "battle/units/UnitRobot.h"
#include "battle/LevelParams.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GamePauseLayer.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/ScoreNode.h"
#include "cardscreens/DeckSelector.h"
#include "cards/Reward.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/HotkeyTable.h"
#include "framework/services/KeyboardListener.h"
#include "framework/services/Language.h"
#include "framework/services/MouseHoverScroll.h"
#include "framework/widgets/Scroller.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/shop/ShopLayer2.h"

namespace cocos2d {
namespace {

// The delayed pause of the sounds when the pause menu opens.
const int kPauseSoundsTag = 0x5053;
// The achievement notice, above every layer.
const char* const kAchievementNotice = "ini/gamescene/achievement.xml";
// Far above the orders used for other children, so that pushed layers don't cover the notice.
const int kNoticeZ = 100000;

// Falls back to the window size when there is no view yet.
Size designSize() {
    if (GLView* view = Director::getInstance()->getOpenGLView()) return view->getDesignResolutionSize();
    return Director::getInstance()->getWinSize();
}

// The nodes the tutorials point at, published as "pos_x_<name>" and "pos_y_<name>".
const std::pair<const char*, const char*> kTutorialAnchors[] = {
    {"gi_waves", "gamelayer/interface/scorenode/waves"},
    {"gi_gears", "gamelayer/interface/scorenode/gears"},
    {"gi_health", "gamelayer/interface/scorenode/health"},
    {"card_tower_gunman", "gamelayer/interface/tower_gunman"},
    {"card_hero_ironhand", "gamelayer/interface/hero_ironhand"},
    {"towerplace0", "gamelayer/mainlayer/objects/towerplace0"},
    {"towerplace1", "gamelayer/mainlayer/objects/towerplace1"},
    {"towerplace2", "gamelayer/mainlayer/objects/towerplace2"},
    {"towerplace3", "gamelayer/mainlayer/objects/towerplace3"},
};

} // namespace

GameScene::GameScene() {
    // The hotkeys live in a shared table that belongs to the battle: filled here, emptied by the
    // destructor.
    znMenuItem::loadHotkeys("ini/hotkeys.xml");
    setName("gameScene");
}

GameScene::~GameScene() {
    // The listener is registered under this node's id, so the same id takes it away; left in place
    // it could be called for a scene that is gone.
    OnlineConnector::shared().onConnectionChanged.remove(static_cast<int>(_ID));
    // Dropped without a cleanup (still under another scene when the director ends): the match
    // is left all the same.
    if (_entered) leaveOnlineMatch();
    // The reporter points at this scene's own choice.
    if (mode == 4) setFinishReporting(false);
    HotkeyTable::clear();
}

IntrusivePtr<GameScene> GameScene::create(int level, int mode, bool botOpponent) {
    return make<GameScene>(level, mode, botOpponent);
}

// The level and mode must be stored before either set-up runs, since both the files chosen and the
// level loaded depend on them.
bool GameScene::init(int levelIndex, int levelMode, bool bot) {
    if (!SmartScene::init(IntrusivePtr<Layer>())) return false;
    level = levelIndex;
    mode = levelMode;
    botOpponent = bot;
    NodeExt::load("ini/gamescene/scene.xml");
    if (mode == 4) setupOnline();
    else setupOffline();
    subscribeLostFocus();
    return true;
}

void GameScene::subscribeLostFocus() {
    // A second call must not add a second listener.
    if (_lostFocusListener) return;
    _lostFocusListener = EventListenerCustom::create("lostFocus", [this](EventCustom*) { openPause(); });
    // Tied to this node, the listener is silent while the scene isn't running and is removed
    // together with it.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_lostFocusListener, this);
}

GameBoard* GameScene::getHostedBoard() const {
    // In a duel `boards` is empty, so the board comes from the first map layer instead. Null means
    // that nothing has been set up.
    if (!boards.empty()) return boards.front();
    if (!layers.empty()) return layers.front()->getBoard();
    return nullptr;
}

// --- set-up ---

void GameScene::setupOffline() {
    // The board comes first because the layer is built on it; setView then links it back. If the
    // layer can't be made, both lists stay empty and the rest is skipped, since createInterface
    // takes the front layer without checking.
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    IntrusivePtr<GameLayer> layer = make<GameLayer>(this, board.get());
    if (!layer) return;
    board->setView(layer.get());
    layers.push_back(layer);
    boards.push_back(board);
    setMainLayer(layer);
    createInterface(false);
    loadLevels(false);
    // Last, because it hides the HUD and the robots, which the steps above put in place.
    checkPreRunCutscene();
}

void GameScene::createInterface(bool online) {
    GameLayer* layer = layers.front();
    scoreNode = ScoreNode::create(layer, online ? "ini/gamescene/online_scorenode.xml" : "ini/gamescene/scorenode.xml");
    if (scoreNode) {
        // The score node hangs from the top edge: with a design height of 768 it sits at (0, 768).
        scoreNode->setPosition(Vec2(0, designSize().height));
        scoreNode->showSurvival(mode == 3);
    }
    IntrusivePtr<GameInterface> hud = make<GameInterface>(layer, this, false);
    if (!hud) return;
    hud->NodeExt::load(online ? "ini/gamescene/online_interface.xml" : "ini/gamescene/interface.xml");
    if (scoreNode) hud->addChild(scoreNode);
    layer->addChild(hud);
    layer->setInterface(hud);
}

void GameScene::loadLevels(bool online) {
    // Works on a copy, so a load or an event that changes the layer list can't upset the loop. For
    // each layer the level is loaded before "oncreate" runs, and the board is told only after
    // both.
    for (const auto& layer : std::vector<IntrusivePtr<GameLayer>>(layers)) {
        GameBoard* board = layer->getBoard();
        board->loadLevel(level, mode);
        layer->NodeExt::load(online ? "ini/gamescene/online_gamelayer_actions.xml" : "ini/gamescene/gamelayer_actions.xml");
        layer->runEvent("oncreate");
        board->onLevelLoaded();
    }
}

void GameScene::checkPreRunCutscene() {
    pugi::xml_document doc;
    // The node is just a handle into doc, so doc has to live until the last layer has used it. A
    // missing file gives an empty node and the battle starts at once.
    pugi::xml_node cutscene = xmlLoader::readDocument(doc, GameBoard::getLevelFileName(level, mode)).child("preRunCutscene");
    if (!cutscene) {
        onPreRunEnd();
        return;
    }
    for (const auto& layer : layers) {
        if (GameInterface* hud = layer->getInterface()) hud->setVisible(false);
    }
    showRobots(false);
    // Each layer plays the scene; the first one to end lets the battle go on.
    auto ended = std::make_shared<bool>(false);
    int shown = 0;
    for (const auto& layer : layers) {
        IntrusivePtr<Node> node = GameLayer::createAnimationNode(cutscene, [this, ended] {
            if (*ended) return;
            *ended = true;
            onPreRunEnd();
        });
        if (!node || !layer->getScroller()) continue;
        // Keeps the drawing order that the node's own description gave it.
        layer->getScroller()->addChild(node, node->getLocalZOrder());
        ++shown;
    }
    // A scene that cannot be read must not hold the battle back.
    if (shown == 0) {
        *ended = true;
        onPreRunEnd();
    }
}

void GameScene::onPreRunEnd() {
    for (const auto& layer : layers) {
        if (GameInterface* hud = layer->getInterface()) hud->setVisible(true);
    }
    showRobots(true);
    // A duel goes on without a deck choice here.
    if (mode != 4) openDeckSelector();
}

// Only the offline boards: the duel's boards are not in `boards` and keep their robots shown.
void GameScene::showRobots(bool shown) {
    for (const auto& board : boards)
        if (UnitRobot* robot = board ? board->getRobot() : nullptr) robot->setVisible(shown);
}

void GameScene::openDeckSelector() {
    deckSelector = make<DeckSelector>(this);
    // The answer arrives in onLayerPopped, which tells a cancelled choice from a made one.
    if (deckSelector) pushLayer(deckSelector, true, false);
}

void GameScene::publishTutorialPosition() {
    for (const auto& anchor : kTutorialAnchors) {
        Node* node = getNodeByPath(this, anchor.second);
        if (!node) continue;
        // A node's position is given in its parent's space, so the parent converts it. Anchors
        // that can't be found are skipped and leave their macros as they were.
        const Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(node->getPosition())
                                             : node->getPosition();
        xmlLoader::setMacro(std::string("pos_x_") + anchor.first, toStr<float>(world.x));
        xmlLoader::setMacro(std::string("pos_y_") + anchor.first, toStr<float>(world.y));
    }
}

// --- scene life ---

void GameScene::onEnter() {
    SmartScene::onEnter();
    _entered = true;
    MouseHoverScroll::shared().setEnabled(true);
    KeyboardListener::shared().setEnabled(true);
    // An achievement reached in the battle shows a short notice over it.
    Achievements::shared().unlockHandler = [this](const std::string& name) { showAchievement(name); };
}

void GameScene::onExit() {
    SmartScene::onExit();
    MouseHoverScroll::shared().setEnabled(false);
    Achievements::shared().unlockHandler = nullptr;
}

void GameScene::showAchievement(const std::string& name) {
    // The macro has to be in place while the notice is loaded, as its description takes the
    // achievement's translated name from it.
    MacroScope macros{{"achievement_name", Language::shared().string(name)}};
    IntrusivePtr<Node> notice = xmlLoader::loadNode(kAchievementNotice);
    if (!notice) return;
    notice->setName("achievement_notice");
    addChild(notice.get(), kNoticeZ);
}

void GameScene::cleanup() {
    // The director calls cleanup when the scene is popped or replaced, but not when another one is
    // pushed over it, so a covered duel keeps its match.
    leaveOnlineMatch();
    SmartScene::cleanup();
}

void GameScene::reset() {
    SmartScene::reset();
    // Layers go before the boards they were built on.
    layers.clear();
    boards.clear();
    pauseLayer.reset();
    shopLayer.reset();
    statisticsLayer.reset();
}

void GameScene::onLayerPushed(IntrusivePtr<Layer> layer) {
    for (size_t i = 0; i < layers.size() && i < 2; ++i) {
        GameInterface* hud = layers[i]->getInterface();
        // A battle layer that is itself being pushed keeps its own HUD usable; any other layer on
        // top switches the HUD off.
        if (hud && layers[i].get() != layer.get()) hud->setEnabled(false);
    }
}

void GameScene::onLayerPopped(IntrusivePtr<Layer> layer) {
    for (size_t i = 0; i < layers.size() && i < 2; ++i) {
        // A finished battle's HUD stays off while its result is on the way.
        GameBoard* board = layers[i]->getBoard();
        if (board && board->isFinished()) continue;
        if (GameInterface* hud = layers[i]->getInterface()) hud->setEnabled(true);
    }
    if (deckSelector && layer.get() == deckSelector.get()) {
        IntrusivePtr<DeckSelector> selector = deckSelector;
        // The member is emptied first, so the selector no longer counts as open whatever follows;
        // the local reference still lets its answer be read.
        deckSelector.reset();
        if (selector->cancelled) {
            // Without a deck there is no battle to play, so cancelling leaves the scene.
            Director::getInstance()->popScene();
            return;
        }
        if (!layers.empty()) {
            if (GameInterface* hud = layers.front()->getInterface()) hud->createCardStacks();
        }
        // After the card stacks, because the card anchors are looked up under the HUD.
        publishTutorialPosition();
        return;
    }
    if (pauseLayer && layer.get() == pauseLayer.get()) {
        // Until this is cleared openPause returns at once, so the menu couldn't be opened again.
        pauseLayer.reset();
        resumePausedSounds();
    }
    if (waitOpponentLayer && layer.get() == waitOpponentLayer.get()) waitOpponentLayer.reset();
    if (shopLayer && layer.get() == shopLayer.get()) shopLayer.reset();
}

// --- panels ---

void GameScene::openPause() {
    // A lost focus can call this at any time, also with a menu already up.
    if (pauseLayer || shopLayer) return;
    Action* pauseSounds = Sequence::create(DelayTime::create(0.1f), CallFunc::create([this] {
        // The music's state must be read before pauseAll, which would make it look paused in every
        // case. Music that was playing is resumed at once, so only the other sounds fall silent;
        // music already paused is noted for resumePausedSounds.
        const int music = AudioEngine::shared().getMusicId();
        const auto state = music != -1 ? experimental::AudioEngine::getState(music) : experimental::AudioState::ERROR;
        experimental::AudioEngine::pauseAll();
        if (state == experimental::AudioState::PLAYING) experimental::AudioEngine::resume(music);
        soundsPausedByPause = true;
        musicPausedBeforePause = state == experimental::AudioState::PAUSED;
    }));
    pauseSounds->setTag(kPauseSoundsTag);
    runAction(pauseSounds);
    IntrusivePtr<GamePauseLayer> pause =
        make<GamePauseLayer>(this, mode == 4 ? "ini/gamescene/online_pause.xml" : "ini/gamescene/pause.xml");
    if (!pause) return;
    pauseLayer = pause;
    // In a duel the menu goes above the opponent's board, which was pushed over the scene.
    pushLayer(pause, mode != 4, mode != 4);

    UserData& user = UserData::shared();
    const Config& config = Config::shared();
    if (!user.getBool("was_purchase", false) && user.getInt("unshowad", 0) == 0 && config.getBool("useAds") &&
        config.getBool("showAdInPause")) {
        AdsPlugin::shared().cacheInterstitial();
        // Shown half a second after the request to cache it, which gives the advertisement some
        // time to load.
        runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([this] { showInterstitial("pause"); })));
    }
}

void GameScene::resumePausedSounds() {
    // If the menu closes within the 0.1 seconds before the sounds are paused, this cancels the
    // pause. The flag is then still false and there is nothing to resume.
    stopActionByTag(kPauseSoundsTag);
    if (!soundsPausedByPause) return;
    soundsPausedByPause = false;
    experimental::AudioEngine::resumeAll();
    const int music = AudioEngine::shared().getMusicId();
    // resumeAll also wakes music that was paused before the menu opened, so that music is paused
    // again.
    if (musicPausedBeforePause && music != -1) experimental::AudioEngine::pause(music);
}

void GameScene::showInterstitial(const std::string& place) {
    UserData& user = UserData::shared();
    // Asked again although openPause has checked, because a purchase may have been made during the
    // delay.
    if (user.getBool("was_purchase", false) || user.getInt("unshowad", 0) != 0) return;
    AdsPlugin& ads = AdsPlugin::shared();
    ParamCollection event;
    event.set("event", "AdsInterstitial");
    event.set("network", Config::shared().get("adsTypeInterstitial"));
    event.set("ad_availabled", toStr<bool>(ads.isInterstitialAvailable()));
    event.set("internet", "yes");
    event.set("level_index", toStr(level));
    event.set("level_mode", levelTypeName(mode));
    event.set("player_progress", toStr(user.getInt("level_passed", 0)));
    event.set("place", place);
    // Sent before the advertisement is shown and whether or not one is ready; "ad_availabled"
    // records which it was.
    ads.sendStatistic(event);
    ads.showInterstitial();
}

void GameScene::openShop(Ref*, bool secondTab) {
    // There is no shop in a duel, and only one at a time elsewhere. While it is open the pause
    // menu stays closed too.
    if (mode == 4 || shopLayer) return;
    IntrusivePtr<ShopLayer2> shop = ShopLayer2::create(2, secondTab ? 2 : 3);
    if (!shop) return;
    shopLayer = shop;
    pushLayer(shop, true, false);
}

// --- level end ---

void GameScene::prepareRewards(FinishLevelParams params) {
    // In mode 3 the waves survived take the place of the stars: 12 waves pass 12, while a
    // three-star win in another mode passes 3. The result is kept for showStatistics, so this has
    // to run first.
    rewards = LevelParams::shared().obtainLevelRewards(level, mode == 3 ? params.wavesDone : params.stars, mode);
}

IntrusivePtr<LevelStatisticLayer> GameScene::showStatistics(int resultType, FinishLevelParams* params) {
    setPushMode(0);
    statisticsLayer = make<LevelStatisticLayer>(this, resultType, params);
    if (!statisticsLayer) return statisticsLayer;
    // Without stars there is nothing to show, except in mode 3, whose rewards don't depend on
    // stars. params may be null.
    if ((params && params->stars > 0) || mode == 3) statisticsLayer->showRewards(rewards);
    if (mode == 4) onOnlineStatistics(statisticsLayer.get());
    return statisticsLayer;
}

// Restarts only if the player's score covers the level's price; having exactly the price is
// enough, so 5 passes for a price of 5. Nothing is taken here. A duel follows its own rules.
bool GameScene::requestRestart(Layer* from) {
    if (mode == 4) return requestOnlineRestart(from);
    auto* statistics = dynamic_cast<LevelStatisticLayer*>(from);
    const LevelParams::LevelPay pay = LevelParams::shared().getLevelPay(level, mode);
    if (ScoreCounter::shared().getScore(pay.scoreType) >= pay.amount) {
        restart();
        return true;
    }
    // Only the statistics screen can show the shortage; for other layers the false result is the
    // whole answer.
    if (statistics) statistics->showNotEnough(kScoreFuel);
    return false;
}

void GameScene::restart() {
    statisticsLayer.reset();
    // The old layers and boards must be gone before the set-up, which adds to the same lists;
    // otherwise layers.front() would still be the old battle.
    reset();
    if (mode == 4) setupOnline();
    else setupOffline();
}

bool GameScene::runBoardEvent(const std::string& name) {
    bool found = false;
    // The copy holds a reference to each board, so an event that restarts the battle and empties
    // the list can't destroy the board it runs on.
    for (const auto& board : std::vector<IntrusivePtr<GameBoard>>(boards)) {
        if (!board->getEvents().count(name)) continue;
        found = true;
        board->runEvents(name);
    }
    // False when no board knows the event, which is always so in a duel, as its boards aren't in
    // this list.
    return found;
}

} // namespace cocos2d
