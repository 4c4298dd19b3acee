#pragma once
// The view of one battle board: the level's map (picture, decorations, Studio animations, tower
// places, units, shot effects) on a pan-and-zoom scroller, the board's per-frame step, and the
// answers to the board's view calls. Its input side (taps, drags, selection, card drops, drawn
// paths) lives in GameLayerInput.cpp. Nodes are named "gamelayer" > "mainlayer" (the scroller) >
// "objects"; the HUD "interface" is a child of the layer.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleView.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace pugi {
class xml_node;
}

namespace cocos2d {

class CardData;
class Decoration;
class GameBoard;
class GameInterface;
class GameScene;
class Highlighter;
class MenuTowerUpgrade;
class Scroller;
class Sprite;
class Touch;
class TowerPlace;
class TowerPreview;
class UICard;
class Unit;
class WaveIcon;

class GameLayer : public LayerExt, public LayerBlurOps<GameLayer>, public BattleView {
public:
    GameLayer();
    ~GameLayer() override;

    using LayerExt::init;
    virtual bool init(GameScene* scene, GameBoard* board);
    // Named apart from the engine's Node::getScene, which it must not hide.
    virtual GameScene* getGameScene() const { return scene; }
    virtual void setGameScene(GameScene* owner) { scene = owner; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    using LayerExt::setProperty;
    // "shake" (a float strength).
    bool setProperty(const std::string& name, const std::string& value) override;

    // --- the board's view ---
    void loadLevelMap(int level, const pugi::xml_node& root) override;
    Size getMapSize() const override;
    Node* addTowerPlace(const TowerPlaceInfo& place) override;
    void removeTowerPlace(Node* place) override;
    Node* getSelectedTowerPlace() override;
    std::string getTowerPlaceAngles(Node* place) override;
    bool hasActiveInterface() const override;
    void addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) override;
    void addCard(const std::string& name, int slot) override;
    void onHeroDestroyed(Unit* hero) override;
    NodeExt* getEventContext() override { return this; }
    void onLevelStarted() override;
    void onLevelFinished(const FinishLevelParams& result) override;
    void prepareRewards(FinishLevelParams result) override;
    void onUnitCreated(Unit* unit) override;
    void onUnitDied(Unit* unit) override;
    void onUnitRevived(Unit* unit) override;
    void onWaveStarted(int wave) override;
    void onWaveFinished() override;
    void panCameraTo(const Vec2& point) override;
    void addShootEffects(Unit* shooter, Unit* target, const std::string& description) override;
    void addMapEffect(const Vec2& position, int zOrder, Action* action) override;
    void addUnitNode(Node* node, int zOrder) override;
    void removeUnitNode(Node* node) override;
    int playSound(const std::string& file, bool loop) override;
    void stopSound(int id) override;
    void stopAllEffects() override;
    void loadUnitTextures(const std::string& unitName) override;

    // --- tower places ---
    // Within the isometric radius 70 of the point, the nearest; on a tie the earlier place.
    IntrusivePtr<TowerPlace> getTowerPlaceAt(const Vec2& point) const;
    IntrusivePtr<TowerPlace> getTowerPlaceByName(const std::string& name) const;
    // Also drops the preview.
    void setSelectedTowerPlace(const IntrusivePtr<TowerPlace>& place);
    TowerPlace* getSelectedPlace() const { return selectedPlace; }
    // The decorations of that name among the map objects, in child order.
    std::vector<Decoration*> getDecorations(const std::string& name) const;

    // --- waves, level end, speed ---
    // The online board starts its waves through this.
    void startWaveAfterDelay(float delay, int waveIndex);
    // A wave icon was tapped or ran out: the early-start bonus, then the wave.
    void onWaveIconActivated(WaveIcon* icon, float elapsed, float duration);
    void refreshUpgradeIcons(int gears);
    void setFastSpeed(bool on);
    bool isFastSpeed() const { return fastSpeed; }
    // The result stands: sound, saved result, and 1.5 s later the hand-off.
    void showResult(const FinishLevelParams& result);
    void handOffResult();

