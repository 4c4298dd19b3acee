#include "steam/steam_api.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "base/FileUtils.h"
#include "base/PlatformLog.h"

namespace steam_standin {
namespace {

struct Queued {
    int id;
    std::vector<unsigned char> bytes;
};

struct Registration {
    CCallbackBase* callback;
    int id;
};

struct State {
    Config config;
    bool initialized = false;
    bool shutDown = false;
    bool fileRead = false;
    bool statsReceived = false;
    bool statsRequested = false;
    std::vector<Achievement> known;   // resolved at init
    bool anyName = true;
    std::set<std::string> achieved;
    std::set<std::string> stored;     // what the file holds
    std::vector<Queued> queue;
    std::vector<Registration> registered;
    std::vector<std::string> overlayPages;
    std::string miniDumpComment;
    std::set<std::string> attributes; // texts handed out; they stay valid, as the client's do
};

Config configFromEnvironment() {
    Config c;
    const char* mode = std::getenv("PLATFORM_STEAM");
    if (!mode) return c;
    std::string m = mode;
    if (m == "absent") c.clientPresent = false;
    else if (m == "offline") c.loggedOn = false;
    else if (m == "statsfail") c.statsResult = k_EResultFail;
    return c;
}

State& state() {
    static State* s = [] {
        auto* created = new State();   // never destroyed: exit-time code still calls in
        created->config = configFromEnvironment();
        return created;
    }();
    return *s;
}

template <class T>
void enqueue(const T& payload) {
    Queued q;
    q.id = T::k_iCallback;
    const auto* p = reinterpret_cast<const unsigned char*>(&payload);
    q.bytes.assign(p, p + sizeof(T));
    state().queue.push_back(std::move(q));
}

std::string savePath() { return cocos2d::FileUtils::getInstance()->getWritablePath() + "steam_standin.xml"; }

void loadKnownAchievements() {
    State& s = state();
    s.known = s.config.achievements;
    s.anyName = s.known.empty();
    if (!s.anyName) return;
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string name = "steam_standin/achievements.xml";
    if (!files->isFileExist(name)) return;
    std::string text = files->getStringFromFile(name);
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        platform::Log::writef("Steam: cannot read %s", name.c_str());
        return;
    }
    for (pugi::xml_node node : doc.child("achievements").children("achievement")) {
        Achievement a{node.attribute("name").as_string(), node.attribute("title").as_string(),
                      node.attribute("desc").as_string()};
        if (!a.name.empty()) s.known.push_back(a);
    }
    s.anyName = s.known.empty();
}

void readSaved() {
    State& s = state();
    s.fileRead = true;
    pugi::xml_document doc;
    if (!doc.load_file(savePath().c_str())) return;
    for (pugi::xml_node node : doc.child("steam_standin").children("achievement")) {
        std::string name = node.attribute("name").as_string();
        if (name.empty()) continue;
        s.achieved.insert(name);
        s.stored.insert(name);
    }
}

bool writeSaved() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("steam_standin");
    for (const auto& name : state().achieved) root.append_child("achievement").append_attribute("name") = name.c_str();
    if (!doc.save_file(savePath().c_str())) {
        platform::Log::writef("Steam: cannot write %s", savePath().c_str());
        return false;
    }
    return true;
}

const Achievement* findKnown(const std::string& name) {
    for (const auto& a : state().known)
        if (a.name == name) return &a;
    return nullptr;
}

bool isKnown(const char* name) { return name && *name && (state().anyName || findKnown(name)); }

uint64 gameId() { return state().config.appId; }   // the low half is the app id, the high half 0

} // namespace

Config& config() { return state().config; }

void reset() {
    State& s = state();
    s = State();
    s.config = Config();
}

const std::vector<std::string>& overlayPages() { return state().overlayPages; }
const std::string& miniDumpComment() { return state().miniDumpComment; }
bool initialized() { return state().initialized; }

} // namespace steam_standin

using steam_standin::state;

namespace {
ISteamUser g_user;
ISteamUserStats g_userStats;
ISteamUtils g_utils;
ISteamFriends g_friends;
bool present() { return state().config.clientPresent; }
} // namespace

bool SteamAPI_Init() {
    auto& s = state();
    if (!present()) {
        platform::Log::write("Steam: client not running");
        return false;
    }
    // a fresh client session: stats come again from the saved file at the first request
    s.initialized = true;
    s.shutDown = false;
    s.fileRead = false;
    s.statsReceived = false;
    s.statsRequested = false;
    s.achieved.clear();
    s.stored.clear();
    steam_standin::loadKnownAchievements();
    return true;
}

void SteamAPI_Shutdown() {
    auto& s = state();
    s.initialized = false;
    s.shutDown = true;
    s.queue.clear();
}

