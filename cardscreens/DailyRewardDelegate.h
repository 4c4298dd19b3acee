#pragma once

namespace cocos2d {

// Told by the daily reward when its cards have been given (before the pack loads) and when the
// player has tapped through the pack.
class DailyRewardDelegate {
public:
    virtual ~DailyRewardDelegate() = default;
    // The cards are in the collection; what is saved here reaches the file in the same write.
    virtual void onRewardGiven() {}
    virtual void onRewardTaken() = 0;
};

} // namespace cocos2d
