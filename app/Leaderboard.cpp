/*
 * Maps level indexes to leaderboard ids, keeps the best score of each id in the profile and
 * reports to the play services. A submission stores a better score first, then sends the record
 * and the recomputed total, so that the total already counts it. Records are keyed by id, not by
 * level, so levels that resolve to the same id share one record.
 */
#include "app/Leaderboard.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "app/PlayServices.h"
#include "app/UserData.h"
#include "base/Numbers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

const char* const Leaderboard::kRecordKey = "PlayServises_Leaderboard_record";

void Leaderboard::onCreate() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/leaderboards.xml");
    if (!root) {
        logMessage("Leaderboard: cannot read ini/leaderboards.xml");
        return;
    }
    pugi::xml_node ids = root.child("ids");
    _globalId = ids.child("global").attribute("id").value();
    for (pugi::xml_node level : ids.child("levels").children()) {
        if (level.type() != pugi::node_element) continue;
        // A repeated index keeps the id read last.
        int index = platform::numbers::leadingInt(level.attribute("index").value());
        _levelIds[index] = level.attribute("id").value();
    }
}

std::string Leaderboard::getId(int level) {
    auto it = _levelIds.find(level);
    if (it != _levelIds.end()) return it->second;
    if (_levelIds.empty()) return "unknown";
    // Without a level 0 entry this adds an empty id, which submitScore turns away.
    return _levelIds[0];
}

int Leaderboard::getRecord(int level) { return UserData::shared().getInt(kRecordKey + getId(level), 0); }

int Leaderboard::getTotalRecord() {
    // Summed wide and kept in int's range: the records are the profile's, any size.
    long long total = 0;
    for (const auto& entry : _levelIds)
        if (entry.first != 0) total += UserData::shared().getInt(kRecordKey + entry.second, 0);
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

void Leaderboard::submitScore(int level, int score) {
    std::string id = getId(level);
    if (id.empty()) return;
    int record = getRecord(level);
    // With a record of 500, a score of 300 writes nothing and 500 is submitted again.
    if (record < score) {
        UserData::shared().setInt(kRecordKey + id, score);
        record = score;
    }
    PlayServices::submitScore(getId(level), record);
    PlayServices::submitScore(getGlobalId(), getTotalRecord());
}

} // namespace cocos2d
