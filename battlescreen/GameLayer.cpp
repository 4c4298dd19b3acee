/*
 * Shows one battle board and carries out what the board asks of its view. init builds the scroller
 * and the "objects" node, loadLevelMap fills them and then starts the board, and onLevelStarted
 * schedules update, which steps the board until handOffResult unschedules it. In between, the
 * board's calls become nodes under "objects", HUD calls, sounds and tutorial events. The end runs
 * from onLevelFinished through showResult to handOffResult, with mode 4 taking its own path first.
 * Subscriptions are keyed by the layer's _ID, and the scheduler's time scale is shared with the
 * whole program, so both must be undone when the layer leaves.
 */
#include "battlescreen/GameLayer.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "profile/AdsPlugin.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"
#include "audio/include/AudioEngine.h"
#include "online/OnlineConnector.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/GLView.h"
#include "battle/GameBoard.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitRobot.h"
#include "battlescreen/Decoration.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/ShootsEffects.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"
#include "battlescreen/UnitInfoIcon.h"
#include "battlescreen/WaveIcon.h"
#include "cards/CardsController.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/CSLoader.h"
#include "compat_crt.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/widgets/Highlighter.h"
#include "framework/widgets/Scroller.h"
#include "framework/widgets/SmartScene.h"
#include "base/FileUtils.h"

