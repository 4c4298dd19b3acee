/*
 * Stands in for the drawn battle: requests to show something become one text line each in _lines,
 * a fixed word first and then the arguments. Calls that need an answer get undrawn nodes, stored
 * angles or counted sound ids. The wording and spacing of the lines are what runs are compared by
 * and what contains() looks for, so changing either changes the result of a comparison.
 */
#include "battle/RecordingBattleView.h"

#include <algorithm>

#include "2d/Node.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "framework/loader/ValueText.h"
#include "framework/nodes/NodeExt_.h"

namespace cocos2d {

namespace {

// A null unit or place is written as "null", so such a request still leaves its line.
std::string nameOf(Node* node) { return node ? node->getName() : std::string("null"); }

} // namespace

RecordingBattleView::RecordingBattleView() = default;

RecordingBattleView::~RecordingBattleView() = default;

void RecordingBattleView::loadLevelMap(int level, const pugi::xml_node&) {
    // Written before the game starts, so whatever startGame asks of this view comes after
    // "load_map". The level's XML is not read here, and without a board only the line is kept.
    _lines.push_back("load_map " + toStr(level));
    if (_board) _board->startGame();
}

Node* RecordingBattleView::addTowerPlace(const TowerPlaceInfo& place) {
    _lines.push_back("tower_place " + toStr(place.position) + " " + toStr(place.active) + " " +
                     toStr(place.opponent) + " " + place.towerAngles);
    IntrusivePtr<Node> node(Node::create());
    // The counter never goes down, so names are not reused: add two places, remove the first, add
    // another, and the new one is "towerplace2".
    node->setName("towerplace" + toStr(_placeCounter++));
    node->setPosition(place.position);
    _placeAngles[node.get()] = place.towerAngles;
    // The list holds a reference, so the bare pointer returned stays good at least until
    // removeTowerPlace.
    _places.push_back(node);
    return node.get();
}

void RecordingBattleView::removeTowerPlace(Node* place) {
    // The name is taken first, since erasing the place from the list may free the node.
    _lines.push_back("remove_tower_place " + nameOf(place));
    if (_selectedPlace == place) _selectedPlace = nullptr;
    // The angles are keyed by bare address, so their entry has to go together with the node.
    _placeAngles.erase(place);
    for (auto it = _places.begin(); it != _places.end(); ++it) {
        if (it->get() == place) {
            _places.erase(it);
            // The erase made the iterator invalid, so the loop must stop here.
            break;
        }
    }
}

std::string RecordingBattleView::getTowerPlaceAngles(Node* place) {
    auto it = _placeAngles.find(place);
    // An unknown place answers like one that allows any angle: with an empty string.
    return it == _placeAngles.end() ? std::string() : it->second;
}

void RecordingBattleView::prepareRewards(FinishLevelParams result) {
    _lines.push_back("prepare_rewards stars " + toStr(result.stars) + " waves " + toStr(result.wavesDone));
    _rewardResults.push_back(result);
}

void RecordingBattleView::addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay) {
    // Only the lane's first point is written; front() must not be called on an empty lane, hence
    // "none".
    _lines.push_back("wave_icon " + (lane.empty() ? std::string("none") : toStr(lane.front())) + " " +
                     toStr(routeType) + " " + toStr(delay));
}

void RecordingBattleView::onHeroDestroyed(Unit* hero) { _lines.push_back("hero_destroyed " + nameOf(hero)); }

void RecordingBattleView::addMapEffect(const Vec2& position, int zOrder, Action* action) {
    // The action is only noted as present; it is neither run nor kept.
    _lines.push_back("map_effect " + toStr<Point>(position) + " " + toStr(zOrder) + (action ? " action" : ""));
}

void RecordingBattleView::addCard(const std::string& name, int slot) {
    _lines.push_back("add_card " + name + " " + toStr(slot));
}

NodeExt* RecordingBattleView::getEventContext() {
    // Made on the first request and then shared by the later ones, so what events leave on it
    // lasts.
    if (!_context) _context = NodeExt_::create();
    return _context.get();
}

void RecordingBattleView::onLevelFinished(const FinishLevelParams& result) {
    _lines.push_back("level_finished stars " + toStr(result.stars) + " healths " + toStr(result.healths));
}

void RecordingBattleView::onLevelStarted() { _lines.push_back("level_started"); }

void RecordingBattleView::onUnitCreated(Unit* unit) { _lines.push_back("unit_created " + nameOf(unit)); }

void RecordingBattleView::onUnitDied(Unit* unit) { _lines.push_back("unit_died " + nameOf(unit)); }

void RecordingBattleView::onUnitRevived(Unit* unit) { _lines.push_back("unit_revived " + nameOf(unit)); }

void RecordingBattleView::onWaveStarted(int wave) { _lines.push_back("wave_started " + toStr(wave)); }

void RecordingBattleView::onWaveFinished() { _lines.push_back("wave_finished"); }

void RecordingBattleView::panCameraTo(const Vec2& point) { _lines.push_back("pan " + toStr(point)); }

void RecordingBattleView::addShootEffects(Unit* shooter, Unit* target, const std::string& description) {
    _lines.push_back("shoot_effects " + nameOf(shooter) + " " + nameOf(target) + " " + description);
}

void RecordingBattleView::addUnitNode(Node* node, int zOrder) {
    _lines.push_back("add_node " + nameOf(node) + " " + toStr(zOrder));
}

void RecordingBattleView::removeUnitNode(Node* node) { _lines.push_back("remove_node " + nameOf(node)); }

int RecordingBattleView::playSound(const std::string& file, bool loop) {
    _lines.push_back("play_sound " + file + (loop ? " loop" : ""));
    // Ids start at 1 and grow with each sound, looped or not, so 0 is not handed out.
    return ++_nextSoundId;
}

void RecordingBattleView::stopSound(int id) { _lines.push_back("stop_sound " + toStr(id)); }

void RecordingBattleView::stopAllEffects() { _lines.push_back("stop_all_effects"); }

bool RecordingBattleView::contains(const std::string& line) const {
    // The whole line must match: "wave_started 1" does not find "wave_started 10".
    return std::find(_lines.begin(), _lines.end(), line) != _lines.end();
}

} // namespace cocos2d
