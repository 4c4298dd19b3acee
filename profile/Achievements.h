#pragma once
// Achievement progress is counted by the game itself, kept in the profile and advanced by named
// game events; an achievement whose goal is reached is reported to the store client.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/services/Singlton.h"

namespace steam {
class CSteamAchievements;
}

namespace cocos2d {

class Achievements : public Singlton<Achievements> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    struct Record {
        std::string event;
        int goal = 0;
        int progress = 0;
    };

    Achievements() = default;
    ~Achievements();

    // Makes the bridge when the store client's statistics exist, starts the one-second callback
    // pump ("achievements") and reads "ini/achievements.xml".
    void onCreate() override;

    // Advances every achievement bound to the event.
    void onEvent(const std::string& event, int count = 1);

    const std::map<std::string, Record>& getRecords() const { return _records; }
    steam::CSteamAchievements* getBridge() const { return _bridge.get(); }

    // Called with the achievement's name when it is reached; the battle screen sets it.
    std::function<void(const std::string&)> unlockHandler;

private:
    void load();
    // Every achievement whose stored progress has reached its goal, once the statistics exist.
    void reportReached();
    bool report(const std::string& name);

    std::map<std::string, Record> _records;
    std::unique_ptr<steam::CSteamAchievements> _bridge;
    bool _created = false;
};

} // namespace cocos2d