namespace cocos2d {
namespace {

const float kPlaceRadius = 70;
const float kResultDelay = 1.5f;
// Far above the depth z of ordinary map positions, so fireworks are drawn over the units around
// them.
const int kFireworksZ = 99999;

// The design resolution belongs to the GL view; without a view the director's window size stands
// in, so callers get a size in either case.
Size designSize() {
    if (GLView* view = Director::getInstance()->getOpenGLView()) return view->getDesignResolutionSize();
    return Director::getInstance()->getWinSize();
}

// A side we divide by: 0 would make the scale infinite, so it counts as 1.
float ratio(float numerator, float side) { return side == 0 ? 1.0f : numerator / side; }

// On a false return unit is null, never a stale pointer from the previous child of a loop.
bool isUnit(Node* node, Unit*& unit) {
    unit = dynamic_cast<Unit*>(node);
    return unit != nullptr;
}

} // namespace

GameLayer::GameLayer() = default;

// The handlers registered elsewhere capture this as a bare pointer, so each list has to forget the
// id before the object is gone. The gears observer and the tap handler are dropped only here; the
// drag and robot handlers are usually gone since onExit, but are removed here as well.
GameLayer::~GameLayer() {
    const int id = static_cast<int>(_ID);
    CardsController& cards = CardsController::shared();
    cards.observerCardTap.remove(id);
    cards.observerCardDragBegan.remove(id);
    cards.observerCardDragMoved.remove(id);
    cards.observerCardDragEnded.remove(id);
    ScoreCounter::shared().getObserver(kScoreGears).remove(id);
    OnlineConnector::shared().onGameResult.remove(id);
    if (UnitRobot* robot = board ? board->getRobot() : nullptr) robot->skillPrepared.remove(id);
    if (board) {
        board->clear();
        // Only this layer's own claim is withdrawn: a board that has been given another view in
        // the meantime keeps it.
        if (board->getView() == this) board->setView(nullptr);
    }
    // Nothing of one battle's effects may live into the next.
    clearShootsEffectsRegistries();
    // The scheduler outlives the battle, so a fast speed left on would also run the next scene at
    // that rate.
    Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}

// Builds the parts that do not depend on the level; the map comes later through loadLevelMap,
// which needs the scroller, "objects" and the highlighter made here. A false return means the base
// layer failed and nothing else was set up.
bool GameLayer::init(GameScene* owner, GameBoard* shown) {
    if (!Layer::init()) return false;
    scene = owner;
    board = shown;

    const Size design = designSize();
    const Size window = Director::getInstance()->getWinSize();
    Size mapSize = Config::shared().get<Size>("levelMapSize");
    if (mapSize.width <= 0 || mapSize.height <= 0) {
        logMessage("levelMapSize [%s] is no size; 1024x768 taken", Config::shared().get("levelMapSize").c_str());
        mapSize = Size(1024, 768);
    }

    scroller = Scroller::create();
    scroller->setName("mainlayer");
    scroller->setViewSize(design);
    scroller->setContentSize(design);
    scroller->setZoomEnabled(Config::shared().getBool("scrollerEnabled"));
    addChild(scroller);
    // The larger of the two ratios makes the map cover the window. With a window of 1024x768 and a
    // map of 2048x1024 these are 0.5 and 0.75, so 0.75 is taken and the width overhangs.
    // loadLevelMap sets the scale again from the real picture.
    scroller->setScaleTarget(std::max(window.width / mapSize.width, window.height / mapSize.height));

    objects = Node::create();
    objects->setName("objects");
    scroller->addChild(objects, 1);
    scroller->setContentSize(mapSize);
    scroller->setPosition(Vec2::ZERO);
    setName("gamelayer");

    // Bound to the layer's life and not to onEnter and onExit, so the upgrade icons follow the
    // gears even while another scene covers the battle.
    ScoreCounter::shared().getObserver(kScoreGears).add(static_cast<int>(_ID), [this](int gears) {
        refreshUpgradeIcons(gears);
    });

    // Loaded only after the scroller and "objects" exist and carry their names, so the description
    // and its "oncreate" event meet a tree that is already built.
    NodeExt::load("ini/gamescene", "gamelayer.xml");
    runEvent("oncreate");

    // Created here but added to the scroller only in loadLevelMap; until then the member pointer
    // is what keeps it alive.
    highlighter = Highlighter::create();
    highlighter->setDownscale(1.0f);
    highlighter->setRebuildOnEnter(true);
    return true;
}

// Runs on every return to the stage, not just the first, so it restores what onExit took away: the
// fires, the time scale and the drag subscriptions. The music is chosen by whether a wave has
// started.
void GameLayer::onEnter() {
    LayerExt::onEnter();
    AudioEngine& audio = AudioEngine::shared();
    audio.playMusic(board && board->isWaveStarted() ? "##music_gamebattle##" : "##music_gamepeace##");
    const int music = audio.getMusicId();
    // resumeAll below wakes every paused sound, the music included. The state is read beforehand
    // so that music which was paused on arrival can be paused again afterwards.
    const bool musicPaused =
        music != -1 && experimental::AudioEngine::getState(music) == experimental::AudioState::PAUSED;
    experimental::AudioEngine::resumeAll();
    if (musicPaused) experimental::AudioEngine::pause(music);
    for (Node* child : objects->getChildren()) {
        Unit* unit = nullptr;
        if (!isUnit(child, unit)) continue;
        if (Node* fire = unit->getChildByName("fire")) fire->setVisible(true);
    }
    if (fastSpeed) Director::getInstance()->getScheduler()->setTimeScale(2.0f);
    subscribeCardLists();
}

// fastSpeed itself is left alone: only the shared scheduler goes back to normal, and the flag
// tells onEnter to speed it up again.
void GameLayer::onExit() {
    LayerExt::onExit();
    setKeyboardEnabled(false);
    for (Node* child : objects->getChildren()) {
        Unit* unit = nullptr;
        if (!isUnit(child, unit)) continue;
        if (Node* fire = unit->getChildByName("fire")) fire->setVisible(false);
    }
    Director::getInstance()->getScheduler()->setTimeScale(1.0f);
    unsubscribeDragLists();
}

// The scheduler has already multiplied dt by its time scale, so dt is game time; the scale goes
// along as a separate value. Calls arrive only between onLevelStarted and handOffResult.
void GameLayer::update(float dt) {
    if (board) board->advance(dt, Director::getInstance()->getScheduler()->getTimeScale());
}

void GameLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

bool GameLayer::setProperty(const std::string& name, const std::string& value) {
    if (name == "shake") {
        // The strength sets both reach and duration. For "2", d is 4 and t is 0.1, so the 15 moves
        // take 1.5 seconds and swing up to 8 points from the start.
        const float s = strTo<float>(value);
        const float d = 2 * s;
        const float t = 0.05f * s;
        // The offsets are relative and come in groups that each add up to zero, for example d,
        // -2d, d. The layer therefore ends where it began; a changed entry must be balanced within
        // the list or each shake would leave the layer displaced.
        const Vec2 offsets[] = {{0, d},          {0, -2 * d},    {0, d},          {-d / 2, 0}, {d, 0},
                                {-d / 2, 0},     {0, 2 * d},     {0, -4 * d},     {0, 2 * d},  {-3 * d / 4, 0},
                                {3 * d / 2, 0},  {-3 * d / 4, 0}, {0, -2 * d},    {0, 4 * d},  {0, -2 * d}};
        Vector<FiniteTimeAction*> moves;
        for (const Vec2& offset : offsets) moves.pushBack(MoveBy::create(t, offset));
        runAction(Sequence::create(moves));
        return true;
    }
    return LayerExt::setProperty(name, value);
}

// --- the map ---

void GameLayer::loadLevelMap(int level, const pugi::xml_node& root) {
    // A "background" element wins over the "bg" attribute, and without either the picture is
    // numbered from one: level 0 takes images/maps/map1.jpg. When the element is used, path only
    // serves the log messages.
    std::string path = root.attribute("bg").as_string();
    if (path.empty()) path = "images/maps/map" + toStr(level + 1) + ".jpg";
    if (pugi::xml_node xml = root.child("background")) {
        background = xmlLoader::loadNode<Sprite>(xml);
    } else {
        background = createImageSprite(path);
        // With the anchor in the corner, picture points and map points coincide. A background
        // described in XML keeps the anchor its description gives it.
        if (background) background->setAnchorPoint(Vec2::ZERO);
    }
    if (!background) {
        logMessage("map picture [%s] is missing", path.c_str());
    } else {
        scroller->addChild(background, -1);
        background->setLocalZOrder(-99999);
    }
    // One step above the picture's -99999 and below "objects" at 1, so drawn routes lie on the
    // ground and under the units.
    scroller->addChild(highlighter, -99998);

    const Size window = Director::getInstance()->getWinSize();
    Size picture = background ? background->getContentSize() : Size();
    if (picture.width <= 0 || picture.height <= 0) {
        logMessage("map picture [%s] has no size; the view size taken", path.c_str());
        picture = scroller->getViewSize();
    }
    // A battle's map covers the view and scrolls; a duel's board shows whole, beside the other.
    const float fitHeight = ratio(window.height, picture.height), fitWidth = ratio(window.width, picture.width);
    const bool duel = board && board->getMode() == 4;
    // With a window of 1024x768 and a picture of 2048x1024 the height ratio is 0.75 and the width
    // ratio 0.5. A battle takes 0.75 and hides part of the width; a duel takes 0.5 and leaves part
    // of the height empty.
    const float fitted = duel ? std::min(fitHeight, fitWidth) : std::max(fitHeight, fitWidth);
    // The scroller re-applies its kept scale every frame: both are set, or the first frame undoes it.
    scroller->setScale(fitted);
    scroller->setScaleTarget(fitted);
    scroller->setScrollContentSize(picture);
    scroller->update(0);
    scroller->setMaxScale(1.5f);
    scroller->setZoomOutFactor(1.5f);
    if (Config::shared().getBool("scrollerEnabled")) {
        const Size view = scroller->getViewSize();
        // With zooming enabled this replaces the scale fitted above, for a duel too: the picture
        // covers the scroller's view, but the scale stays between 0.1 and 1.5. The upper bound
        // matches the maximum set above and wins over covering, so a very small picture may not
        // fill the view.
        const float scale = std::min(
            std::max({ratio(view.width, picture.width), ratio(view.height, picture.height), 0.1f}), 1.5f);
        scroller->setScale(scale);
        scroller->setScaleTarget(scale);
    }

    // Mode 1 reads the "normal" element and every other mode "hard". A level without the wanted
    // element falls back to the root, so its attributes can stand there directly.
    pugi::xml_node levelNode = root.child(board && board->getMode() == 1 ? "normal" : "hard");
    if (!levelNode) levelNode = root;

    for (pugi::xml_node xml : root.child("decorations").children()) {
        if (IntrusivePtr<Decoration> decoration = createDecoration(xml)) addToObjects(decoration);
    }
    for (pugi::xml_node xml : root.child("animations").children()) {
        if (IntrusivePtr<Node> node = createAnimationNode(xml, std::function<void()>()))
            scroller->addChild(node, node->getLocalZOrder());
    }
    if (interface && !interface->isPassive())
        interface->setWaveCooldown(levelNode.attribute("wave_cooldown").as_float(20.0f));

    pugi::xml_document params;
    for (pugi::xml_node xml : xmlLoader::readDocument(params, "ini/gameparams.xml").children()) {
        // Parsed as long long and clamped before the cast, so a huge number cannot overflow int:
        // 5000000000 becomes 1000000000, and a negative or unreadable value becomes 0. If the
        // entry is absent the member keeps its 0, and early waves earn no bonus.
        if (std::string(xml.attribute("name").as_string()) == "max_score_for_start_wave")
            maxScoreForStartWave = static_cast<int>(std::clamp<long long>(
                std::strtoll(xml.attribute("value").as_string(), nullptr, 10), 0, 1000000000));
    }

    // Comes after the picture, scale, decorations and wave settings, so that whatever the board
    // asks of its view while starting finds the map ready and getMapSize valid.
    if (board) board->startGame();

    // The developer menu's label belongs to the HUD.
    Node* devLabel = interface ? interface->getChildByName("devMenuLevelNumber") : nullptr;
    if (auto* label = dynamic_cast<Label*>(devLabel)) {
        char text[32];
        std::snprintf(text, sizeof(text), "Level #%d", level + 1);
        label->setString(text);
    }
}

Size GameLayer::getMapSize() const { return scroller ? scroller->getScrollContentSize() : Size(); }

// Builds a decoration without adding it to the map; loadLevelMap does that through addToObjects. A
// missing description file is logged and yields null, which costs the level that one decoration
// only.
IntrusivePtr<Decoration> GameLayer::createDecoration(const pugi::xml_node& xml) {
    const std::string name = xml.name();
    const std::string actionText = xml.attribute("action").as_string();
    const Vec2 position(xml.attribute("x").as_float(0), xml.attribute("y").as_float(0));
    const float z = xml.attribute("z").as_float(0);
    const std::string file = "ini/maps/animations/" + name + ".xml";
    if (!FileUtils::getInstance()->isFileExist(file)) {
        logMessage("decoration [%s] has no description: %s", name.c_str(), file.c_str());
        return IntrusivePtr<Decoration>();
    }
    IntrusivePtr<Decoration> decoration = Decoration::create();
    if (!decoration) return decoration;
    // The shared description is loaded first and the level's own name, position and z are set
    // after it, so the level's values win over those in the file.
    xmlLoader::load(file, decoration.get());
    decoration->setName(name);
    decoration->setPosition(position);
    decoration->setHomePosition(position);
    // A z of 0 counts as not given, and the depth then follows from the position. addToObjects
    // reads 0 the same way, so a decoration cannot be pinned to exactly 0 unless its position
    // gives that.
    decoration->setLocalZOrder(z != 0 ? Unit::clampedZOrder(z) : depthZ(position));
    decoration->setActionText(actionText);
    if (!actionText.empty()) {
        if (IntrusivePtr<Action> action = xmlLoader::buildAction(actionText)) decoration->setAction(action);
    }
    return decoration;
}

IntrusivePtr<Node> GameLayer::createAnimationNode(const pugi::xml_node& xml, const std::function<void()>& onLastFrame) {
    const std::string file = xml.attribute("scene").as_string();
    // Only the first character counts: "true", "yes" and "1" loop, "false" plays once. A missing
    // attribute reads as an empty string, whose first character is the terminator, so it plays
    // once too.
    const char first = xml.attribute("loop").as_string()[0];
    const bool loop = first == '1' || first == 'T' || first == 'Y' || first == 't' || first == 'y';
    const std::string scaleText = xml.attribute("scale").as_string();
    const Vec2 scale = scaleText.empty() ? Vec2(1, 1) : strTo<Point>(scaleText);
    const int z = static_cast<int>(std::strtol(xml.attribute("z").as_string("0"), nullptr, 10));
    IntrusivePtr<Node> node(CSLoader::createNode(file));
    cocostudio::timeline::ActionTimeline* timeline = CSLoader::createTimeline(file);
    if (!node || !timeline) {
        logMessage("animation scene [%s] cannot be read", file.c_str());
        return IntrusivePtr<Node>();
    }
    if (onLastFrame) timeline->setLastFrameCallFunc(onLastFrame);
    timeline->gotoFrameAndPlay(0, loop);
    const Size visible = Director::getInstance()->getVisibleSize();
    node->setPosition(Vec2(visible.width / 2, visible.height / 2));
    node->setScale(scale.x, scale.y);
    // The timeline is an action and advances only while a node runs it; gotoFrameAndPlay alone
    // just sets its frame and loop flag.
    node->runAction(timeline);
    node->setLocalZOrder(z);
    return node;
}

// Through the units' clamp: a y out of int's range (or not a number) must not overflow.
int GameLayer::depthZ(const Vec2& position) { return Unit::clampedZOrder(-position.y); }

// Lower on the screen means nearer the viewer: y 100 gives z -100 and is drawn over y 300 with
// -300. The position must therefore be set before the call. The node's own z is read first because
// addChild overwrites it, and it is put back when it is not 0.
void GameLayer::addToObjects(Node* node) {
    if (!node || !objects) return;
    const int own = node->getLocalZOrder();
    objects->addChild(node, depthZ(node->getPosition()));
    if (own != 0) node->setLocalZOrder(own);
}

void GameLayer::setInterface(GameInterface* hud) { interface = hud; }

// Decides which news the HUD gets. Cards, wave starts and enabling at the level start go to a
// passive HUD as well, while wave icons, hero events and finished waves go to an active one alone.
bool GameLayer::hasActiveInterface() const { return interface && !interface->isPassive(); }

// --- tower places ---

Node* GameLayer::addTowerPlace(const TowerPlaceInfo& info) {
    // A place within the isometric radius of an existing one is refused, and the caller gets null.
    if (getTowerPlaceAt(info.position)) return nullptr;
    IntrusivePtr<TowerPlace> place = TowerPlace::create(info);
    if (!place) return nullptr;
    int index = -1;
    // If place 1 of 0, 1 and 2 was removed, its record holds the position and 1. Adding at an
    // equal position brings back "towerplace1" and drops the record, while a new position gets 3.
    // The counter never goes back, so an index is not handed out twice.
    for (auto it = _removedPlaces.begin(); it != _removedPlaces.end(); ++it) {
        if (it->first == info.position) {
            index = it->second;
            _removedPlaces.erase(it);
            break;
        }
    }
    if (index < 0) index = _nextPlaceIndex++;
    place->setName("towerplace" + toStr(index));
    place->setIndex(index);
    towerPlaces.push_back(place);
    addToObjects(place);
    return place;
}

void GameLayer::removeTowerPlace(Node* node) {
    auto it = std::find_if(towerPlaces.begin(), towerPlaces.end(),
                           [node](const IntrusivePtr<TowerPlace>& place) { return place.get() == node; });
    if (it != towerPlaces.end()) {
        // This second reference keeps the place alive while it is detached from its parent and
        // erased from the list, both of which give up their own.
        IntrusivePtr<TowerPlace> place = *it;
        _removedPlaces.emplace_back(place->getPosition(), place->getIndex());
        place->removeFromParentAndCleanup(true);
        towerPlaces.erase(it);
        selectedPlace.reset();
    }
    if (hasActiveInterface()) previewTowerAt(Vec2(-9999, -9999), std::string());
}

Node* GameLayer::getSelectedTowerPlace() { return selectedPlace; }

std::string GameLayer::getTowerPlaceAngles(Node* node) {
    auto* place = dynamic_cast<TowerPlace*>(node);
    return place ? place->getTowerAngles() : std::string();
}

// The isometric test only admits candidates; among them the plain distance decides. An empty
// result means that no place is near enough, which addTowerPlace takes as room for a new one.
IntrusivePtr<TowerPlace> GameLayer::getTowerPlaceAt(const Vec2& point) const {
    IntrusivePtr<TowerPlace> best;
    float bestDistance = 0;
    for (const auto& place : towerPlaces) {
        if (!isInIsometricRadius(place->getPosition(), point, kPlaceRadius)) continue;
        const float distance = place->getPosition().distance(point);
        if (!best || distance < bestDistance) {
            best = place;
            bestDistance = distance;
        }
    }
    return best;
}

IntrusivePtr<TowerPlace> GameLayer::getTowerPlaceByName(const std::string& name) const {
    for (const auto& place : towerPlaces)
        if (place->getName() == name) return place;
    return IntrusivePtr<TowerPlace>();
}

// An empty pointer clears the selection. The preview is dropped in either case, even when the same
// place is selected again.
void GameLayer::setSelectedTowerPlace(const IntrusivePtr<TowerPlace>& place) {
    selectedPlace = place;
    if (preview) {
        preview->hideRadius();
        preview->hideTower();
        preview->destroy();
        preview.reset();
    }
}

// The pointers are borrowed from the children of "objects", so they hold only as long as those
// nodes stay on the map; they should not be kept across frames.
std::vector<Decoration*> GameLayer::getDecorations(const std::string& name) const {
    std::vector<Decoration*> found;
    if (!objects) return found;
    for (Node* child : objects->getChildren()) {
        auto* decoration = dynamic_cast<Decoration*>(child);
        if (decoration && decoration->getName() == name) found.push_back(decoration);
    }
    return found;
}

// --- the HUD's share ---

void GameLayer::addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) {
    if (hasActiveInterface()) interface->addWaveIcon(lane, routeType, delay);
}

