// The store client stand-in: what its switches make RunCallbacks deliver, and what persists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "steam/steam_api.h"
#include "testing/Harness.h"

namespace {

// Logs every callback it hears as "<id>:<detail>".
class Listener {
public:
    // Keeps a reference to the caller's vector, so the log has to outlive the listener. The who
    // prefix tells several listeners apart when they write to one log.
    explicit Listener(std::vector<std::string>& log, const std::string& who = "") : _log(log), _who(who) {}

    // Each of these macros declares both the handler method and a member object tied to it. That
    // member registers the handler when a Listener is constructed and unregisters it on
    // destruction, so no explicit calls appear in the tests.
    STEAM_CALLBACK(Listener, onReceived, UserStatsReceived_t, _received);
    STEAM_CALLBACK(Listener, onStored, UserStatsStored_t, _stored);
    STEAM_CALLBACK(Listener, onAchievement, UserAchievementStored_t, _achievement);

private:
    std::vector<std::string>& _log;
    std::string _who;
};

void Listener::onReceived(UserStatsReceived_t* p) {
    // The cast keeps the low 32 bits of the game id, which hold the app id: an app id of 4242 logs
    // as "received:4242:ok".
    _log.push_back(_who + "received:" + std::to_string(static_cast<uint32>(p->m_nGameID)) + ":" +
                   (p->m_eResult == k_EResultOK ? "ok" : "fail"));
}
void Listener::onStored(UserStatsStored_t* p) {
    // Logs the upper half of the id, so a plain app id gives 0, and the raw result number, where
    // k_EResultOK is 1. A successful store therefore reads "stored:0:1".
    _log.push_back(_who + "stored:" + std::to_string(p->m_nGameID >> 32) + ":" + std::to_string(p->m_eResult));
}
void Listener::onAchievement(UserAchievementStored_t* p) { _log.push_back(_who + "achievement:" + p->m_rgchAchievementName); }

// The first five values after the label are two switches, the stats result and the expected
// returns of init and request; delivered and statsUsable are what must follow from them.
struct SwitchRow {
    const char* label;
    bool present, loggedOn;
    EResult result;
    bool initOk, requestOk;
    std::vector<std::string> delivered;
    bool statsUsable;
};

// GoogleTest finds this overload through the row's namespace and prints the label in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const SwitchRow& row, std::ostream* os) { *os << row.label; }

class SteamSwitchTest : public ::testing::TestWithParam<SwitchRow> {
protected:
    platform::test::Harness h;
};

TEST_P(SteamSwitchTest, DecideWhatRunCallbacksDelivers) {
    const SwitchRow& row = GetParam();
    // The switches are set and the listener registered before SteamAPI_Init, so the row already
    // governs init and no callback can be missed.
    auto& config = steam_standin::config();
    config.clientPresent = row.present;
    config.loggedOn = row.loggedOn;
    config.statsResult = row.result;
    std::vector<std::string> log;
    Listener listener(log);

    ASSERT_EQ(SteamAPI_Init(), row.initOk);
    // Without a client the interface getters return null, so the test must leave here; the calls
    // below would go through null pointers.
    if (!row.present) {
        EXPECT_EQ(SteamUserStats(), nullptr);
        EXPECT_EQ(SteamUser(), nullptr);
        EXPECT_EQ(SteamUtils(), nullptr);
        EXPECT_EQ(SteamFriends(), nullptr);
        return;
    }
    EXPECT_EQ(SteamUser()->BLoggedOn(), row.loggedOn);
    // In the statsfail row the request is still accepted and the failure arrives later through the
    // callback. In the offline row the request itself is refused and nothing is delivered.
    EXPECT_EQ(SteamUserStats()->RequestCurrentStats(), row.requestOk);
    EXPECT_TRUE(log.empty());   // nothing outside RunCallbacks
    SteamAPI_RunCallbacks();
    EXPECT_EQ(log, row.delivered);
    // Starts as true so that the failing rows prove GetAchievement writes false even when it
    // returns false.
    bool achieved = true;
    EXPECT_EQ(SteamUserStats()->SetAchievement("FIRST_WIN"), row.statsUsable);
    EXPECT_EQ(SteamUserStats()->GetAchievement("FIRST_WIN", &achieved), row.statsUsable);
    EXPECT_EQ(achieved, row.statsUsable);
    EXPECT_EQ(SteamUserStats()->StoreStats(), row.statsUsable);
    SteamAPI_Shutdown();
}

// The label becomes the suffix of the test name, so each has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Switches, SteamSwitchTest,
    ::testing::Values(SwitchRow{"ok", true, true, k_EResultOK, true, true, {"received:1:ok"}, true},
                      SwitchRow{"absent", false, true, k_EResultOK, false, false, {}, false},
                      SwitchRow{"offline", true, false, k_EResultOK, true, false, {}, false},
                      SwitchRow{"statsfail", true, true, k_EResultFail, true, true, {"received:1:fail"}, false}),
    [](const auto& info) { return std::string(info.param.label); });

