/*
 * Decides which tutorial window is current from posted event names. Loading fills the list and two
 * event tables; onEvent looks in the run table while no window is current and in the close table
 * while one is. open checks canOpen, builds the window and makes it current; close counts the
 * showing, lets the window go and opens its next tutorial. Showings gather in memory per group and
 * reach the profile once the whole group has met its limits; isFinished reads them there.
 */
#include "profile/tutorial/TutorialManager.h"

#include <algorithm>
#include <limits>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "profile/UserData.h"

namespace cocos2d {
namespace {

const char* const kDelayedOpenKey = "TutorialManagerDelayedOpen";

// Features a player who already had progress before tutorials existed must not find locked.
const char* const kUnlockFlags[] = {
    "DailyRewardNotificationLayerActive", "unlock_shop", "unlock_hangar",       "unlock_allcards", "unlock_cardupgrader",
    "unlock_notifications",               "unlock_special_offer", "unlock_restart", "unlock_rateus",
};

std::string savedCountKey(const std::string& name) { return "tutorial" + name; }

int clampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

const char* const TutorialManager::kListFile = "ini/tutorial/tutorials.xml";

// Ties names used in window files to the ids Tutorial::setProperty handles: a new property needs a
// row here and a case there.
TutorialManager::TutorialManager() {
    static const std::pair<const char*, int> properties[] = {
        {"autopos", Tutorial::kPropertyAutoPos},
        {"parent", Tutorial::kPropertyParent},
        {"asblockinglayer", Tutorial::kPropertyAsBlockingLayer},
        {"closebytap", Tutorial::kPropertyCloseByTap},
        {"nexttutorial", Tutorial::kPropertyNextTutorial},
        {"shopgift", Tutorial::kPropertyShopGift},
        {"setlevelsscore", Tutorial::kPropertySetLevelsScore},
        {"selecthero", Tutorial::kPropertySelectHero},
        {"resetheroskills", Tutorial::kPropertyResetHeroSkills},
        {"herominlevel", Tutorial::kPropertyHeroMinLevel},
        {"counttapforclose", Tutorial::kPropertyCountTapForClose},
    };
    for (const auto& row : properties) xmlLoader::registerProperty(row.first, row.second);
}

TutorialManager::~TutorialManager() = default;

// Order counts: switchOver writes the flag that readEnabled reads. The other way round, a profile
// with progress would still have tutorials on during the run that switches it over.
void TutorialManager::onCreate() {
    loadTutorials();
    switchOver();
    readEnabled();
}

void TutorialManager::loadTutorials() {
    pugi::xml_document doc;
    // The nodes point into doc, so it has to live until the list is read; what is kept is copied
    // into strings.
    loadTutorials(xmlLoader::readDocument(doc, kListFile));
}

void TutorialManager::loadTutorials(const pugi::xml_node& root) {
    for (pugi::xml_node element : root.child("list").children()) {
        if (element.type() != pugi::node_element) continue;
        pugi::xml_attribute dispatch = element.attribute("dispatch");
        if (dispatch && !strTo<bool>(xmlLoader::substituteMacroses(dispatch.value()))) continue;
        TutorialInfo info;
        info.filename = element.attribute("filename").value();
        info.group = element.attribute("group").value();
        info.after = element.attribute("after").value();
        // Held doubled: each showing counts 2. A count too large to double is held as the largest.
        info.count = clampToInt(2LL * element.attribute("count").as_int(1));
        info.forced = element.attribute("forced").as_bool(false);
        info.predelay = element.attribute("predelay").as_float(0.0f);
        _tutorials[element.name()] = info;
    }
    pugi::xml_node events = root.child("events");
    for (auto table : {std::make_pair("run", &_run), std::make_pair("close", &_close)}) {
        for (pugi::xml_node entry : events.child(table.first).children()) {
            if (entry.type() != pugi::node_element) continue;
            // Entries of one event keep file order: a multimap inserts equal keys at the end.
            table.second->emplace(entry.name(), entry.attribute("value").value());
        }
    }
}

void TutorialManager::switchOver() {
    UserData& profile = UserData::shared();
    if (profile.getBool("TutorialManager_checkenabled_v16", false)) return;
    profile.setBool("TutorialManager_checkenabled_v16", true);
    // No passed level means a new player: tutorials stay on, and both flags wait in the document
    // for a later save. With progress, tutorials go off and the change is written at once.
    const bool fresh = profile.getInt("level_passed", 0) == 0;
    profile.setBool("TutorialManager_forceenabled", fresh);
    if (fresh) return;
    for (const char* flag : kUnlockFlags) profile.setBool(flag, true);
    profile.save();
}

void TutorialManager::readEnabled() { _enabled = UserData::shared().getBool("TutorialManager_forceenabled", true); }

bool TutorialManager::onEvent(const std::string& name, Node*) { return onEvent(name); }

bool TutorialManager::onEvent(const std::string& name, int) { return onEvent(name); }

bool TutorialManager::onEvent(const std::string& name) {
    if (!_enabled || name.empty()) return false;
    bool result = false;
    if (_current && !_current->isRunning()) {
        // Never attached, or its scene has gone: counted as shown, and nothing follows it.
        close(_current, true);
        result = true;
    }
    if (!_current) {
        auto range = _run.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) {
            // The first entry that opens wins. A delayed one counts as opened, though its window
            // becomes current only when the timer fires.
            if (open(it->second, false)) return true;
        }
        return result;
    }
    auto range = _close.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second != _current->getName()) continue;
        // With nothing to follow, the same event may now open a tutorial of its own.
        if (!close(_current, false)) onEvent(name);
        // The loop must end here: _current is now null or another window. The result is true even
        // when the repeated event opened nothing, as a window was closed.
        return true;
    }
    return result;
}

