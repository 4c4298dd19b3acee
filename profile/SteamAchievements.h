#pragma once
// The bridge to the store client's user statistics: registers the three statistics callbacks,
// asks for the current statistics when the user is logged on, and is ready once they arrive.
#include <cstdint>
#include <functional>
#include <string>

#include "steam/steam_api.h"

namespace steam {

struct AchievementEntry {
    int id = 0;
    std::string apiName;
    std::string displayName;   // up to 128 bytes
    std::string description;   // up to 256 bytes
    bool achieved = false;
    int icon = 0;
};

class CSteamAchievements {
public:
    static constexpr int kCount = 16;
    // "ACHIEVEMENT_1_2" to "ACHIEVEMENT_1_17".
    static bool isApiName(const std::string& name);

    CSteamAchievements();
    ~CSteamAchievements() = default;

    bool isInitialized() const { return _initialized; }
    const AchievementEntry& entry(int index) const { return _table[index]; }
    // As the client last reported it.
    bool isAchieved(const std::string& apiName) const;

    // Told once the statistics have arrived with success.
    void setReadyHandler(std::function<void()> handler) { _onReady = std::move(handler); }

    void onUserStatsReceived(UserStatsReceived_t* data);
    void onUserStatsStored(UserStatsStored_t* data);
    void onAchievementStored(UserAchievementStored_t* data);

private:
    uint64_t _appId = 0;
    AchievementEntry _table[kCount];
    bool _initialized = false;
    ISteamUser* _user = nullptr;
    std::function<void()> _onReady;

    CCallback<CSteamAchievements, UserStatsReceived_t> _statsReceived;
    CCallback<CSteamAchievements, UserStatsStored_t> _statsStored;
    CCallback<CSteamAchievements, UserAchievementStored_t> _achievementStored;
};

} // namespace steam
