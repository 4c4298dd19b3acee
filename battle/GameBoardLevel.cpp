// Level loading: the level file and its map file (parameters, routes, tower places, events,
// units placed on the map).
#include "battle/GameBoard.h"

#include <cmath>

#include "base/FileUtils.h"
#include "battle/AStarGrid.h"
#include "battle/BattleView.h"
#include "battle/BattleXml.h"
#include "battle/LevelParams.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "profile/UserData.h"

namespace cocos2d {

// --- level loading ---

std::string GameBoard::getLevelFileName(int level, int mode) {
    // The name stays empty for a mode outside 1 to 4, so the lookup is made for the folder alone
    // and loadLevel has to notice it. Modes 1 and 2 share one file: level 3 gives "map3.xml" in
    // both, and loadLevel picks different nodes inside it.
    std::string name;
    if (mode == 1 || mode == 2)
        name = "map" + toStr(level) + ".xml";
    else if (mode == 3)
        name = "survival_" + toStr(level) + ".xml";
    else if (mode == 4)
        name = "online_" + toStr(level) + ".xml";
    return FileUtils::getInstance()->fullPathForFilename("ini/maps/" + name);
}

// The order matters. Routes are read before the units, which look theirs up by index, and the view
// loads its map before the size is read and the tower places are added.
void GameBoard::loadLevel(int level, int mode) {
    // Made only when the board has none, so loading another level keeps the cache already there.
    if (!_descriptions) _descriptions = std::make_unique<xmlLoader::DescriptionCache>();
    _level = level;
    _mode = mode;
    pugi::xml_document doc;
    pugi::xml_node root;
    const std::string path = getLevelFileName(level, mode);
    // The folder alone (a mode without maps) is no file.
    if (!path.empty() && path.back() != '/') root = xmlLoader::readDocument(doc, path);
    // A failed read is logged and does not stop the load. The root stays an empty node, whose
    // children are empty too, so the loaders below find nothing to walk through.
    if (!root) logMessage("cannot parce file [%s]", path.c_str());

    const char* levelName = nullptr;
    const char* wavesName = nullptr;
    const char* unitsName = nullptr;
    // Modes 1 and 4 read the same nodes, and mode 3 has its own parameters and waves but the
    // common units. Another mode leaves the three names null, which become empty nodes below.
    switch (mode) {
    case 1:
    case 4: levelName = "normal", wavesName = "waves", unitsName = "units"; break;
    case 2: levelName = "hard", wavesName = "waves_hard", unitsName = "units_hard"; break;
    case 3: levelName = "survival", wavesName = "waves_survival", unitsName = "units"; break;
    default: break;
    }
    pugi::xml_node eventsXml = root.child("events");
    pugi::xml_node routesXml = root.child("routes");
    pugi::xml_node placesXml = root.child("towerplaces");
    pugi::xml_node wavesXml = wavesName ? root.child(wavesName) : pugi::xml_node();
    pugi::xml_node levelXml = levelName ? root.child(levelName) : pugi::xml_node();
    pugi::xml_node unitsXml = unitsName ? root.child(unitsName) : pugi::xml_node();
    // A hard level without "units_hard" places the ordinary units, and a level without its own
    // parameter node reads them from the root. Waves have no such fallback: their absence is only
    // logged.
    if (!unitsXml) unitsXml = root.child("units");
    if (!levelXml) levelXml = root;
    pugi::xml_node gridXml = root.child("grid");
    if (!routesXml) logMessage("routesXml Node not found");
    if (!placesXml) logMessage("placesXml Node not found");
    if (!wavesXml) logMessage("wavesXml Node not found");

    loadLevelParams(levelXml);
    // Keyed by the route's "name" number, because a unit's "routeindex" refers to that number and
    // not to a position in the file.
    std::map<int, TripleRoute> routes = loadRoutes(routesXml);
    std::vector<TowerPlaceInfo> places = loadTowerPlaces(placesXml);
    loadEvents(eventsXml);
    loadUnits(unitsXml, routes);
    _grid = AStarGrid::create(gridXml, path);
    _waveGenerator.load(wavesXml, mode == 3 || mode == 4, path);
    _view->loadLevelMap(level, root);
    _mapSize = _view->getMapSize();

    // The map is walked in ascending key order, so routes named 0, 2 and 5 take positions 0, 1 and
    // 2 in the list. The lanes are moved out of the map here, so loadUnits must have finished with
    // it.
    std::vector<TripleRoute> list;
    list.reserve(routes.size());
    for (auto& entry : routes) list.push_back(std::move(entry.second));
    setRoutes(list);

    // Only mode 4 overwrites the flag, with one value for all places of the level. In the other
    // modes each place keeps what loadTowerPlaces gave it.
    const bool opponent = mode == 4 && getSide() == 1;
    for (TowerPlaceInfo& place : places) {
        if (mode == 4) place.opponent = opponent;
        _view->addTowerPlace(place);
    }
    // Comes last because loadUnits has only queued its units; by now the map, routes and tower
    // places are set.
    updateDelayedUnits(0);
}

void GameBoard::loadLevelParams(const pugi::xml_node& xml) {
    using namespace battlexml;
    int start = getInt(xml, "startscore");
    const int health = getInt(xml, "healths");
    _star1 = getInt(xml, "star1");
    _star2 = getInt(xml, "star2");
    _star3 = getInt(xml, "star3");
    _useRobotAsHealth = getFlag(xml, "userobotashealth", true);
    // "exclude" is accepted and not used.
    if (Config::shared().getBool("useBoughtLevelScoresOnEveryLevel"))
        start += UserData::shared().getInt("bought_scores0", 0);
    // The bought gears are already in the sum, so the board starts with both amounts at once.
    setGears(start);
    setHealths(health);
    // Starting and current health begin equal, and the result begins with three stars.
    _result.startHealths = _result.healths = health;
    _result.stars = 3;
}

std::map<int, TripleRoute> GameBoard::loadRoutes(const pugi::xml_node& xml) {
    std::map<int, TripleRoute> routes;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        // Sibling nodes may also be comments or text; only elements describe a route.
        if (node.type() != pugi::node_element) continue;
        const int index = battlexml::getInt(node, "name");
        // The first route with a number wins. A later one is logged and dropped whole, so lanes of
        // two routes never mix.
        if (routes.count(index)) {
            logMessage("duplicate routes by index. index[%d]", index);
            continue;
        }
        // Creates the entry, which the check above has shown to be new. A lane missing in the file
        // becomes an empty list of points.
        TripleRoute& route = routes[index];
        route.main = loadRouteLane(node.child("main"));
        route.left = loadRouteLane(node.child("left"));
        route.right = loadRouteLane(node.child("right"));
        route.type = strToUnitLayer(node.attribute("type").as_string());
    }
    return routes;
}