bool TutorialManager::open(const std::string& name, bool immediate) {
    const TutorialInfo* info = find(name);
    // Checked again when a delay runs out, since counts or the profile may have changed meanwhile.
    // With a predelay of 0.5 the first call only starts the timer; the second comes half a second
    // later with immediate set.
    if (!info || !canOpen(name)) return false;
    if (!immediate && info->predelay > 0.001f) {
        openDelayed(name, info->predelay);
        return true;
    }
    // The filename is copied: the window's properties may reach back into the manager.
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string(info->filename));
    if (!window) return false;
    // A window current before is let go: it stays where it is, and no event closes it any more.
    _current = window;
    // The close table and countShown both go by this name, so it is set before the enter list can
    // post events.
    window->setName(name);
    window->runOnEnterEvent();
    return true;
}

void TutorialManager::openDelayed(const std::string& name, float delay) {
    Director::getInstance()->getScheduler()->schedule([this, name](float) { onDelayedOpen(name); }, this, delay,
                                                      false, kDelayedOpenKey);
}

void TutorialManager::onDelayedOpen(const std::string& name) {
    // The name belongs to the timer's callback, so it is used before the timer goes. The timer
    // repeats until unscheduled, whether or not a window opened.
    open(name, true);
    Director::getInstance()->getScheduler()->unschedule(kDelayedOpenKey, this);
}

bool TutorialManager::close(Tutorial* window, bool noNext) {
    if (!window) return false;
    // A window that is not current, such as one replaced in open, is only taken down: no showing
    // is counted and nothing follows.
    if (window != _current.get()) {
        window->runOnExitEvent();
        window->removeFromParent();
        return true;
    }
    // Counted before the next one opens: a follower whose "after" names this tutorial needs its
    // count above 0.
    countShown(window->getName());
    window->runOnExitEvent();
    window->removeFromParent();
    // Copied while _current still holds the window; the reset may destroy it.
    const std::string next = window->getNextTutorial();
    _current.reset();
    if (!noNext && !next.empty()) open(next, false);
    return !next.empty();
}

// More than a question: asking about a chain start clears its group's counts and so begins a new
// run. An earlier showing in memory therefore does not hold a start back; its saved count does.
bool TutorialManager::canOpen(const std::string& name) {
    const TutorialInfo* info = find(name);
    if (!info) return false;
    resetChain(name);
    const bool afterMet = info->after.empty() || shownCount(info->after) > 0 || isFinished(info->after);
    if (!afterMet) return false;
    // A count of 1 is held as 2: at 0 shown it passes, after one showing 2 >= 2 refuses. A count
    // of 0 never opens.
    if (isFinished(name) || shownCount(name) >= info->count) return false;
    if (!info->forced && !UserData::shared().getBool("usetutorial", true)) return false;
    return true;
}

const TutorialInfo* TutorialManager::find(const std::string& name) const {
    auto it = _tutorials.find(name);
    return it == _tutorials.end() ? nullptr : &it->second;
}

// A start has no predecessor in its own group: "after" is empty, unlisted, or names a tutorial of
// another group.
bool TutorialManager::isChainStart(const std::string& name) const {
    const TutorialInfo* info = find(name);
    if (!info) return false;
    if (info->after.empty()) return true;
    const TutorialInfo* previous = find(info->after);
    return !previous || previous->group != info->group;
}

void TutorialManager::resetChain(const std::string& name) {
    if (!isChainStart(name)) return;
    auto it = _runCounts.find(find(name)->group);
    if (it != _runCounts.end()) it->second.clear();
}

int TutorialManager::shownCount(const std::string& name) const {
    const TutorialInfo* info = find(name);
    if (!info) return 0;
    auto group = _runCounts.find(info->group);
    if (group == _runCounts.end()) return 0;
    auto entry = group->second.find(name);
    return entry == group->second.end() ? 0 : entry->second;
}

// A chain shares its start's saved count. With c after b after a in one group, asking about c
// walks back to a and compares "tutoriala" with a's limit. An unlisted name is compared under its
// own key with 1.
bool TutorialManager::isFinished(const std::string& name) const {
    const TutorialInfo* info = find(name);
    std::string first = name;
    if (info) {
        // Bounded by the list's size: a list whose "after" names go round in a circle must not
        // hang the game.
        std::string x = name;
        for (size_t steps = 0; steps <= _tutorials.size(); ++steps) {
            const TutorialInfo* current = find(x);
            if (!current || current->group != info->group) break;
            first = x;
            x = current->after;
        }
    }
    const TutorialInfo* head = find(first);
    const int limit = head ? head->count : TutorialInfo().count;
    return UserData::shared().getInt(savedCountKey(first), 0) >= limit;
}

bool TutorialManager::isGroupComplete(const std::string& group) const {
    for (const auto& entry : _tutorials) {
        if (entry.second.group != group) continue;
        if (shownCount(entry.first) < entry.second.count) return false;
    }
    return true;
}

void TutorialManager::countShown(const std::string& name) {
    const TutorialInfo* info = find(name);
    if (!info) return;
    const std::string group = info->group;
    // Two per showing, to match the doubled limits. In a group of a and b with count 1 each,
    // closing a saves nothing, as b is at 0 of 2; closing b then adds 2 to the saved count of
    // both. An unfinished run is forgotten when the game ends.
    _runCounts[group][name] += 2;
    if (!isGroupComplete(group)) return;
    UserData& profile = UserData::shared();
    for (const auto& entry : _runCounts[group]) {
        const std::string key = savedCountKey(entry.first);
        // The stored value comes from the profile file: kept from running past the largest int.
        profile.setValue(key, std::to_string(clampToInt(static_cast<long long>(profile.getInt(key, 0)) + entry.second)));
    }
    profile.save();
}

} // namespace cocos2d