class SteamTest : public ::testing::Test {
protected:
    // Static because it is called from the initializer of h, while the fixture is still being
    // constructed.
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/steam"};
        return o;
    }
    // Order matters: init, then request, then one RunCallbacks to deliver the answer, after which
    // achievements can be read and set. A failed ASSERT leaves this helper but not the calling
    // test.
    void startSession() {
        ASSERT_TRUE(SteamAPI_Init());
        ASSERT_TRUE(SteamUserStats()->RequestCurrentStats());
        SteamAPI_RunCallbacks();
    }
    platform::test::Harness h{options()};
    std::vector<std::string> log;
};

TEST_F(SteamTest, EveryReceiverHearsEachCallbackInRegistrationOrder) {
    Listener first(log, "a.");
    Listener second(log, "b.");
    ASSERT_TRUE(SteamAPI_Init());
    SteamUserStats()->RequestCurrentStats();
    // Two requests are queued before a single pump. Delivery goes callback by callback, giving a,
    // b, a, b rather than a, a, b, b, and the second pump finds the queue empty.
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(log, (std::vector<std::string>{"a.received:1:ok", "b.received:1:ok", "a.received:1:ok", "b.received:1:ok"}));
    SteamAPI_RunCallbacks();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(SteamTest, AchievementsPersistAcrossARestart) {
    Listener listener(log);
    startSession();
    ASSERT_TRUE(SteamUserStats()->SetAchievement("FIRST_WIN"));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    ASSERT_TRUE(SteamUserStats()->StoreStats());   // nothing new the second time
    SteamAPI_RunCallbacks();
    // Both stores report "stored", but the achievement callback follows the first one alone, since
    // the second store had no newly set achievement to announce.
    EXPECT_EQ(log, (std::vector<std::string>{"received:1:ok", "stored:0:1", "achievement:FIRST_WIN", "stored:0:1"}));
    SteamAPI_Shutdown();

    steam_standin::reset();   // a new process: memory gone, the writable folder kept
    startSession();
    bool achieved = false;
    ASSERT_TRUE(SteamUserStats()->GetAchievement("FIRST_WIN", &achieved));
    EXPECT_TRUE(achieved);
    // A known achievement that was never set still returns true from the call; achieved was left
    // true by the read above, so the false has to come from here.
    ASSERT_TRUE(SteamUserStats()->GetAchievement("NO_LEAKS", &achieved));
    EXPECT_FALSE(achieved);
}

TEST_F(SteamTest, KnownAchievementsComeFromTheResourceFile) {
    startSession();
    // A name missing from the list is refused for both setting and reading.
    EXPECT_FALSE(SteamUserStats()->SetAchievement("MADE_UP"));
    bool achieved = true;
    EXPECT_FALSE(SteamUserStats()->GetAchievement("MADE_UP", &achieved));
    EXPECT_STREQ(SteamUserStats()->GetAchievementDisplayAttribute("NO_LEAKS", "name"), "Airtight");
    EXPECT_STREQ(SteamUserStats()->GetAchievementDisplayAttribute("NO_LEAKS", "desc"), "Let no enemy through");
    EXPECT_STREQ(SteamUserStats()->GetAchievementDisplayAttribute("NO_LEAKS", "hidden"), "");
    // texts handed out stay readable while the caller asks for the next one
    const char* title = SteamUserStats()->GetAchievementDisplayAttribute("NO_LEAKS", "name");
    const char* description = SteamUserStats()->GetAchievementDisplayAttribute("NO_LEAKS", "desc");
    SteamUserStats()->GetAchievementDisplayAttribute("MADE_UP", "name");
    // Checked after two further lookups, the last with an unknown name, so one buffer reused for
    // each answer would show up here.
    EXPECT_STREQ(title, "Airtight");
    EXPECT_STREQ(description, "Let no enemy through");
}

TEST(SteamWithoutList, AcceptsAnyNameWithTheNameAsItsAttributes) {
    // The default harness gets no resource folder from the test, so there is no achievement list
    // and any name is accepted.
    platform::test::Harness h;
    steam_standin::config().appId = 4242;
    std::vector<std::string> log;
    Listener listener(log);
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_FALSE(SteamUserStats()->GetAchievement("ANY", nullptr));   // nothing before the stats arrive
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(log, std::vector<std::string>{"received:4242:ok"});
    EXPECT_EQ(SteamUtils()->GetAppID(), 4242u);
    EXPECT_TRUE(SteamUserStats()->SetAchievement("ANY"));
    EXPECT_STREQ(SteamUserStats()->GetAchievementDisplayAttribute("ANY", "desc"), "ANY");
}

TEST_F(SteamTest, AfterShutdownNothingIsDeliveredAndUnregisteringIsHarmless) {
    // Allocated on the heap so that its destruction can be placed after SteamAPI_Shutdown.
    auto* listener = new Listener(log);
    startSession();
    // This request is still pending at the shutdown. The log keeps the single entry from
    // startSession, so the pending answer was dropped.
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_Shutdown();
    SteamAPI_RunCallbacks();
    delete listener;   // unregisters after the shutdown, as the bridge does
    EXPECT_EQ(log, std::vector<std::string>{"received:1:ok"});
    // The friends interface still answers after the shutdown, unlike with an absent client, and
    // the page is recorded in overlayPages.
    SteamFriends()->ActivateGameOverlayToWebPage("https://example.invalid/news");
    EXPECT_EQ(steam_standin::overlayPages(), std::vector<std::string>{"https://example.invalid/news"});
}

} // namespace
