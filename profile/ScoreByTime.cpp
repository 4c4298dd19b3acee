#include "profile/ScoreByTime.h"

#include <pugixml.hpp>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {

namespace {

const char* const kScheduleKey = "scorebytime";
const char* const kTimerKey = "score_timer";
const char* const kGameTimeKey = "gametime";

long long secondsOfYear(const std::tm& time) {
    return time.tm_sec + 60LL * time.tm_min + 3600LL * time.tm_hour + 86400LL * time.tm_yday;
}

int readValue(const pugi::xml_node& root, const char* name) {
    return static_cast<int>(std::strtol(root.child(name).attribute("value").value(), nullptr, 10));
}

} // namespace

ScoreByTime::~ScoreByTime() {
    if (!_created) return;
    Director::getInstance()->getScheduler()->unschedule(kScheduleKey, this);
    // At exit the profile may already be gone; its document is then not ours to write.
    if (UserData::isLoaded()) saveTimer();
}

void ScoreByTime::onCreate() {
    _created = true;
    ScoreCounter::shared().getObserver(kScoreFuelTimer).add(static_cast<int>(_ID),
                                                            [this](int value) { onCountdownChanged(value); });
    readFuelFile();
    UserData& profile = UserData::shared();
    _gameTime = profile.getInt(kGameTimeKey, 0);
    Director::getInstance()->getScheduler()->schedule([this](float dt) { update(dt); }, this, 1.0f, false,
                                                      kScheduleKey);
    _max = profile.getInt("max_fuel_value", _max);
    restoreTimer();
}

void ScoreByTime::readFuelFile() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/fuel.xml");
    if (!root) {
        // Without a rule a new player would have no fuel and could start no level.
        logMessage("ScoreByTime: cannot read ini/fuel.xml, the default rule is used (%d fuel, one more every %d s)",
                   _max, _delay);
        return;
    }
    _max = readValue(root, "max");
    _delay = readValue(root, "delay");
    // A longer delay would keep restarting the countdown it is meant to refill.
    if (_delay > kMaxDelay) {
        logMessage("ScoreByTime: fuel delay %d is above %d, capped", _delay, kMaxDelay);
        _delay = kMaxDelay;
    }
    if (_delay < 0) _delay = 0;
}

void ScoreByTime::update(float dt) {
    ScoreCounter& counter = ScoreCounter::shared();
    if (counter.getScore(kScoreFuel) >= _max) {
        counter.setScore(kScoreFuelTimer, _delay, true);
        saveTimer();
    }
    _accumulator += dt;
    // Held at the top of int: past it the play time would turn negative.
    double played = static_cast<double>(_gameTime) + dt;
    _gameTime = played >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(played);
    if (_accumulator > 1.0f) {
        _accumulator -= 1.0f;
        counter.spendScore(kScoreFuelTimer, 1, true, "");
    }
}

void ScoreByTime::onCountdownChanged(int value) {
    ScoreCounter& counter = ScoreCounter::shared();
    if (value <= 0) {
        int d = _delay != 0 ? _delay : 1;
        int n = 1 - value / d;
        if (_delay * n > 0) counter.addScore(kScoreFuelTimer, _delay * n, true);
        int fuel = counter.getScore(kScoreFuel);
        int units = fuel + n > _max ? _max - fuel : n;
        if (units > 0) counter.addScore(kScoreFuel, units, true);
    } else if (value > kMaxDelay) {
        counter.setScore(kScoreFuelTimer, 0, true);
    }
    // The stored countdown and the stored moment always describe the same instant, whichever of
    // the two a save point catches: otherwise a restart credits the same seconds twice.
    saveTimer();
}

void ScoreByTime::saveTimer() {
    std::tm now = compat::localtime64(compat::time64());
    char text[64];
    std::snprintf(text, sizeof(text), "%d-%d-%d-%d", now.tm_sec, now.tm_min, now.tm_hour, now.tm_yday);
    UserData& profile = UserData::shared();
    profile.setString(kTimerKey, text);
    profile.setValue(kGameTimeKey, toStr(_gameTime));
}

void ScoreByTime::restoreTimer() {
    ScoreCounter& counter = ScoreCounter::shared();
    std::string stored = UserData::shared().getString(kTimerKey, "");
    if (!stored.empty()) {
        int s = 0, m = 0, h = 0, y = 0;
        if (std::sscanf(stored.c_str(), "%d-%d-%d-%d", &s, &m, &h, &y) != 4) {
            // Not a moment we wrote: nothing to credit, the countdown starts from now.
            logMessage("ScoreByTime: score_timer [%s] is not a time, ignored", stored.c_str());
        } else {
            long long then = s + 60LL * m + 3600LL * h + 86400LL * y;
            long long gap = secondsOfYear(compat::localtime64(compat::time64())) - then;
            if (gap < 0) gap = 0;
            counter.spendScore(kScoreFuelTimer, static_cast<int>(gap), true, "");
        }
    } else {
        counter.setScore(kScoreFuelTimer, _delay, true);
        counter.setScore(kScoreFuel, _max, true);
    }
    saveTimer();
}

} // namespace cocos2d
