/*
 * Counts named game events towards achievement goals, stores the progress in the profile and
 * reports reached goals to Steam. onCreate() sets up the Steam bridge if statistics are available
 * and then loads the records, so counting also works without Steam. onEvent() is the normal path;
 * reportReached() catches up on goals that were met while the bridge could not report them. Both
 * go through report(), and the caller then issues a single StoreStats().
 */
#include "profile/Achievements.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/Director.h"
#include "base/ReadLimits.h"
#include "base/Scheduler.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "profile/SteamAchievements.h"
#include "profile/UserData.h"
#include "steam/steam_api.h"

namespace cocos2d {

namespace {
const char* const kPumpKey = "achievements";
}

Achievements::~Achievements() {
    // An instance whose onCreate() never ran has scheduled nothing, so it must not touch the
    // scheduler or shut Steam down.
    if (!_created) return;
    Director::getInstance()->getScheduler()->unschedule(kPumpKey, this);
    SteamAPI_Shutdown();
    _bridge.reset();   // unregisters its callbacks
    unlockHandler = nullptr;
    _records.clear();
}

void Achievements::onCreate() {
    _created = true;
    if (SteamUserStats()) {
        _bridge = std::make_unique<steam::CSteamAchievements>();
        _bridge->setReadyHandler([this] { reportReached(); });
        Director::getInstance()->getScheduler()->schedule([](float) { SteamAPI_RunCallbacks(); }, this, 1.0f, false,
                                                          kPumpKey);
    }
    load();
}

void Achievements::load() {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, "ini/achievements.xml");
    if (!root) {
        logMessage("Achievements: cannot read ini/achievements.xml");
        return;
    }
    UserData& profile = UserData::shared();
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        std::string name = child.attribute("name").value();
        // Elements whose name is not an API name create no record, so events cannot advance them.
        if (!steam::CSteamAchievements::isApiName(name)) continue;
        Record& record = _records[name];
        record.event = child.attribute("event").value();
        // A missing or non-numeric value reads as 0. A goal of 0 leaves the achievement inert:
        // onEvent() sees progress 0 >= goal 0 and skips it, and reportReached() requires a goal
        // above 0.
        record.goal = static_cast<int>(limits::bound("ini/achievements.xml", "goal", std::strtoll(child.attribute("value").value(), nullptr, 10),
                                                     0, INT_MAX));
        record.progress = profile.getInt(name, 0);
    }
}

void Achievements::onEvent(const std::string& event, int count) {
    for (auto& entry : _records) {
        Record& record = entry.second;
        // A reached record is skipped from then on, so its unlock fires once. With goal 10 and
        // progress 8, a count of 3 stores 11 and unlocks; the next event stops here.
        if (record.event != event || record.progress >= record.goal) continue;
        // Saturates: a stored progress near the top must not wrap round below the goal.
        record.progress = static_cast<int>(std::clamp<long long>(static_cast<long long>(record.progress) + count, INT_MIN, INT_MAX));
        UserData::shared().setValue(entry.first, toStr(record.progress));
        if (record.progress < record.goal) continue;
        if (report(entry.first)) SteamUserStats()->StoreStats();
        // Runs even when report() returned false, so the game announces the unlock without Steam.
        if (unlockHandler) unlockHandler(entry.first);
    }
}

bool Achievements::report(const std::string& name) {
    ISteamUserStats* stats = SteamUserStats();
    if (!_bridge || !_bridge->isInitialized() || !stats) return false;
    stats->SetAchievement(name.c_str());
    return true;
}

void Achievements::reportReached() {
    // Reached while the statistics were still on their way (or in an earlier run without the
    // client): the progress is saved, so tell the client now.
    bool any = false;
    for (const auto& entry : _records) {
        const Record& record = entry.second;
        // report() stands left of || on purpose: with the operands swapped, the first success
        // would short-circuit the remaining reports.
        if (record.goal > 0 && record.progress >= record.goal && !_bridge->isAchieved(entry.first)) any = report(entry.first) || any;
    }
    if (any) SteamUserStats()->StoreStats();
}

} // namespace cocos2d