void GameLayer::addCard(const std::string& name, int slot) {
    if (interface) interface->addCard(name, slot);
}

void GameLayer::onHeroDestroyed(Unit* hero) {
    if (hasActiveInterface()) interface->onHeroDestroyed(hero);
}

void GameLayer::prepareRewards(FinishLevelParams result) {
    if (scene) scene->prepareRewards(result);
}

// --- the battle's life ---

void GameLayer::onLevelStarted() {
    AudioEngine::shared().playEffect("audio/sound/game_start.mp3");
    if (interface) interface->setEnabled(true);
    scheduleUpdate();
    // Level numbers start at 0 in the board and at 1 in the event: level 0 sends "level_start_1".
    // The text is captured by value because the action runs after this method has returned.
    const std::string event = "level_start_" + toStr(board ? board->getLevel() + 1 : 1);
    // An action, so the event goes out on the first frame the layer runs.
    runAction(CallFunc::create([event] { TutorialManager::shared().onEvent(event); }));
}

void GameLayer::onUnitCreated(Unit* unit) {
    if (!unit) return;
    TutorialManager& tutorial = TutorialManager::shared();
    switch (unit->getUnitType()) {
        case Unit::kTypeCreep: {
            const std::string name = unit->getName();
            const std::string key = "showunitinfo_" + name;
            // The icon needs a tutorial description for the creep, a player who has not been shown
            // it, and a board outside mode 4. The key is written only once the icon has been
            // built, so a failed creation is tried again with the next creep of that name.
            if (FileUtils::getInstance()->isFileExist("ini/tutorial/units/" + name + ".xml") &&
                !UserData::shared().getBool(key, false) && board && board->getMode() != 4) {
                if (IntrusivePtr<UnitInfoIcon> icon = UnitInfoIcon::create(name)) {
                    UserData::shared().setBool(key, true);
                    if (hasActiveInterface()) interface->addChild(icon);
                }
            }
            break;
        }
        case Unit::kTypeTower:
            showFireworks(unit);
            tutorial.onEvent("level_create_tower");
            break;
        case Unit::kTypeDesant:
            showFireworks(unit);
            tutorial.onEvent("level_create_ability");
            break;
        case Unit::kTypeHero: tutorial.onEvent("level_create_hero"); break;
        case Unit::kTypeRoadmover:
            // Selecting it first ends the path another mover may still be drawing; then the new
            // mover's drawing starts.
            selectUnit(unit);
            drawRoutes();
            drawingPath = true;
            showUnitTutorial(unit);
            break;
        default: break;
    }
}

