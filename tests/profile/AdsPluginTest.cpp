/*
 * Checks how the ads service picks a network and tells its observers about a reward video.
 * Networks are added per ad kind in order, and a show goes to the first one that can serve. The
 * outcome travels through two observers, one for the end of playback and one for the result,
 * mostly in later frames than the call itself. The tests therefore advance the run second by
 * second and compare the recorded sequence, which pins down order as well as timing.
 */
#include "profile/AdsPlugin.h"

#include <gtest/gtest.h>

#include "AppTestUtil.h"
#include "base/PlatformLog.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

TEST(AdsNetworks, NamesAreComparedExactly) {
    // Case matters: "Vungle" and "deltadna" miss their networks. They fall back to kAdsNone, just
    // like an empty or unknown name.
    const std::pair<const char*, AdsNetwork> rows[] = {
        {"none", kAdsNone},           {"admob", kAdsAdmob},       {"chartboost", kAdsChartboost},
        {"vungle", kAdsVungle},       {"flurry", kAdsFlurry},     {"facebook", kAdsFacebook},
        {"supersonic", kAdsSupersonic}, {"fyber", kAdsFyber},     {"deltaDNA", kAdsDeltaDNA},
        {"ogury", kAdsOgury},         {"appodeal", kAdsAppodeal}, {"chartboostAdmob", kAdsChartboostAdmob},
        {"sdkboxAdmob", kAdsSdkboxAdmob}, {"Vungle", kAdsNone},   {"deltadna", kAdsNone},
        {"", kAdsNone},               {"unity", kAdsNone},
    };
    for (const auto& row : rows) EXPECT_EQ(AdsPlugin::parseNetwork(row.first), row.second) << row.first;
}

class RewardVideo : public ::testing::Test {
protected:
    // Both observers write into one list, so a test can see their order relative to each other.
    // The 1 is the observer's key; another test adds a second observer under 2.
    void SetUp() override {
        plugin.getFinishedObserver().add(1, [this] { heard.push_back("finished"); });
        plugin.getResultObserver().add(1, [this](bool ok) { heard.push_back(ok ? "true" : "false"); });
    }
    void use(const char* name) { plugin.addNetwork(kAdsRewardVideo, AdsPlugin::parseNetwork(name)); }

    ProfileFolder folder;
    GameRun run{folder};
    AdsPlugin& plugin = AdsPlugin::shared();
    std::vector<std::string> heard;
};

TEST(RewardVideoAtOnce, FinishedThenSucceededAtTheNextUpdaterRun) {
    // Each name gets a fresh folder and run, so networks and observers of one pass do not leak
    // into the next.
    for (const char* name : {"vungle", "supersonic", "deltaDNA"}) {
        ProfileFolder folder;
        GameRun run(folder);
        AdsPlugin& plugin = AdsPlugin::shared();
        std::vector<std::string> heard;
        plugin.getFinishedObserver().add(1, [&] { heard.push_back("finished"); });
        plugin.getResultObserver().add(1, [&](bool ok) { heard.push_back(ok ? "true" : "false"); });
        plugin.addNetwork(kAdsRewardVideo, kAdsOgury);   // passed over
        plugin.addNetwork(kAdsRewardVideo, AdsPlugin::parseNetwork(name));
        EXPECT_TRUE(plugin.isRewardVideoAvailable()) << name;
        plugin.showRewardVideo();
        // Nothing may be told from inside showRewardVideo. The first second only starts the
        // updater's timer, and the next one delivers both messages.
        EXPECT_TRUE(heard.empty()) << name;
        run.second();   // the updater's first frame
        run.second();
        EXPECT_EQ(heard, (std::vector<std::string>{"finished", "true"})) << name;
    }
}

TEST_F(RewardVideo, AppodealPlaysForOneSecondThenAnother) {
    use("appodeal");
    plugin.showRewardVideo();
    EXPECT_TRUE(platform::Log::contains("Video is availabled."));
    EXPECT_TRUE(platform::Log::contains("Playing Ad."));
    // Playback and result are two timers in a row, and each spends one frame on starting.
    // "finished" is thus due after two seconds and "true" after four.
    run.second();
    run.second();
    EXPECT_EQ(heard, (std::vector<std::string>{"finished"}));
    run.second();
    run.second();
    EXPECT_EQ(heard, (std::vector<std::string>{"finished", "true"}));
}

TEST_F(RewardVideo, FyberIsPolledFromItsThreadEveryFrame) {
    use("fyber");
    plugin.showRewardVideo();
    // The thread has to be done before the frame that polls it. Otherwise the number of frames
    // needed would depend on how fast the thread runs.
    apptest::waitForServiceThreads();
    run.h().step();   // the poll takes both flags of the finished thread
    run.second();
    run.second();
    EXPECT_EQ(heard, (std::vector<std::string>{"finished", "true"}));
}

TEST_F(RewardVideo, ChartboostPlaysWithoutAResult) {
    use("chartboost");
    // Vungle would report a result, but chartboost was added first and takes the show. Three
    // seconds are more than vungle needs, so the silence is not just a matter of waiting.
    use("vungle");
    EXPECT_TRUE(plugin.isRewardVideoAvailable());
    plugin.showRewardVideo();
    run.seconds(3);
    EXPECT_TRUE(heard.empty());
}

TEST_F(RewardVideo, WithoutAServingNetworkTheResultIsFalseAtOnce) {
    EXPECT_FALSE(plugin.isRewardVideoAvailable());
    plugin.showRewardVideo();   // no entry at all: nothing
    EXPECT_TRUE(heard.empty());
    // Entries that cannot serve differ from no entries: the observer is told false within the
    // call, and "finished" is never sent because nothing played.
    use("none");
    use("admob");
    EXPECT_FALSE(plugin.isRewardVideoAvailable());
    plugin.showRewardVideo();
    EXPECT_EQ(heard, (std::vector<std::string>{"false"}));
}

TEST_F(RewardVideo, AnObserverMayStartTheNextVideoWhileBeingTold) {
    use("vungle");
    int results = 0;
    plugin.getResultObserver().add(2, [&](bool) {
        // Only the first result starts another video; without the condition every result would
        // start one more. The second answer takes one second instead of two, as the updater is
        // already running.
        if (++results == 1) plugin.showRewardVideo();
    });
    plugin.showRewardVideo();
    run.second();
    run.second();
    EXPECT_EQ(results, 1);
    run.second();
    EXPECT_EQ(results, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"finished", "true", "finished", "true"}));
}

TEST(Interstitial, ChartboostAdmobMeansBothAndEitherIsAvailable) {
    ProfileFolder folder;
    GameRun run(folder);
    AdsPlugin& plugin = AdsPlugin::shared();
    EXPECT_FALSE(plugin.isInterstitialAvailable());
    // What the start-up's table does with "chartboostAdmob".
    plugin.addNetwork(kAdsInterstitial, kAdsChartboost);
    // The combined name becomes two ordinary entries, and one that can serve is enough. The calls
    // after the check have no expectation of their own; they only have to return.
    plugin.addNetwork(kAdsInterstitial, kAdsAdmob);
    EXPECT_TRUE(plugin.isInterstitialAvailable());
    plugin.showInterstitial();
    plugin.addNetwork(kAdsBanner, kAdsNone);
    plugin.hideBanner();
    plugin.cacheInterstitial();
    plugin.cacheRewardVideo();
}

} // namespace
