#pragma once
// The store client as the game's start-up, achievement bridge and title screen use it: user
// stats and achievements, kept locally in "steam_standin.xml" in the writable folder. Callbacks
// are queued and delivered only inside SteamAPI_RunCallbacks, on the main thread.
#include <cstdint>
#include <string>
#include <vector>

using uint8 = uint8_t;
using int32 = int32_t;
using uint32 = uint32_t;
using uint64 = uint64_t;
using AppId_t = uint32;
using SteamAPICall_t = uint64;

enum EResult { k_EResultOK = 1, k_EResultFail = 2 };

class CSteamID {
public:
    CSteamID() = default;
    explicit CSteamID(uint64 id) : _id(id) {}
    uint64 ConvertToUint64() const { return _id; }
    uint32 GetAccountID() const { return static_cast<uint32>(_id & 0xFFFFFFFFu); }
    bool IsValid() const { return _id != 0; }
    bool operator==(const CSteamID& other) const { return _id == other._id; }
    bool operator!=(const CSteamID& other) const { return _id != other._id; }

private:
    uint64 _id = 0;
};

struct UserStatsReceived_t {
    enum { k_iCallback = 1101 };
    uint64 m_nGameID;
    EResult m_eResult;
    CSteamID m_steamIDUser;
};

struct UserStatsStored_t {
    enum { k_iCallback = 1102 };
    uint64 m_nGameID;
    EResult m_eResult;
};

struct UserAchievementStored_t {
    enum { k_iCallback = 1103 };
    uint64 m_nGameID;
    bool m_bGroupAchievement;
    char m_rgchAchievementName[128];
    uint32 m_nCurProgress;
    uint32 m_nMaxProgress;
};

// Receiver of one callback id.
class CCallbackBase {
public:
    CCallbackBase() = default;
    virtual ~CCallbackBase() = default;
    virtual void Run(void* param) = 0;
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual int GetCallbackSizeBytes() = 0;
    int GetICallback() const { return m_iCallback; }

    enum { k_ECallbackFlagsRegistered = 0x01, k_ECallbackFlagsGameServer = 0x02 };
    uint8 m_nCallbackFlags = 0;
    int m_iCallback = 0;
};

bool SteamAPI_Init();
void SteamAPI_Shutdown();
void SteamAPI_RunCallbacks();
void SteamAPI_RegisterCallback(CCallbackBase* callback, int id);
void SteamAPI_UnregisterCallback(CCallbackBase* callback);
void SteamAPI_SetMiniDumpComment(const char* comment);
// Called from the crash hook inside a signal handler: the stand-in writes nothing and touches no state.
void SteamAPI_WriteMiniDump(uint32 exceptionCode, void* exceptionInfo, uint32 buildId);

// A member function of T receiving P*, registered for P's id while the object lives.
template <class T, class P>
class CCallback : public CCallbackBase {
public:
    using Func = void (T::*)(P*);

    CCallback() = default;
    CCallback(T* object, Func func) { Register(object, func); }
    ~CCallback() override { Unregister(); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Register(T* object, Func func) {
        if (!object || !func) return;
        if (m_nCallbackFlags & k_ECallbackFlagsRegistered) Unregister();
        _object = object;
        _func = func;
        SteamAPI_RegisterCallback(this, P::k_iCallback);
    }
    void Unregister() {
        if (m_nCallbackFlags & k_ECallbackFlagsRegistered) SteamAPI_UnregisterCallback(this);
    }
    void Run(void* param) override { (_object->*_func)(static_cast<P*>(param)); }
    void Run(void* param, bool, SteamAPICall_t) override { Run(param); }
    int GetCallbackSizeBytes() override { return static_cast<int>(sizeof(P)); }

private:
    T* _object = nullptr;
    Func _func = nullptr;
};

// Declares a callback member `var` bound to member function `func` of `thisclass`.
#define STEAM_CALLBACK(thisclass, func, param, var) \
    CCallback<thisclass, param> var{this, &thisclass::func}; \
    void func(param* pParam)

class ISteamUser {
public:
    bool BLoggedOn();
    CSteamID GetSteamID();
};

class ISteamUserStats {
public:
    bool RequestCurrentStats();
    bool GetAchievement(const char* name, bool* achieved);
    const char* GetAchievementDisplayAttribute(const char* name, const char* key);
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);
    bool StoreStats();
};

class ISteamUtils {
public:
    uint32 GetAppID();
};

class ISteamFriends {
public:
    void ActivateGameOverlayToWebPage(const char* url);
};

ISteamUser* SteamUser();
ISteamUserStats* SteamUserStats();
ISteamUtils* SteamUtils();
ISteamFriends* SteamFriends();

namespace steam_standin {

struct Achievement {
    std::string name;
    std::string displayName;
    std::string description;
};

// The switches. Outside tests PLATFORM_STEAM=absent|offline|ok|statsfail picks a preset.
struct Config {
    bool clientPresent = true;
    bool loggedOn = true;
    EResult statsResult = k_EResultOK;
    uint32 appId = 1;
    uint64 steamId = 76561197960265729ull;
    // Known achievements; empty: read "steam_standin/achievements.xml" from the resource roots
    // at SteamAPI_Init, and with no such file any name is accepted.
    std::vector<Achievement> achievements;
};

Config& config();
// Defaults, no client state, nothing queued; the saved file stays (tests).
void reset();
// Pages the overlay was asked to show.
const std::vector<std::string>& overlayPages();
const std::string& miniDumpComment();
bool initialized();

} // namespace steam_standin
