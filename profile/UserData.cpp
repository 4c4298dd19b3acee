#include "profile/UserData.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "profile/ScoreCounter.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "base/Numbers.h"
#include "base/ReadLimits.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Config.h"

namespace cocos2d {

const char* const UserData::kFileName = "xmlfile_pugi.xml";

namespace {

const char* const kProfileFlags[] = {
    "DailyRewardNotificationLayerActive", "unlock_shop", "unlock_special_offer",
    "unlock_hangar", "unlock_allcards", "unlock_cardupgrader", "unlock_notifications",
    "unlock_restart", "unlock_rateus",
};

struct ProfileState {
    std::string path = UserData::kFileName;
    bool loaded = false;
    // Set when an unreadable profile could not be moved aside: it must not be overwritten.
    bool savesRefused = false;
    // Throttled saves: within a second of one, the next waits for that second to end.
    bool throttled = false;
    bool savePending = false;
    unsigned long temporaryCount = 0;
    // The bytes the profile file holds, as this process last read or wrote them: a save that would
    // write the same bytes again is skipped (each write waits for the disk).
    std::string onDisk;
    bool onDiskKnown = false;
    // What the player must be told about an unreadable profile, until the start-up shows it.
    std::string damageNotice;
};

const char* const kThrottleKey = "UserData_throttledSave";

ProfileState& profile() {
    static ProfileState* state = new ProfileState();   // never freed, like the document
    return *state;
}

// Element names must stay valid XML, or the next start could not read the file at all.
bool isValidKey(const std::string& key) {
    if (key.empty()) return false;
    unsigned char first = static_cast<unsigned char>(key[0]);
    if (!(std::isalpha(first) || first == '_')) return false;
    for (unsigned char c : key)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// What is wrong with a parsed profile's shape, or nothing when it is the shape save() writes: one
// "root" element holding at most limits::kProfileEntries elements, each without children. Any
// other shape would load as empty or grow on every save (a nested file is written back indented).
std::string shapeFault(const pugi::xml_document& document, const std::string& path) {
    pugi::xml_node root = document.first_child();
    if (!root || root.type() != pugi::node_element || std::string(root.name()) != "root" || root.next_sibling())
        return "its top is not one \"root\" element";
    size_t entries = 0;
    for (pugi::xml_node entry = root.first_child(); entry; entry = entry.next_sibling()) {
        if (entry.type() != pugi::node_element) return "\"root\" holds text";
        if (entry.first_child()) return std::string("<") + entry.name() + "> holds more than a value";
        if (++entries > limits::kProfileEntries) {
            limits::report(path, "profile entries", static_cast<long long>(entries), limits::kProfileEntries, "refused");
            return "too many entries";
        }
    }
    return std::string();
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string levelKey(int level, const char* suffix) { return "level_" + toStr(level) + suffix; }

} // namespace

pugi::xml_document& UserData::getDocument() {
    static pugi::xml_document* document = new pugi::xml_document();
    return *document;
}

bool UserData::isLoaded() { return profile().loaded; }

const std::string& UserData::getPath() const { return profile().path; }

UserData::~UserData() { profile().loaded = false; }

void UserData::onCreate() { load(); }

void UserData::load() {
    ProfileState& state = profile();
    getDocument().reset();
    state.savesRefused = false;
    state.throttled = false;
    state.savePending = false;
    state.onDiskKnown = false;
    state.onDisk.clear();
    FileUtils* files = FileUtils::getInstance();
    state.path = files->getWritablePath() + kFileName;

    if (!files->isFileExist(state.path)) createDefaults();

    if (files->isFileExist(state.path)) {
        // A damaged profile (unreadable, too large, or not of the shape the game writes) is kept
        // aside and a new one begins.
        std::string fault;
        const long size = files->getFileSize(state.path);
        if (size > static_cast<long>(limits::kProfileBytes)) {
            limits::report(state.path, "size in bytes", size, static_cast<long long>(limits::kProfileBytes), "refused");
            fault = "too large";
        } else {
            std::string text = files->getStringFromFile(state.path);
            pugi::xml_parse_result result = getDocument().load_buffer(text.data(), text.size());
            fault = result ? shapeFault(getDocument(), state.path) : result.description();
            if (fault.empty()) {
                state.onDisk.swap(text);
                state.onDiskKnown = true;
            }
        }
        if (!fault.empty()) {
            logMessage("UserData: cannot read %s (%s)", state.path.c_str(), fault.c_str());
            getDocument().reset();
            if (!keepUnreadableFileAside()) state.savesRefused = true;
        }
    }
    state.loaded = true;

    if (getValue("unlock_special_offer").empty()) {
        bool returning = platform::numbers::leadingInt(getValue("level_passed", "0").c_str()) > 2;
        for (const char* flag : kProfileFlags) setBool(flag, returning);
        save();
    }
}

bool UserData::keepUnreadableFileAside() {
    const std::string& path = profile().path;
    std::string aside = path + ".bad";
    if (FileUtils::getInstance()->isFileExist(aside)) aside += "." + toStr(static_cast<long long>(compat::time64()));
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        logMessage("UserData: cannot move the unreadable profile aside to %s; it will not be overwritten",
                   aside.c_str());
        profile().damageNotice = "Your saved game could not be read. It stays untouched in " + path +
                                 "; nothing of this session will be saved.";
        return false;
    }
    logMessage("UserData: the unreadable profile was kept as %s", aside.c_str());
    profile().damageNotice = "Your saved game could not be read, so a new one was started. The old file was kept as " +
                             aside + ".";
    return true;
}

std::string UserData::takeDamageNotice() {
    std::string notice;
    notice.swap(profile().damageNotice);
    return notice;
}

void UserData::createDefaults() {
    for (const char* flag : kProfileFlags) setValue(flag, "false");
    save();
}

namespace {

int s_batchDepth = 0;
bool s_batchSavePending = false;

} // namespace

UserData::WriteBatch::WriteBatch() { ++s_batchDepth; }

UserData::WriteBatch::~WriteBatch() {
    if (--s_batchDepth > 0 || !s_batchSavePending) return;
    s_batchSavePending = false;
    UserData::shared().save();
}

bool UserData::save() {
    if (s_batchDepth > 0) {
        s_batchSavePending = true;
        return true;
    }
    ProfileState& state = profile();
    if (state.savesRefused) {
        logMessage("UserData: not saved, %s holds an unreadable profile", state.path.c_str());
        return false;
    }
    StringWriter serialised;
    serialised.text.reserve(state.onDisk.size() + 256);
    getDocument().save(serialised, "\t", pugi::format_indent, pugi::encoding_auto);
    // Nothing changed since the file was read or written: it already holds these bytes (the
    // instance lock keeps other copies of the game from writing it meanwhile).
    if (state.onDiskKnown && serialised.text == state.onDisk && access(state.path.c_str(), F_OK) == 0)
        return true;
    // A temporary file beside the profile, replaced in one step: a crash or a full disk while
    // writing leaves the previous profile whole.
    // Named for this write alone, so no other writer's half-written file is ever renamed.
    std::string temporary =
        state.path + "." + toStr(static_cast<long long>(getpid())) + "-" + toStr(static_cast<long long>(++state.temporaryCount)) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        logMessage("UserData: cannot write %s", temporary.c_str());
        return false;
    }
    const std::string& text = serialised.text;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = std::fflush(file) == 0 && !std::ferror(file) && fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), state.path.c_str()) != 0) {
        logMessage("UserData: cannot write %s; the previous profile is kept", state.path.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    state.onDisk.swap(serialised.text);
    state.onDiskKnown = true;
    return true;
}

void UserData::saveThrottled() {
    ProfileState& state = profile();
    if (state.throttled) {
        state.savePending = true;
        return;
    }
    save();
    state.throttled = true;
    state.savePending = false;
    Director::getInstance()->getScheduler()->schedule(
        [](float) {
            ProfileState& current = profile();
            current.throttled = false;
            if (current.savePending && isLoaded()) UserData::shared().savePending();
        },
        &state, 0.0f, 0u, 1.0f, false, kThrottleKey);
}

void UserData::savePending() {
    ProfileState& state = profile();
    if (!state.savePending) return;
    state.savePending = false;
    save();
}

void UserData::setValue(const std::string& key, const std::string& value) {
    if (!isValidKey(key)) {
        logMessage("UserData: key [%s] is not a valid name, value not stored", key.c_str());
        return;
    }
    pugi::xml_node root = getDocument().child("root");
    if (!root) root = getDocument().append_child("root");
    pugi::xml_node node = root.child(key.c_str());
    if (!node) node = root.append_child(key.c_str());
    pugi::xml_attribute attribute = node.attribute("value");
    if (!attribute) attribute = node.append_attribute("value");
    attribute.set_value(value.c_str());
}

std::string UserData::getValue(const std::string& key, const std::string& defaultValue) const {
    if (!isValidKey(key)) return defaultValue;
    const char* text = getDocument().child("root").child(key.c_str()).attribute("value").value();
    return (text && *text) ? std::string(text) : defaultValue;
}

int UserData::getInt(const std::string& key, int defaultValue) const {
    std::string text = getValue(key, toStr(defaultValue));
    // A hand-edited number too large for an int is held at the nearest one it can be.
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) {
        int clamped = value < 0 ? INT_MIN : INT_MAX;
        logMessage("UserData: [%s] = %s does not fit, read as %d", key.c_str(), text.c_str(), clamped);
        return clamped;
    }
    return static_cast<int>(value);
}