void GameLayer::drawRoutes() {
    if (!highlighter || !board) return;
    highlighter->clear(Color4F(1, 0, 0, 0.5f));
    for (const TripleRoute& route : board->getRoutes()) highlighter->drawPolyline(route.main, 30, Color4F::GREEN);
}

void GameLayer::showFireworks(Unit* unit) {
    // Drawn only: the pick comes from the effects' generator, not the battle's.
    const std::string path = "ini/effects/fireworks_" + toStr(shootsEffectsRandom() % 2) + ".xml";
    IntrusivePtr<Node> node = xmlLoader::loadNode(path);
    if (!node) return;
    node->setPosition(unit->getPosition());
    objects->addChild(node, depthZ(unit->getPosition()));
    // addChild placed the node by depth like a unit; this lifts it over its neighbours.
    node->setLocalZOrder(kFireworksZ);
}

// Two guards work together: the set lets each unit name through once per layer, and the saved
// counter once per player. The name enters the set before any check, so a unit without a tutorial
// scene costs one file lookup per battle. The counter rises only when scene, timeline and host are
// all there.
void GameLayer::showUnitTutorial(Unit* unit) {
    const std::string name = unit->getName();
    if (!shownUnitTutorials.insert(name).second) return;
    const std::string file = "cocoscenes/tutorial/" + name + ".csb";
    const std::string key = "tutorial_gl_" + name + "count";
    UserData& user = UserData::shared();
    if (!FileUtils::getInstance()->isFileExist(file) || user.getInt(key, 0) > 0) return;
    IntrusivePtr<Node> node(CSLoader::createNode(file));
    cocostudio::timeline::ActionTimeline* timeline = CSLoader::createTimeline(file);
    SmartScene* smart = getSmartScene();
    if (!node || !timeline || !smart) return;
    user.setInt(key, user.getInt(key, 0) + 1);
    IntrusivePtr<Layer> layer(Layer::create());
    layer->setPosition(Vec2::ZERO);
    const Size design = designSize();
    node->setPosition(Vec2(design.width / 2, design.height / 2));
    layer->addChild(node);
    smart->pushLayer(layer, true, false);
    // The layer owns the node, which runs the timeline, which holds this callback. A counted
    // pointer in it would close a ring and keep the layer alive for good; the bare one is enough,
    // as the timeline plays only within the layer.
    Layer* raw = layer.get();
    timeline->setAnimationEndCallFunc("default", [raw] { raw->removeFromParent(); });
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
}

