#pragma once
// Leaderboard ids per level from "ini/leaderboards.xml": campaign levels (normal and hard share a
// level's board), survival levels and the online duel each have their own. The player's best
// score per board is kept in the profile and submitted to the (emulated) play services with the
// total of the campaign levels.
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

    // The board of a level in a mode (1 normal, 2 hard, 3 survival, 4 online). A level the file
    // does not list gets a board of its own ("level" + n, "survival" + n, "online"), never
    // another level's.
    std::string getId(int level, int mode = 1);
    const std::string& getGlobalId() const { return _globalId; }
    int getRecord(int level, int mode = 1);
    // Sum of the records of every listed campaign level.
    int getTotalRecord();
    void submitScore(int level, int mode, int score);

private:
    std::string _globalId;
    std::string _onlineId;
    std::map<int, std::string> _levelIds;
    std::map<int, std::string> _survivalIds;
};

} // namespace cocos2d
