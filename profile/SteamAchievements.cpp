/*
 * Mirrors the user's achievements from the Steam client into a fixed table. The constructor
 * registers the callbacks, names the rows and requests the statistics; the answer arrives later
 * through onUserStatsReceived, which fills the rows, marks the object ready and calls the handler.
 * Callbacks carrying another game's id are ignored.
 */
#include "profile/SteamAchievements.h"

#include <cstdio>

#include "windows.h"

namespace steam {

namespace {

std::string apiName(int id) { return "ACHIEVEMENT_1_" + std::to_string(id + 2); }

void debugLine(const char* format, int value) {
    char line[128];
    std::snprintf(line, sizeof(line), format, value);
    OutputDebugStringA(line);
}

// A null text becomes empty; the limit counts bytes, so 200 bytes with limit 128 keep the first
// 128.
std::string cut(const char* text, size_t limit) {
    std::string s = text ? text : "";
    return s.size() > limit ? s.substr(0, limit) : s;
}

} // namespace

bool CSteamAchievements::isApiName(const std::string& name) {
    for (int i = 0; i < kCount; ++i)
        if (name == apiName(i)) return true;
    return false;
}

// False also covers an unknown name and the time before the statistics arrive.
bool CSteamAchievements::isAchieved(const std::string& name) const {
    for (const auto& row : _table)
        if (row.apiName == name) return row.achieved;
    return false;
}

CSteamAchievements::CSteamAchievements() {
    _statsReceived.Register(this, &CSteamAchievements::onUserStatsReceived);
    _statsStored.Register(this, &CSteamAchievements::onUserStatsStored);
    _achievementStored.Register(this, &CSteamAchievements::onAchievementStored);
    _user = SteamUser();
    ISteamUtils* utils = SteamUtils();
    // Without utils the id stays 0, and callbacks carrying a real game id are then ignored.
    _appId = utils ? utils->GetAppID() : 0;
    for (int i = 0; i < kCount; ++i) {
        _table[i].id = i;
        _table[i].apiName = apiName(i);
        _table[i].displayName = _table[i].apiName;
    }
    ISteamUserStats* stats = SteamUserStats();
    // Without a logged-on user nothing is requested, and the rows keep their API names as display
    // names until statistics arrive.
    if (stats && _user && _user->BLoggedOn()) stats->RequestCurrentStats();
}

void CSteamAchievements::onUserStatsReceived(UserStatsReceived_t* data) {
    ISteamUserStats* stats = SteamUserStats();
    if (!stats || !data || data->m_nGameID != _appId) return;
    if (data->m_eResult != k_EResultOK) {
        debugLine("RequestStats - failed, %d\n", static_cast<int>(data->m_eResult));
        return;
    }
    OutputDebugStringA("Received stats and achievements from Steam\n");
    _initialized = true;
    for (auto& row : _table) {
        stats->GetAchievement(row.apiName.c_str(), &row.achieved);
        row.displayName = cut(stats->GetAchievementDisplayAttribute(row.apiName.c_str(), "name"), 128);
        row.description = cut(stats->GetAchievementDisplayAttribute(row.apiName.c_str(), "desc"), 256);
    }
    // Comes last so the handler sees a filled table; it runs again after each later successful
    // answer.
    if (_onReady) _onReady();
}

void CSteamAchievements::onUserStatsStored(UserStatsStored_t* data) {
    if (!data || data->m_nGameID != _appId) return;
    // A failed store is only logged; the table is left as it was.
    if (data->m_eResult != k_EResultOK) debugLine("StatsStored - failed, %d\n", static_cast<int>(data->m_eResult));
    else OutputDebugStringA("Stored stats for Steam\n");
}

void CSteamAchievements::onAchievementStored(UserAchievementStored_t* data) {
    if (!data || data->m_nGameID != _appId) return;
    OutputDebugStringA("Stored Achievement for Steam\n");
}

} // namespace steam
