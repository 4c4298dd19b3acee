#pragma once

namespace cocos2d {

// Told by the daily reward's pack when the player has tapped through it.
class DailyRewardDelegate {
public:
    virtual ~DailyRewardDelegate() = default;
    virtual void onRewardTaken() = 0;
};

} // namespace cocos2d
