#pragma once
// The battle's view for headless runs: shows nothing and keeps one line per request, in order,
// so a run can be compared with another.
#include <map>
#include <string>
#include <vector>

#include "battle/BattleView.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameBoard;
class NodeExt_;

class RecordingBattleView : public BattleView {
public:
    RecordingBattleView();
    ~RecordingBattleView() override;

    // Building the map starts this board's game, as the battle layer does.
    void setBoard(GameBoard* board) { _board = board; }
    void setMapSize(const Size& size) { _mapSize = size; }
    void setActiveInterface(bool active) { _activeInterface = active; }

    void loadLevelMap(int level, const pugi::xml_node& root) override;
    Size getMapSize() const override { return _mapSize; }
    Node* addTowerPlace(const TowerPlaceInfo& place) override;
    void removeTowerPlace(Node* place) override;
    Node* getSelectedTowerPlace() override { return _selectedPlace; }
    std::string getTowerPlaceAngles(Node* place) override;
    bool hasActiveInterface() const override { return _activeInterface; }
    void addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) override;
    void addCard(const std::string& name, int slot) override;
    void onHeroDestroyed(Unit* hero) override;
    void addMapEffect(const Vec2& position, int zOrder, Action* action) override;
    NodeExt* getEventContext() override;
    void onLevelFinished(const FinishLevelParams& result) override;
    void prepareRewards(FinishLevelParams result) override;
    void onLevelStarted() override;
    void onUnitCreated(Unit* unit) override;
    void onUnitDied(Unit* unit) override;
    void onUnitRevived(Unit* unit) override;
    void onWaveStarted(int wave) override;
    void onWaveFinished() override;
    void panCameraTo(const Vec2& point) override;
    void addShootEffects(Unit* shooter, Unit* target, const std::string& description) override;
    void addUnitNode(Node* node, int zOrder) override;
    void removeUnitNode(Node* node) override;
    int playSound(const std::string& file, bool loop) override;
    void stopSound(int id) override;
    void stopAllEffects() override;
    void loadUnitTextures(const std::string& unitName) override { _unitTextures.push_back(unitName); }

    // The places shown, in order of addition (a removed place leaves the list).
    const std::vector<IntrusivePtr<Node>>& places() const { return _places; }
    void setSelectedTowerPlace(Node* place) { _selectedPlace = place; }
    // The results handed to prepareRewards, in order.
    const std::vector<FinishLevelParams>& rewardResults() const { return _rewardResults; }
    // The units whose atlases the board asked for, in order.
    const std::vector<std::string>& unitTextures() const { return _unitTextures; }

    const std::vector<std::string>& lines() const { return _lines; }
    void clear() { _lines.clear(); }
    bool contains(const std::string& line) const;

private:
    std::vector<std::string> _lines;
    int _nextSoundId = 0;
    GameBoard* _board = nullptr;
    Size _mapSize;
    bool _activeInterface = true;
    IntrusivePtr<NodeExt_> _context;
    std::vector<IntrusivePtr<Node>> _places;
    std::map<Node*, std::string> _placeAngles;
    int _placeCounter = 0;
    Node* _selectedPlace = nullptr;
    std::vector<FinishLevelParams> _rewardResults;
    std::vector<std::string> _unitTextures;
};

} // namespace cocos2d