std::vector<Vec2> GameBoard::loadRouteLane(const pugi::xml_node& xml) {
    std::vector<Vec2> points;
    for (pugi::xml_node point = xml.first_child(); point; point = point.next_sibling()) {
        if (point.type() != pugi::node_element) continue;
        const Vec2 p(battlexml::getFloat(point, "x"), battlexml::getFloat(point, "y"));
        // Nothing can walk to a point at infinity; the rest of the lane still leads somewhere.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            logMessage("route point [%s, %s] is not a finite position, skipped", point.attribute("x").as_string(),
                       point.attribute("y").as_string());
            continue;
        }
        points.push_back(p);
    }
    return points;
}

std::vector<TowerPlaceInfo> GameBoard::loadTowerPlaces(const pugi::xml_node& xml) {
    std::vector<TowerPlaceInfo> places;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        TowerPlaceInfo place;
        place.position = Vec2(battlexml::getFloat(node, "x"), battlexml::getFloat(node, "y"));
        place.active = battlexml::getFlag(node, "active");
        // Kept as plain text here. It is buildTower that splits the angles text it gets from the
        // view into numbers.
        place.towerAngles = node.attribute("towerangles").as_string();
        places.push_back(place);
    }
    return places;
}

void GameBoard::loadEvents(const pugi::xml_node& xml) {
    for (pugi::xml_node list = xml.first_child(); list; list = list.next_sibling()) {
        if (list.type() != pugi::node_element) continue;
        // Lists with the same name share one entry, so their commands are joined in file order.
        EventList& events = _events[list.attribute("name").as_string()];
        for (pugi::xml_node command = list.first_child(); command; command = command.next_sibling()) {
            if (command.type() != pugi::node_element) continue;
            // A command the loader cannot turn into an event is left out, so no null entry is
            // stored here.
            if (IntrusivePtr<EventBase> event = xmlLoader::loadEvent(command)) events.push_back(event);
        }
    }
}

void GameBoard::loadUnits(const pugi::xml_node& xml, const std::map<int, TripleRoute>& routes) {
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element) continue;
        pugi::xml_attribute routeAttribute = node.attribute("routeindex");
        // A missing attribute and the value UINT32_MAX both mean "no route". The text "-1" counts
        // as well: strtoul wraps it to the largest value and the cast keeps its low 32 bits.
        const bool hasRoute = routeAttribute &&
                              static_cast<uint32_t>(std::strtoul(routeAttribute.value(), nullptr, 10)) != UINT32_MAX;
        const int routeIndex = hasRoute ? static_cast<int>(std::strtoul(routeAttribute.value(), nullptr, 10)) : 0;
        const std::string name = node.attribute("name").as_string();
        const float delay = battlexml::getFloat(node, "delay");
        const std::string path = unitFilePath(name);
        if (path.empty()) continue;
        // The node itself becomes the unit's description: the board's own attributes go and
        // "template" points to the unit's file. Everything needed from them must be read before
        // this, as it is above.
        node.remove_attribute("routeindex");
        node.remove_attribute("name");
        node.remove_attribute("template");
        node.append_attribute("template") = path.c_str();
        IntrusivePtr<Unit> unit = xmlLoader::loadNode<Unit>(node);
        if (!unit) continue;
        // An index that no route has ends up like no route at all: the unit is still queued, but
        // gets no movement.
        auto route = hasRoute ? routes.find(routeIndex) : routes.end();
        if (route != routes.end()) {
            // Placed units follow the main lane. The route is set before the move event, and
            // process() lets the unit handle that event at once.
            unit->getMover().setRoute(route->second.main);
            unit->pushEvent(MachineUnit::kEventMove);
            unit->process();
        }
        _delayedUnits.push_back(DelayedUnit{delay, unit});
    }
}

void GameBoard::runEvents(const std::string& name) {
    auto it = _events.find(name);
    if (it == _events.end()) return;
    // A copy: a command may reload or drop the board's lists.
    const EventList events = it->second;
    // Keeps the board alive until the end of the method, even if a command drops the last other
    // reference to it.
    IntrusivePtr<GameBoard> hold(this);
    // Saved and put back so that lists can nest: if a command of board A runs a list of board B, A
    // is current again once B's list ends.
    GameBoard* outer = s_listBoard;
    s_listBoard = this;
    executeEvents(events, _view->getEventContext());
    s_listBoard = outer;
}

} // namespace cocos2d