void GameLayer::onUnitDied(Unit* unit) {
    if (!unit || !board) return;
    if (unit->getUnitType() == Unit::kTypeCreep && board->getMode() == 3) {
        // "score" stays set: the description may read it again later.
        xmlLoader::setMacro("score", toStr(board->getUnitScore(unit)));
        if (IntrusivePtr<Node> fly = xmlLoader::loadNode(std::string("ini/gamescene/scorefly.xml"))) {
            objects->addChild(fly, unit->getLocalZOrder() + 100);
            // The position is set before "run" starts, so movements in the description begin at
            // the dead unit.
            fly->setPosition(unit->getPosition());
            if (auto* described = dynamic_cast<NodeExt*>(fly.get())) described->runEvent("run");
        }
    }
    if (unit->getUnitType() == Unit::kTypeHero) {
        // The selection holds a counted reference, so without this a dead hero would stay selected
        // and alive in memory.
        if (selectedUnit == unit) selectUnit(nullptr);
        if (hasActiveInterface()) interface->onHeroDied(unit);
    }
    // The robot's end is the player's: the board's next check loses the level.
    if (unit == board->getRobot()) ScoreCounter::shared().setScore(kScoreHealth, 0, false);
}

void GameLayer::onUnitRevived(Unit* unit) {
    if (unit && unit->getUnitType() == Unit::kTypeHero && hasActiveInterface()) interface->onHeroRevived(unit);
}