void UserData::setInt(const std::string& key, int value) { setValue(key, toStr(value)); }

long long UserData::getInt64(const std::string& key, long long defaultValue) const {
    std::string text = getValue(key, toStr(defaultValue));
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);   // held at the ends when too large
    if (errno == ERANGE) logMessage("UserData: [%s] = %s does not fit, read as %lld", key.c_str(), text.c_str(), value);
    return value;
}

void UserData::setInt64(const std::string& key, long long value) { setValue(key, toStr(value)); }

std::string UserData::getString(const std::string& key, const std::string& defaultValue) const {
    return getValue(key, defaultValue);
}

void UserData::setString(const std::string& key, const std::string& value) { setValue(key, value); }

bool UserData::getBool(const std::string& key, bool defaultValue) const {
    return strTo<bool>(getValue(key, defaultValue ? "yes" : "no"));
}

void UserData::setBool(const std::string& key, bool value) { setValue(key, value ? "yes" : "no"); }

float UserData::getFloat(const std::string& key, float defaultValue) const {
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f", defaultValue);
    return strTo<float>(getValue(key, text));
}

void UserData::setLevelComplete(int level) {
    setValue(levelKey(level, "complite_"), "complite_yes");
    int passed = getInt("level_passed", 0);
    if (level >= passed) setLevelPassed(passed + 1);
}