    // --- map building ---
    static IntrusivePtr<Decoration> createDecoration(const pugi::xml_node& xml);
    // The Studio node of the element with its timeline running; null when the scene cannot be read.
    static IntrusivePtr<Node> createAnimationNode(const pugi::xml_node& xml, const std::function<void()>& onLastFrame);
    // The depth z of a map position.
    static int depthZ(const Vec2& position);
    // Adds to "objects" at the depth z of its position, keeping a z the node brought along.
    void addToObjects(Node* node);

    // --- input (GameLayerInput.cpp) ---
    Vec2 toMapSpace(const Vec2& location) const;
    void onTap(const Vec2& location);
    void onDrag(const std::vector<Touch*>& touches);
    Unit* getUnitAt(const Vec2& point) const;
    Unit* selectUnit(Unit* unit);
    void closeTowerMenu();
    void finishPath();
    // Removes cells the path does not need; true when something went.
    bool simplifyPath();
    void previewTowerAt(const Vec2& point, const std::string& towerName);
    void showCardTargets(CardData* data);
    void hideCardTargets(CardData* data);
    Unit* buildTowerAt(CardData* data, const Vec2& point);
    void onCardTap(UICard* card);
    void onCardDragBegan(UICard* card, const Vec2& location);
    void onCardDragMoved(UICard* card, const Vec2& location);
    void onCardDragEnded(UICard* card, const Vec2& location);
    // Where the robot's aimed skill reaches: its sector or its circle.
    void showRobotSkillArea(const std::string& skill, float radius);

    // --- parts ---
    GameBoard* getBoard() const { return board; }
    Scroller* getScroller() const { return scroller; }
    Sprite* getBackground() const { return background; }
    Node* getObjects() const { return objects; }
    GameInterface* getInterface() const { return interface; }
    void setInterface(GameInterface* hud);
    Highlighter* getHighlighter() const { return highlighter; }
    MenuTowerUpgrade* getTowerMenu() const { return towerMenu; }
    TowerPreview* getPreview() const { return preview; }
    Unit* getSelectedUnit() const { return selectedUnit; }
    const std::vector<IntrusivePtr<TowerPlace>>& getTowerPlaces() const { return towerPlaces; }
    bool isDrawingPath() const { return drawingPath; }
    int getMaxScoreForStartWave() const { return maxScoreForStartWave; }

    // Not owned: the scene holds this layer.
    GameScene* scene = nullptr;
    IntrusivePtr<GameBoard> board;
    IntrusivePtr<Scroller> scroller;
    IntrusivePtr<Sprite> background;
    IntrusivePtr<Node> objects;
    IntrusivePtr<GameInterface> interface;
    IntrusivePtr<MenuTowerUpgrade> towerMenu;
    std::vector<IntrusivePtr<TowerPlace>> towerPlaces;
    IntrusivePtr<TowerPlace> selectedPlace;
    IntrusivePtr<Unit> selectedUnit;
    bool fastSpeed = false;
    bool drawingPath = false;
    int maxScoreForStartWave = 0;
    IntrusivePtr<Highlighter> highlighter;
    IntrusivePtr<TowerPreview> preview;
    std::vector<Vec2> pathPoints;
    // Grid cells as (row, column).
    std::vector<std::pair<int, int>> pathCells;
    std::set<std::string> shownUnitTutorials;

    // online duel: onLevelFinished's path in mode 4, where the server's verdict decides (a
    // failed report, or no connection, lets the local result stand).
    void onOnlineLevelFinished(const FinishLevelParams& result);

protected:
    void startWave();
    void showFireworks(Unit* unit);
    void showUnitTutorial(Unit* unit);
    void drawRoutes();
    void subscribeCardLists();
    void unsubscribeDragLists();

    // The result handed over 1.5 s after the level end.
    FinishLevelParams _result;
    // Places taken away by a build, by position: a sale brings the place back under its old
    // index and name, so that no two places ever share one.
    std::vector<std::pair<Vec2, int>> _removedPlaces;
    int _nextPlaceIndex = 0;
};

} // namespace cocos2d