void GameLayer::onWaveStarted(int wave) {
    if (interface) interface->onWaveStarted(wave);
    if (board && board->getMode() == 3) {
        // The macro has to be set before the load, since the description is filled in while it is
        // read.
        MacroScope macros{{"wave_number", toStr(wave)}};
        if (IntrusivePtr<Node> alert = xmlLoader::loadNode(std::string("ini/new_wave_alert.xml"))) addChild(alert);
    }
    TutorialManager::shared().onEvent("level_startwave");
}

void GameLayer::onWaveFinished() {
    if (hasActiveInterface()) interface->onWaveFinished();
    TutorialManager::shared().onEvent("level_finishwave");
}

// Shows the player the map by starting at the far end and gliding to the end nearest the point.
// The longer side, measured against the view, decides the axis. At scale 1, with a view of
// 1024x768, a map of 1024x1536 and a point at y 1000, the target is (0, -768), the map's top, and
// the start is (0, 0).
void GameLayer::panCameraTo(const Vec2& point) {
    if (!scroller) return;
    const Size s = designSize();
    const float scale = scroller->getScaleX();
    Size m = background ? background->getContentSize() : Size();
    // The view and the map are both measured in this layer's own points, whatever its scale.
    m.width *= scale;
    m.height *= scale;
    const bool tall = ratio(m.height, s.height) - ratio(m.width, s.width) >= 0;
    const Vec2 p = scale != 0 ? point / scale : point;

    Vec2 target;
    if (tall) target = p.y > s.height / 2 ? Vec2(0, s.height - m.height) : Vec2::ZERO;
    else target = p.x > s.width / 2 ? Vec2(s.width - m.width, 0) : Vec2::ZERO;
    // A map lower than the view has no vertical travel; its top edge is held at the view's top,
    // here for the target and below for the start.
    if (m.height < s.height) target.y = s.height - m.height;

    Vec2 start;
    if (!tall) start = target.x < 0 ? Vec2::ZERO : Vec2(s.width - m.width, 0);
    else start = target.y < 0 ? Vec2::ZERO : Vec2(0, s.height - m.height);
    if (s.height > m.height) start.y = s.height - m.height;

    scroller->setPosition(start);
    scroller->runAction(Sequence::create(DelayTime::create(1.0f),
                                         EaseInOut::create(MoveTo::create(1.5f, target), 2.0f),
                                         CallFunc::create([this] {
                                             // The HUD gets its touches and menu only when the
                                             // glide has ended, so the player cannot act on the
                                             // map while it moves.
                                             if (!interface) return;
                                             interface->installTouchListener();
                                             if (Menu* menu = interface->getMenu()) menu->setEnabled(true);
                                         }),
                                         nullptr));
}

