/*
 * Runs the offer's countdown against the wall clock and moves to the next offer when it ends. The
 * constructor publishes the node as current and restores the saved start time; after that, layers
 * feed frames to the static tick, which lowers the seconds left and calls the installed callback.
 * One callback pair exists at a time, keyed by owner.
 */
#include "frontend/shop/SpecialOfferNode.h"

#include <cstdio>

#include "profile/UserData.h"
#include "compat_crt.h"
#include "framework/services/Config.h"
#include "frontend/NotificationsLayer.h"

namespace cocos2d {

namespace {

SpecialOfferNode* s_current = nullptr;
float s_accumulator = 0;

const char* const kStartKey = "SPECIAL_OFFER_START_TIME";

} // namespace

SpecialOfferNode::SpecialOfferNode() {
    s_current = this;
    restoreState();
}

SpecialOfferNode::~SpecialOfferNode() {
    // A newer node may have taken the place already, and its registration must survive this one's
    // destruction.
    if (s_current == this) s_current = nullptr;
}

SpecialOfferNode* SpecialOfferNode::current() { return s_current; }

bool SpecialOfferNode::isSpecialOfferEnabled() { return Config::shared().getBool("useSpecialOffer"); }

void SpecialOfferNode::restoreState() {
    int64_t now = compat::time64();
    // Checked before the read, because getInt64 falls back to now and would hide a missing key. A
    // first run gets the full 86400 seconds and saves its start; with a start saved 3600 seconds
    // ago, 82800 remain.
    bool saved = !UserData::shared().getString(kStartKey).empty();
    _startTime = UserData::shared().getInt64(kStartKey, now);
    _endTime = _startTime + _duration;
    _secondsLeft = static_cast<int>(_endTime - now);
    if (!saved) saveState();
    bool enabled = isSpecialOfferEnabled();
    if (enabled && _secondsLeft > 0) {
        _offer.next(false);
        if (_availability) _availability(true);
    } else if (!enabled && _secondsLeft <= 0) {
        restart(true);
    } else if (enabled) {
        expire();
    }
    _unlocked = UserData::shared().getBool("unlock_special_offer", true);
}

void SpecialOfferNode::saveState() {
    UserData::shared().setInt64(kStartKey, _startTime);
    UserData::shared().setBool("SPECIAL_OFFER_IS_AVAILABLE", isSpecialOfferEnabled());
    UserData::shared().save();
}

// With newStart false the clock stays as it is and only the saved offer is loaded again.
void SpecialOfferNode::restart(bool newStart) {
    if (newStart) {
        int64_t now = compat::time64();
        _startTime = now;
        _endTime = now + _duration;
        _secondsLeft = static_cast<int>(_endTime - now);
        saveState();
    }
    _offer.next(newStart);
    if (_availability) _availability(true);
}

void SpecialOfferNode::expire() {
    saveState();
    if (_availability) _availability(false);
}

void SpecialOfferNode::setCallbacks(int owner, const Tick& tick, const Availability& availability) {
    _owner = owner;
    _tick = tick;
    _availability = availability;
    // Taken from the clock again, since the counter falls only while some layer ticks.
    _secondsLeft = static_cast<int>(_endTime - compat::time64());
    if (_availability) _availability(isActive());
}

void SpecialOfferNode::removeCallbacks(int owner) {
    if (_owner != owner) return;
    _owner = 0;
    _tick = nullptr;
    _availability = nullptr;
}

// For 3725 seconds left this gives "01:02:05", or "01:02" without seconds.
std::string SpecialOfferNode::getTimeText(bool withSeconds) const {
    int s = _secondsLeft;
    char text[32];
    if (withSeconds) std::snprintf(text, sizeof(text), "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
    else std::snprintf(text, sizeof(text), "%02d:%02d", s / 3600, (s % 3600) / 60);
    return text;
}

bool SpecialOfferNode::isActive() const { return _secondsLeft > 0 && isSpecialOfferEnabled() && _unlocked; }

void SpecialOfferNode::unlock() {
    _unlocked = true;
    NotificationsLayer* notifications = NotificationsLayer::ofRunningMap();
    if (notifications && isActive()) notifications->addRibbon(NotificationNode::kSpecialOffer);
}

void SpecialOfferNode::tick(float dt) {
    SpecialOfferNode* offer = s_current;
    if (!offer || !offer->_unlocked) return;
    s_accumulator += dt;
    if (s_accumulator < 1.0f) return;
    offer->_secondsLeft -= 1;
    // The remainder is kept: three frames of 0.4 take one second off and leave 0.2.
    s_accumulator -= 1.0f;
    if (offer->_secondsLeft <= 0) offer->restart(true);
    if (offer->_tick) offer->_tick();
}

} // namespace cocos2d
