/*
 * Keeps one integer per score type and tells that type's listeners of each change. Adding, setting
 * and spending work out a wanted value and hand it to store(), which clamps it, records it,
 * optionally writes it to the profile and then notifies. A type without an entry reads as 0.
 */
#include "profile/ScoreCounter.h"

#include <algorithm>
#include <climits>

#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Config.h"
#include "profile/AdsPlugin.h"
#include "profile/UserData.h"

namespace cocos2d {

namespace {
std::string scoreKey(int type) { return "scores_" + toStr(type); }
const char* const kStartScoreKey = "ScoreCounter_obtained_start_score";
} // namespace

void ScoreCounter::onCreate() {
    UserData& profile = UserData::shared();
    for (int type = 0; type <= 6; ++type) {
        int stored = profile.getInt(scoreKey(type), 0);
        if (stored > 0) addScore(type, stored, false);
    }
    // Must follow the loop: the grant is persisted, so 100 start crystals would be read back and
    // doubled to 200.
    if (!profile.getBool(kStartScoreKey, false)) {
        addScore(kScoreGold, Config::shared().getInt("start_crystals_count"), true);
        profile.setBool(kStartScoreKey, true);
    }
}

void ScoreCounter::addScore(int type, int delta, bool persist) {
    store(type, static_cast<long long>(getScore(type)) + delta, persist);
}

void ScoreCounter::setScore(int type, int value, bool persist) { store(type, value, persist); }

// Scores saturate at the int range: rewards and prices come from content and saved profiles.
void ScoreCounter::store(int type, long long wanted, bool persist) {
    // Callers widen first, so 2147483647 plus 1 arrives as 2147483648 and is held at 2147483647.
    const int value = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, wanted)));
    _values[type] = value;
    // Stored before the listeners run: a listener that changes the same type again stores its
    // own, later value, and this call must not overwrite it afterwards.
    if (persist) UserData::shared().setInt(scoreKey(type), value);
    getObserver(type).pushevent(value);
}

int ScoreCounter::getScore(int type) const {
    auto it = _values.find(type);
    return it == _values.end() ? 0 : it->second;
}

void ScoreCounter::spendScore(int type, int amount, bool persist, const std::string& where) {
    // No balance check, and the fuel timer relies on going negative: 10 seconds left minus 130
    // gives -120, which its listener counts as three units at a 60-second delay.
    store(type, static_cast<long long>(getScore(type)) - amount, persist);
    if (where.empty() || !Config::shared().getBool("useStatistic")) return;
    const char* event = nullptr;
    switch (type) {
    case kScoreGears: event = "SpentGears"; break;
    case kScoreGold: event = "SpentGold"; break;
    case kScoreTickets: event = "SpentTickets"; break;
    default: return;
    }
    ParamCollection statistic;
    statistic.set("event", event);
    statistic.set("where", where);
    statistic.set("count", toStr(amount));
    AdsPlugin::shared().sendStatistic(statistic);
}

// Creates an empty list on first use; map references stay valid as other types are added.
ScoreCounter::ObserverType& ScoreCounter::getObserver(int type) { return _observers[type]; }

} // namespace cocos2d