void GameLayer::startWaveAfterDelay(float delay, int waveIndex) {
    // The event runs at once, before the delay, and only for the first wave.
    if (waveIndex == 0) runEvent("deferred_starwave");
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create([this] { startWave(); }), nullptr));
}

// The common end of both ways to a wave, the delay and the icon. All wave icons go, not only the
// one that was tapped.
void GameLayer::startWave() {
    if (board) board->getWaveGenerator().running = true;
    if (hasActiveInterface()) interface->removeWaveIcons();
    AudioEngine::shared().playMusic("##music_gamebattle##");
}

void GameLayer::onWaveIconActivated(WaveIcon* icon, float elapsed, float duration) {
    // A duration of practically zero skips the bonus, which also keeps the division sound; the
    // wave starts regardless.
    if (duration > 0.001f) {
        const float r = std::max(elapsed / duration, 0.0f);
        // The bonus shrinks evenly with the time waited. With a maximum of 100, a tap after 5 of
        // 20 seconds gives a ratio of 0.25 and 75 gears. An icon that ran out gives 0, and a
        // negative elapsed time counts as 0 and earns the full amount.
        const int bonus = static_cast<int>(static_cast<float>(maxScoreForStartWave) * (1 - std::min(r, 1.0f)));
        if (bonus > 0 && icon) {
            ScoreCounter::shared().addScore(kScoreGears, bonus, false);
            MacroScope macros{{"scores", toStr(bonus)}, {"position", toStr<Point>(icon->getPosition())}};
            IntrusivePtr<Node> shown = xmlLoader::loadNode(std::string("ini/gamescene/gearforwave.xml"));
            if (shown && hasActiveInterface()) interface->addChild(shown);
        }
    }
    startWave();
}

// Called by the gears observer with the new amount, so each change of the score walks all towers.
// Units of other types and branches without an icon are passed over.
void GameLayer::refreshUpgradeIcons(int gears) {
    if (!board) return;
    CardsController& cards = CardsController::shared();
    for (const auto& unit : board->getUnits()) {
        if (unit->getUnitType() != Unit::kTypeTower) continue;
        const CardData* card = cards.getCard(unit->getCardName());
        const auto& branches = unit->getUpgradeBranches();
        for (size_t i = 0; i < branches.size(); ++i) {
            Node* icon = unit->getChildByName("upgrade" + toStr(static_cast<int>(i)) + "_icon");
            if (!icon) continue;
            const UpgradeBranch& branch = branches[i];
            // Levels opened to the player and levels that exist both limit the branch. With 3 open
            // of 4 the limit is 3: at current 1 the icon remains, at current 2 it is hidden.
            const int limit = std::min(branch.openLevels, static_cast<int>(branch.levels.size()));
            if (branch.current + 1 >= limit) {
                icon->setVisible(false);
                continue;
            }
            // The price stands under the branch and its current level: branch 0 at level 1 reads
            // "cost_upgrade01". A tower whose card is unknown keeps 9999, which leaves the icon
            // grey for any smaller amount. Gears equal to the price are enough for the normal
            // look.
            int price = 9999;
            if (card) {
                const int last = static_cast<int>(branch.levels.size()) - 1;
                price = branch.current < last ? card->getParamInt("cost_upgrade" + toStr(static_cast<int>(i)) +
                                                                  toStr(branch.current))
                                              : 0;
            }
            xmlLoader::setProperty(icon, "shaderprogram", gears < price ? "grayscale" : "default");
        }
    }
    if (gears > 49) TutorialManager::shared().onEvent("level_collect_gear_50");
}

// The scale acts on the shared scheduler, so actions and animations speed up together with the
// board. The flag is kept apart because onExit resets the scale but not the choice.
void GameLayer::setFastSpeed(bool on) {
    fastSpeed = on;
    const std::string rate = getParamCollection().get("speedRate", "2");
    Director::getInstance()->getScheduler()->setTimeScale(on ? strTo<float>(rate) : 1.0f);
}

// --- level end ---

void GameLayer::onLevelFinished(const FinishLevelParams& result) {
    // Stored before the modes part, so the result is at hand whichever path later leads to the
    // hand-off.
    _result = result;
    if (board && board->getMode() == 4) {
        onOnlineLevelFinished(result);
        return;
    }
    showResult(_result);
}

