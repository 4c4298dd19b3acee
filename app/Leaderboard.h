#pragma once
// Leaderboard ids per level from "ini/leaderboards.xml"; the player's best score per level kept
// in the profile and submitted to the (emulated) play services with the total of all levels.
#include <map>
#include <string>

#include "framework/services/Singlton.h"

namespace cocos2d {

class Leaderboard : public Singlton<Leaderboard> {
public:
    static constexpr bool kRebuiltBetweenTests = true;
    static const char* const kRecordKey;   // "PlayServises_Leaderboard_record"

    Leaderboard() = default;

    // Reads "ini/leaderboards.xml".
    void onCreate() override;

    // The level's id; an unlisted level falls back to level 0's, and "unknown" with no levels.
    std::string getId(int level);
    const std::string& getGlobalId() const { return _globalId; }
    int getRecord(int level);
    // Sum of the records of every listed level except 0.
    int getTotalRecord();
    void submitScore(int level, int score);

private:
    std::string _globalId;
    std::map<int, std::string> _levelIds;
};

} // namespace cocos2d
