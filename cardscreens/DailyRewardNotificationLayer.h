#pragma once
// The daily reward's panel on the world map ("freereward_notificationlayer"): counts down to the
// next reward, shows the remaining time and the card counts of the waiting reward, and opens the
// reward when tapped once it is available. Rewards taken within a streak's duration climb the
// levels of the reward file; the state lives in the profile, so the countdown goes on across runs.
#include <cstdint>
#include <string>

#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "cardscreens/DailyRewardDelegate.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class DailyRewardLayer;
class Text;

class DailyRewardNotificationLayer : public LayerExt, public DailyRewardDelegate {
public:
    static IntrusivePtr<DailyRewardNotificationLayer> create();

    DailyRewardNotificationLayer() = default;
    ~DailyRewardNotificationLayer() override;

    bool init() override;
    void onLoaded() override;
    void onEnter() override;
    using LayerExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    // Stored in the profile document (not written) and applied.
    void setActive(bool active);
    void refresh();
    void open();
    void onRewardGiven() override;
    void onRewardTaken() override;
    void save();
    void updatePanel();
    void updateTimeLabel();
    void finish();
    bool onTouchBegan(Touch* touch);

    bool isActive() const { return _active; }
    int getSecondsLeft() const { return _secondsLeft; }
    int64_t getStartTime() const { return _startTime; }
    int64_t getResetTime() const { return _resetTime; }
    bool isCounting() const { return _counting; }
    int getLevel() const { return _level; }
    int getRewardDelay() const { return _rewardDelay; }
    bool isTouchEnabled() const { return _touchListener && _touchListener->isEnabled(); }

    static const char* const kTickKey;   // "REWARD_TICK"

private:
    void tick();
    void startCounting();
    // The next wait, level and streak, from the moment the reward is given.
    void advance(int64_t now);
    // A start ahead of the clock counts as now, a streak's end never lies beyond now + its
    // duration; true when something was pulled in.
    bool boundClockAhead(int64_t current);

    bool _active = false;
    int _secondsLeft = 0;
    int64_t _startTime = 0;
    int64_t _resetTime = 0;
    bool _counting = false;
    int _level = 1;
    int _rewardDelay = 0;
    // Not owned: children of the panel.
    Text* _timeLabel = nullptr;
    Node* _panelSprite = nullptr;
    IntrusivePtr<EventListenerTouchOneByOne> _touchListener;
    IntrusivePtr<EventListenerCustom> _showListener;
    // Set until the description has been applied; "active" waits for it.
    bool _loaded = false;
    bool _describedActive = true;
    // The reward being shown; told when this panel goes first.
    IntrusivePtr<DailyRewardLayer> _openReward;
};

} // namespace cocos2d
