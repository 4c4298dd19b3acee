/*
 * Turns three saved values, a start time, a streak end and a level, into a countdown and back.
 * refresh reads them once and then works out the remaining seconds from the wall clock; a
 * one-second timer counts down between refreshes, and finish makes the panel tappable again. A tap
 * runs open, and two delegate calls split what follows: onRewardGiven moves the saved state on to
 * the next wait, and onRewardTaken starts the visible countdown once the pack is gone. A saved
 * start time of 0 stands for a player without a reward so far, whose first one is available at
 * once.
 */
#include "cardscreens/DailyRewardNotificationLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "base/Clock.h"
#include "base/EventDispatcher.h"
#include "base/Touch.h"
#include "cardscreens/DailyRewardLayer.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/nodes/Text.h"
#include "framework/services/Language.h"
#include "framework/widgets/SmartScene.h"
#include "profile/NotificationsPlugin.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {

const char* const DailyRewardNotificationLayer::kTickKey = "REWARD_TICK";

namespace {

const char* const kStartTimeKey = "daily_reward_start_time";
const char* const kResetTimeKey = "daily_reward_reset_time";
const char* const kLevelKey = "daily_reward_level";
const char* const kActiveKey = "DailyRewardNotificationLayerActive";

int64_t now() { return platform::Clock::wallSeconds(); }

// Saturates instead of wrapping: 3000000000 becomes INT_MAX, where a plain cast could turn
// negative and end the wait at once.
int clampToInt(int64_t value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

IntrusivePtr<DailyRewardNotificationLayer> DailyRewardNotificationLayer::create() {
    return make<DailyRewardNotificationLayer>();
}

// The open reward keeps a raw pointer to this panel, and the timer and both listeners capture it,
// so these links are cut before the members go.
DailyRewardNotificationLayer::~DailyRewardNotificationLayer() {
    if (_openReward) _openReward->delegate = nullptr;
    unschedule(kTickKey);
    getEventDispatcher()->removeEventListenersForTarget(this);
}

// The touch listener starts enabled. A first reward depends on that, because refresh returns
// before startCounting when no start time is saved.
bool DailyRewardNotificationLayer::init() {
    if (!LayerExt::init()) return false;
    EventListenerCustom* show = EventListenerCustom::create("game_on_show", [this](EventCustom*) { refresh(); });
    _showListener = show;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(show, this);
    EventListenerTouchOneByOne* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    _touchListener = touch;
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    return true;
}

bool DailyRewardNotificationLayer::setProperty(const std::string& name, const std::string& value) {
    if (name != "active") return LayerExt::setProperty(name, value);
    if (!_loaded) {
        // From the description: the player's saved flag wins, and nothing refreshes before the
        // panel knows its delay.
        _describedActive = strTo<bool>(value);
        return true;
    }
    setActive(strTo<bool>(value));
    return true;
}

void DailyRewardNotificationLayer::onLoaded() {
    // Either child may be absent: without the label no time is shown, and without the sprite taps
    // are ignored.
    _timeLabel = dynamic_cast<Text*>(getChildByName("time_label"));
    _panelSprite = getChildByName("panel_sprite");
    _rewardDelay = strTo<int>(_params.get("reward_delay", "0"));
    _active = UserData::shared().getBool(kActiveKey, _describedActive);
    _loaded = true;
}

void DailyRewardNotificationLayer::onEnter() {
    LayerExt::onEnter();
    refresh();
}

void DailyRewardNotificationLayer::setActive(bool active) {
    UserData::shared().setBool(kActiveKey, active);
    _active = active;
    refresh();
}

bool DailyRewardNotificationLayer::boundClockAhead(int64_t current) {
    bool changed = false;
    if (_startTime > current) {
        // Taken while the clock was ahead (or set back since): the wait counts from now.
        _startTime = current;
        changed = true;
    }
    // With a duration of 100 and a clock at 1000, a streak end of 1600 is pulled back to 1100.
    const int64_t latestReset = current + strTo<int>(_params.get("duration", "0"));
    if (_resetTime > latestReset) {
        // Nor does a streak outlast its own duration.
        _resetTime = latestReset;
        changed = true;
    }
    return changed;
}

void DailyRewardNotificationLayer::refresh() {
    // The flag decides visibility alone; a hidden panel still loads its state and goes on
    // counting.
    setVisible(_active);
    int64_t saved = UserData::shared().getInt64(kStartTimeKey, 0);
    if (saved == 0) {
        updatePanel();
        runEvent("give_reward");
        return;
    }
    // A non-zero _startTime also means that the state was read before. Later calls then just
    // correct the seconds, and do nothing more while a pack is open, since _counting is false
    // until it closes.
    const bool loaded = _startTime != 0;
    if (!loaded) {
        _startTime = saved;
        _level = UserData::shared().getInt(kLevelKey, 1);
        _resetTime = UserData::shared().getInt64(kResetTimeKey, 0);
    }
    const int64_t current = now();
    if (boundClockAhead(current)) {
        // Kept, or every start of the game would begin the whole wait again.
        logMessage("daily reward: a start time ahead of the clock counts as now");
        save();
        saved = _startTime;
    }
    // No wait is longer than the delay, whatever the clock did.
    _secondsLeft = clampToInt(std::min<int64_t>(_rewardDelay + saved - current, _rewardDelay));
    if (loaded) {
        // The timer may have drifted or stood still, so the clock's value replaces its count: a
        // delay of 3600 saved at 1000 leaves 1800 at 2800.
        if (_counting) {
            if (_secondsLeft > 0) updateTimeLabel();
            else finish();
        }
        return;
    }
    updatePanel();
    if (_secondsLeft > 0) {
        startCounting();
        updateTimeLabel();
    } else {
        runEvent("give_reward");
    }
}

// Touches stay off until finish. The check for a running timer keeps a second call from counting
// two seconds at a time.
void DailyRewardNotificationLayer::startCounting() {
    _touchListener->setEnabled(false);
    _counting = true;
    if (!isScheduled(kTickKey)) schedule([this](float) { tick(); }, 1.0f, kTickKey);
}

void DailyRewardNotificationLayer::tick() {
    --_secondsLeft;
    updateTimeLabel();
    if (_secondsLeft <= 0) finish();
}

void DailyRewardNotificationLayer::finish() {
    _counting = false;
    _touchListener->setEnabled(true);
    unschedule(kTickKey);
    runEvent("give_reward");
}

// The point is converted to this layer's space because the sprite is its direct child and a
// bounding box is given in the parent's coordinates.
bool DailyRewardNotificationLayer::onTouchBegan(Touch* touch) {
    if (!_panelSprite || !isNodeShown(this)) return false;
    const Vec2 point = convertToNodeSpace(touch->getLocation());
    if (!_panelSprite->getBoundingBox().containsPoint(point)) return false;
    open();
    return true;
}

void DailyRewardNotificationLayer::open() {
    TutorialManager::shared().onEvent("dailyreward_open");
    // The next wait is saved with the cards (onRewardGiven), before the pack loads.
    IntrusivePtr<DailyRewardLayer> layer = DailyRewardLayer::create(_level, this);
    if (!layer) return;
    // Blocks a second tap while the pack is shown; startCounting keeps touches off afterwards.
    _touchListener->setEnabled(false);
    SmartScene* scene = getSmartScene();
    // With no scene to show the pack in, the countdown starts right away, as if the pack had been
    // closed.
    if (!scene) {
        onRewardTaken();
        return;
    }
    _openReward = layer;
    scene->pushLayer(layer.get(), true);
}

// Chooses the level of the next reward; the current one was created with the old level. With a
// duration of 100, a first reward at 1000 sets level 2 and a streak end of 1100. One at 1050
// climbs to level 3 and leaves the end where it is, while one at 1120 goes back to level 1 with a
// new end at 1220.
void DailyRewardNotificationLayer::advance(int64_t time) {
    boundClockAhead(time);
    const int64_t duration = strTo<int>(_params.get("duration", "0"));
    if (_resetTime == 0) {
        _resetTime = time + duration;
        ++_level;
    } else if (time < _resetTime) {
        ++_level;
    } else {
        _level = 1;
        _resetTime = time + duration;
    }
    _startTime = time;
}

void DailyRewardNotificationLayer::onRewardGiven() {
    // The cards are owned now: the next wait goes with them, so that a program end while the
    // pack is open neither gives the reward again nor loses it.
    advance(now());
    save();
}

void DailyRewardNotificationLayer::onRewardTaken() {
    if (_openReward) _openReward->delegate = nullptr;
    _openReward.reset();
    // The wait runs from the moment the reward was given (saved then).
    _secondsLeft = clampToInt(_rewardDelay + _startTime - now());
    startCounting();
    runEvent("reset");
    updatePanel();
    Language::shared().string("local_notification_daily_reward");
    NotificationsPlugin::shared();
}

void DailyRewardNotificationLayer::save() {
    UserData& profile = UserData::shared();
    profile.setInt64(kStartTimeKey, _startTime);
    profile.setInt64(kResetTimeKey, _resetTime);
    profile.setInt(kLevelKey, _level);
    profile.save();
}

// The n-th rule fills the label under node "i" plus n, counted from 1, and the number of rules
// picks the panel's event: three rules run "panel_position_3". A level without rules changes no
// label and runs "panel_position_0".
void DailyRewardNotificationLayer::updatePanel() {
    const std::vector<DailyRewardRule> rules = DailyRewardLayer::readRules(_level);
    char path[32];
    for (size_t k = 0; k < rules.size(); ++k) {
        std::snprintf(path, sizeof(path), "i%d/count_label", static_cast<int>(k + 1));
        if (auto* label = getNodeByPath<Text>(this, path)) label->setString("x" + rules[k].countText);
    }
    char event[40];
    std::snprintf(event, sizeof(event), "panel_position_%d", static_cast<int>(rules.size()));
    runEvent(event);
}

// Shows the two largest units, the second padded to two digits: 3725 seconds give 1 hour and 02
// minutes, 125 give 2 minutes and 05 seconds, and 45 give seconds alone.
void DailyRewardNotificationLayer::updateTimeLabel() {
    if (!_timeLabel) return;
    const int t = _secondsLeft;
    const int h = t / 3600;
    const int m = (t % 3600) / 60;
    const int sec = t % 60;
    Language& language = Language::shared();
    char text[128];
    if (h >= 1) {
        std::snprintf(text, sizeof(text), "%d%s:%02d%s", h, language.string("daily_reward_hours").c_str(), m,
                      language.string("daily_reward_minutes").c_str());
    } else if (m > 0) {
        std::snprintf(text, sizeof(text), "%d%s:%02d%s", m, language.string("daily_reward_minutes").c_str(), sec,
                      language.string("daily_reward_seconds").c_str());
    } else {
        std::snprintf(text, sizeof(text), "%d%s", sec, language.string("daily_reward_seconds").c_str());
    }
    _timeLabel->setString(text);
}

} // namespace cocos2d