void UserData::setLevelPassed(int count) { setInt("level_passed", count); }

int UserData::getLevelScore(int level) const { return getInt(levelKey(level, "scores_"), 0); }

void UserData::setLevelScore(int level, int score) {
    if (score < getLevelScore(level)) return;
    setInt(levelKey(level, "scores_"), score);
    int passed = getInt("level_passed", 0);
    int stars = 0;
    for (int i = 0; i < passed; ++i) stars += getLevelScore(i);
    ScoreCounter& counter = ScoreCounter::shared();
    counter.addScore(kScoreStars, stars - counter.getScore(kScoreStars), true);
}

int UserData::getBonusItem(int index) const { return getInt("bonusitem" + toStr(index), 0); }

int UserData::addBonusItem(int index, int delta) {
    // Wide, then kept in int's range: both the stored count and the delta may come from files.
    long long count = static_cast<long long>(getBonusItem(index)) + delta;
    if (count < 1) count = 0;
    if (count > INT_MAX) count = INT_MAX;
    setInt("bonusitem" + toStr(index), static_cast<int>(count));
    return static_cast<int>(count);
}

std::vector<int> UserData::getSelectedHeroes() const {
    std::vector<int> heroes;
    std::vector<std::string> pieces;
    split(pieces, getString("hero_current", ""), ',');
    for (const auto& piece : pieces) heroes.push_back(platform::numbers::leadingInt(piece.c_str()));
    const Config& config = Config::shared();
    size_t minimum = static_cast<size_t>(std::max(0, config.getInt("heroesCountSelectMin")));
    size_t maximum = static_cast<size_t>(std::max(0, config.getInt("heroesCountSelectMax")));
    for (int next = 0; heroes.size() < minimum; ++next) heroes.push_back(next);
    while (heroes.size() > maximum) heroes.pop_back();
    return heroes;
}

void UserData::selectHero(int hero) {
    std::vector<int> heroes = getSelectedHeroes();
    for (auto it = heroes.begin(); it != heroes.end(); ++it) {
        if (*it == hero) {
            heroes.erase(it);
            break;
        }
    }
    size_t maximum = static_cast<size_t>(std::max(0, Config::shared().getInt("heroesCountSelectMax")));
    if (!heroes.empty() && heroes.size() >= maximum) heroes.erase(heroes.begin());
    heroes.push_back(hero);
    storeSelectedHeroes(std::move(heroes));
}

void UserData::storeSelectedHeroes(std::vector<int> heroes) {
    std::string text;
    std::vector<int> kept;
    for (int hero : heroes) {
        bool seen = false;
        for (int k : kept) seen = seen || k == hero;
        if (seen) continue;
        kept.push_back(hero);
        if (!text.empty()) text += ",";
        text += toStr(hero);
    }
    setString("hero_current", text);
}

} // namespace cocos2d