// Stores the result again because it may differ from the one onLevelFinished received. The board
// keeps stepping during the delay, as update stops only in handOffResult. The delay is an action
// and follows the time scale: at double speed its 1.5 seconds pass in 0.75.
void GameLayer::showResult(const FinishLevelParams& result) {
    _result = result;
    runAction(Sequence::create(DelayTime::create(kResultDelay), CallFunc::create([this] { handOffResult(); }), nullptr));
    if (hasActiveInterface()) interface->setEnabled(false);
    // Remaining health alone decides: 0 is a defeat. The saved "lastgameresult" is 2 for a win and
    // 1 for a defeat, and only wins raise the counter.
    const bool won = result.healths > 0;
    AudioEngine::shared().playEffect(std::string("audio/sound/") + (won ? "game_win" : "game_fail") + ".mp3");
    UserData& user = UserData::shared();
    user.setValue("lastgameresult", toStr(won ? 2 : 1));
    if (won) user.setInt("gamewincounter", user.getInt("gamewincounter", 0) + 1);
}

void GameLayer::handOffResult() {
    unscheduleUpdate();
    const int mode = board ? board->getMode() : 1;
    // Mode 3 gives 2 whatever the health; otherwise 1 is a win and 0 a defeat. Without a board,
    // mode 1 is assumed.
    const int type = mode == 3 ? 2 : (_result.healths > 0 ? 1 : 0);
    // The address is that of the member, which lives as long as the layer, and not that of a local
    // that would end with this call.
    IntrusivePtr<LevelStatisticLayer> statistics = scene ? scene->showStatistics(type, &_result) : nullptr;
    if (statistics && scene) scene->pushLayer(statistics, true, false);
    if (statistics && UserData::shared().getInt("unshowad", 0) == 0 && Config::shared().getBool("useAds")) {
        AdsPlugin::shared().cacheInterstitial();
        // Statistics can come only from a scene, so the pointer is not null here. The delayed call
        // runs as an action of the statistics layer and ends with it if that layer is removed
        // sooner.
        GameScene* battle = scene;
        statistics->runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([battle] {
                                                   battle->showInterstitial("LevelFinish");
                                               }),
                                               nullptr));
    }
    AudioEngine::shared().stopMusic();
    AudioEngine::shared().playEffect(type == 1 ? "##music_victory##" : "##music_defeat##");
}

// --- what the model draws through the view ---

void GameLayer::addShootEffects(Unit* shooter, Unit* target, const std::string& description) {
    if (description.empty()) return;
    // Effects that bring their own z keep it; the others are sorted by position like units.
    for (const IntrusivePtr<Node>& effect : createShootsEffects(shooter, target, description)) addToObjects(effect);
}

void GameLayer::addMapEffect(const Vec2& position, int zOrder, Action* action) {
    if (!objects) return;
    IntrusivePtr<Sprite> sprite(Sprite::create());
    sprite->setPosition(position);
    objects->addChild(sprite, zOrder);
    // An action object can serve only one target at a time, so each sprite runs a clone and the
    // caller can reuse the original. The sprite is created without a picture, so anything visible,
    // and its removal, has to come from the action.
    if (action) sprite->runAction(action->clone());
}

void GameLayer::addUnitNode(Node* node, int zOrder) {
    // cocos2d does not allow a node to have two parents, so one that already hangs somewhere is
    // left where it is.
    if (node && objects && !node->getParent()) objects->addChild(node, zOrder);
}

void GameLayer::removeUnitNode(Node* node) {
    // Only direct children of "objects" are taken off; a node attached elsewhere belongs to that
    // parent. The cleanup also stops the node's actions.
    if (node && objects && node->getParent() == objects) node->removeFromParentAndCleanup(true);
}

int GameLayer::playSound(const std::string& file, bool loop) { return AudioEngine::shared().playEffect(file, loop); }

void GameLayer::stopSound(int id) { AudioEngine::shared().stopEffect(id); }

void GameLayer::stopAllEffects() { AudioEngine::shared().stopAllEffects(); }

void GameLayer::loadUnitTextures(const std::string& unitName) {
    // Has an effect only while a loading scene is current; otherwise the request is dropped.
    if (LoadLevelScene* loading = LoadLevelScene::current()) loading->loadUnitTextures(unitName);
}

// --- card lists ---

void GameLayer::subscribeCardLists() {
    const int id = static_cast<int>(_ID);
    CardsController& cards = CardsController::shared();
    cards.observerCardTap.add(id, [this](UICard* card) { onCardTap(card); });
    cards.observerCardDragBegan.add(id, [this](UICard* card, Vec2 at) { onCardDragBegan(card, at); });
    cards.observerCardDragMoved.add(id, [this](UICard* card, Vec2 at) { onCardDragMoved(card, at); });
    cards.observerCardDragEnded.add(id, [this](UICard* card, Vec2 at) { onCardDragEnded(card, at); });
    if (UnitRobot* robot = board ? board->getRobot() : nullptr)
        robot->skillPrepared.add(id, [this](const std::string& skill, float radius) { showRobotSkillArea(skill, radius); });
}

// The tap list is left out on purpose of the name: taps stay subscribed after onExit until the
// destructor removes them, while drags and the robot's signal stop at once.
void GameLayer::unsubscribeDragLists() {
    const int id = static_cast<int>(_ID);
    CardsController& cards = CardsController::shared();
    cards.observerCardDragBegan.remove(id);
    cards.observerCardDragMoved.remove(id);
    cards.observerCardDragEnded.remove(id);
    if (UnitRobot* robot = board ? board->getRobot() : nullptr) robot->skillPrepared.remove(id);
}

} // namespace cocos2d
