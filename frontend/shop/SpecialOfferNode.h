#pragma once
// The one running special offer: 24 hours from its saved start, then the next one of the list.
// The layer showing it (a shop, the map's ticking layer) installs a tick and an availability
// callback; they belong to that layer and are dropped when it leaves.
#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"
#include "frontend/shop/SpecialOfferContainer.h"

namespace cocos2d {

class SpecialOfferNode : public Ref {
public:
    using Tick = std::function<void()>;
    using Availability = std::function<void(bool)>;

    SpecialOfferNode();
    ~SpecialOfferNode() override;

    // The process-wide offer, or null before the map made it.
    static SpecialOfferNode* current();
    static bool isSpecialOfferEnabled();

    // Replaces both callbacks under the owner's id and tells the availability at once.
    void setCallbacks(int owner, const Tick& tick, const Availability& availability);
    // Drops the callbacks when they are still the owner's.
    void removeCallbacks(int owner);

    std::string getTimeText(bool withSeconds) const;
    bool isActive() const;
    void unlock();
    void restart(bool newStart);
    void expire();
    void saveState();

    // The per-frame step of every ticking layer: one second off per elapsed second.
    static void tick(float dt);

    SpecialOfferContainer& getOffer() { return _offer; }
    int getSecondsLeft() const { return _secondsLeft; }
    int64_t getStartTime() const { return _startTime; }
    bool isUnlocked() const { return _unlocked; }

    static constexpr int kDuration = 86400;

private:
    void restoreState();

    int _duration = kDuration;
    SpecialOfferContainer _offer;
    Tick _tick;
    Availability _availability;
    int _owner = 0;
    int64_t _startTime = 0;
    int64_t _endTime = 0;
    int _secondsLeft = 0;
    bool _unlocked = true;
};

} // namespace cocos2d
