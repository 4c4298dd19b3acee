/*
 * Keeps the best score per board in the profile and submits it to the play services. onCreate()
 * reads the board ids, getId() maps a level and mode to one of them, and that id forms both the
 * profile key and the submission target. Without the ini file the maps stay empty and getId()
 * makes up its own names.
 */
#include "profile/Leaderboard.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/Numbers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"
#include "profile/PlayServices.h"
#include "profile/UserData.h"

namespace cocos2d {

// A prefix: the board id is appended to form the profile key. Changing it, or a board's id,
// detaches the records already stored.
const char* const Leaderboard::kRecordKey = "PlayServises_Leaderboard_record";

namespace {

void readLevelIds(const pugi::xml_node& list, std::map<int, std::string>& ids) {
    for (pugi::xml_node level : list.children()) {
        if (level.type() != pugi::node_element) continue;
        int index = platform::numbers::leadingInt(level.attribute("index").value());
        // If an index appears twice, the later element wins.
        ids[index] = level.attribute("id").value();
    }
}

} // namespace

void Leaderboard::onCreate() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/leaderboards.xml");
    if (!root) {
        logMessage("Leaderboard: cannot read ini/leaderboards.xml");
        return;
    }
    pugi::xml_node ids = root.child("ids");
    _globalId = ids.child("global").attribute("id").value();
    _onlineId = ids.child("online").attribute("id").value();
    readLevelIds(ids.child("levels"), _levelIds);
    readLevelIds(ids.child("survival"), _survivalIds);
}

// Mode 4 is the online board and ignores the level, mode 3 is survival, and other modes use the
// level boards. An unlisted level 7 gives "survival7" or "level7".
std::string Leaderboard::getId(int level, int mode) {
    if (mode == 4) return _onlineId.empty() ? std::string("online") : _onlineId;
    const bool survival = mode == 3;
    const std::map<int, std::string>& ids = survival ? _survivalIds : _levelIds;
    auto it = ids.find(level);
    if (it != ids.end()) return it->second;
    // Falling back onto another level's board would overwrite that level's record.
    return (survival ? "survival" : "level") + std::to_string(level);
}

int Leaderboard::getRecord(int level, int mode) { return UserData::shared().getInt(kRecordKey + getId(level, mode), 0); }

// Covers only the levels listed in the ini file; survival, online and made-up ids are left out.
// Two records of 2000000000 add up to 4000000000 and return INT_MAX.
int Leaderboard::getTotalRecord() {
    // Summed wide and kept in int's range: the records are the profile's, any size.
    long long total = 0;
    for (const auto& entry : _levelIds)
        if (!entry.second.empty()) total += UserData::shared().getInt(kRecordKey + entry.second, 0);
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

void Leaderboard::submitScore(int level, int mode, int score) {
    std::string id = getId(level, mode);
    // A listed level may have an empty id; it then has no board, and nothing is stored or
    // submitted.
    if (id.empty()) return;
    int record = getRecord(level, mode);
    if (record < score) {
        UserData::shared().setInt(kRecordKey + id, score);
        record = score;
    }
    // Sends the best score, not the latest: with a record of 500, a score of 300 submits 500
    // again.
    PlayServices::submitScore(id, record);
    // Must follow the setInt() above, so that the total already includes a new record. Survival
    // and online scores do not enter the total, so they skip this.
    if (mode != 3 && mode != 4) PlayServices::submitScore(getGlobalId(), getTotalRecord());
}

} // namespace cocos2d