void SteamAPI_RunCallbacks() {
    auto& s = state();
    if (!s.initialized) return;
    // Only what was queued before this call; callbacks queued by handlers wait for the next one.
    std::vector<steam_standin::Queued> batch;
    batch.swap(s.queue);
    for (auto& q : batch) {
        if (q.id == UserStatsReceived_t::k_iCallback) {
            auto* payload = reinterpret_cast<UserStatsReceived_t*>(q.bytes.data());
            if (payload->m_eResult == k_EResultOK) s.statsReceived = true;
        }
        std::vector<CCallbackBase*> receivers;
        for (const auto& r : s.registered)
            if (r.id == q.id) receivers.push_back(r.callback);
        for (CCallbackBase* receiver : receivers) {
            // a receiver unregistered by an earlier one in this delivery hears nothing more
            bool still = std::any_of(s.registered.begin(), s.registered.end(),
                                     [&](const steam_standin::Registration& r) { return r.callback == receiver; });
            if (still) receiver->Run(q.bytes.data());
        }
    }
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int id) {
    if (!callback) return;
    callback->m_iCallback = id;
    callback->m_nCallbackFlags |= CCallbackBase::k_ECallbackFlagsRegistered;
    state().registered.push_back(steam_standin::Registration{callback, id});
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    if (!callback) return;
    auto& list = state().registered;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const steam_standin::Registration& r) { return r.callback == callback; }),
               list.end());
    callback->m_nCallbackFlags &= static_cast<uint8>(~CCallbackBase::k_ECallbackFlagsRegistered);
}

void SteamAPI_SetMiniDumpComment(const char* comment) { state().miniDumpComment = comment ? comment : ""; }
void SteamAPI_WriteMiniDump(uint32, void*, uint32) {}

ISteamUser* SteamUser() { return present() ? &g_user : nullptr; }
ISteamUserStats* SteamUserStats() { return present() ? &g_userStats : nullptr; }
ISteamUtils* SteamUtils() { return present() ? &g_utils : nullptr; }
ISteamFriends* SteamFriends() { return present() ? &g_friends : nullptr; }

bool ISteamUser::BLoggedOn() { return state().initialized && state().config.loggedOn; }
CSteamID ISteamUser::GetSteamID() { return state().config.loggedOn ? CSteamID(state().config.steamId) : CSteamID(); }

bool ISteamUserStats::RequestCurrentStats() {
    auto& s = state();
    if (!s.initialized || !s.config.loggedOn) return false;
    if (!s.fileRead) steam_standin::readSaved();
    s.statsRequested = true;
    UserStatsReceived_t payload{};
    payload.m_nGameID = steam_standin::gameId();
    payload.m_eResult = s.config.statsResult;
    payload.m_steamIDUser = CSteamID(s.config.steamId);
    steam_standin::enqueue(payload);
    return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved) {
    auto& s = state();
    if (achieved) *achieved = false;
    if (!s.statsReceived || !steam_standin::isKnown(name)) return false;
    if (achieved) *achieved = s.achieved.count(name) > 0;
    return true;
}

const char* ISteamUserStats::GetAchievementDisplayAttribute(const char* name, const char* key) {
    auto& s = state();
    std::string text;
    if (name && key && steam_standin::isKnown(name)) {
        const steam_standin::Achievement* known = steam_standin::findKnown(name);
        std::string k = key;
        if (k == "name") text = known ? known->displayName : name;
        else if (k == "desc") text = known ? known->description : name;
    }
    return s.attributes.insert(text).first->c_str();
}

bool ISteamUserStats::SetAchievement(const char* name) {
    auto& s = state();
    if (!s.statsReceived || !steam_standin::isKnown(name)) return false;
    s.achieved.insert(name);
    return true;
}

bool ISteamUserStats::ClearAchievement(const char* name) {
    auto& s = state();
    if (!s.statsReceived || !steam_standin::isKnown(name)) return false;
    s.achieved.erase(name);
    return true;
}

bool ISteamUserStats::StoreStats() {
    auto& s = state();
    if (!s.initialized || !s.statsReceived) return false;
    if (!steam_standin::writeSaved()) return false;
    UserStatsStored_t stored{};
    stored.m_nGameID = steam_standin::gameId();
    stored.m_eResult = k_EResultOK;
    steam_standin::enqueue(stored);
    for (const auto& name : s.achieved) {
        if (s.stored.count(name)) continue;
        UserAchievementStored_t a{};
        a.m_nGameID = steam_standin::gameId();
        std::strncpy(a.m_rgchAchievementName, name.c_str(), sizeof(a.m_rgchAchievementName) - 1);
        steam_standin::enqueue(a);
    }
    s.stored = s.achieved;
    return true;
}

uint32 ISteamUtils::GetAppID() { return state().config.appId; }

void ISteamFriends::ActivateGameOverlayToWebPage(const char* url) {
    std::string page = url ? url : "";
    state().overlayPages.push_back(page);
    platform::Log::writef("Steam: overlay page %s (no overlay here)", page.c_str());
}
