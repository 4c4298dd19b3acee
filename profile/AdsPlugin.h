#pragma once
// Advertising and analytics. No network is linked on this platform: reward videos are emulated
// and end in success, interstitials and banners show nothing, statistics are dropped. Results
// reach the game through two observer lists, told on the main thread by a once-a-second updater
// that drains a queue of event codes.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/services/Observer.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class ParamCollection;

enum AdsType : int {
    kAdsInterstitial = 0,
    kAdsRewardVideo = 1,
    kAdsOfferWall = 2,
    kAdsStatistic = 3,
    kAdsBanner = 4,
};

enum AdsNetwork : int {
    kAdsNone = 0,
    kAdsAdmob = 1,
    kAdsChartboost = 2,
    kAdsVungle = 3,
    kAdsFlurry = 4,
    kAdsFacebook = 5,
    kAdsSupersonic = 6,
    kAdsFyber = 7,
    kAdsDeltaDNA = 8,
    kAdsOgury = 9,
    kAdsAppodeal = 10,
    kAdsChartboostAdmob = 11,
    kAdsSdkboxAdmob = 12,
};

class AdsPlugin : public Singlton<AdsPlugin> {
public:
    static constexpr bool kRebuiltBetweenTests = true;

    // Event codes of the queue.
    static constexpr int kEventVideoSucceeded = 0;
    static constexpr int kEventVideoFinished = 2;

    AdsPlugin() = default;
    ~AdsPlugin();

    // Schedules the updater ("adsplugin_updater", every second).
    void onCreate() override;

    // Exact names; anything else is none.
    static AdsNetwork parseNetwork(const std::string& name);

    // The start-up appends the configured networks per ad type.
    void addNetwork(AdsType type, AdsNetwork network);
    const std::vector<AdsNetwork>* getNetworks(AdsType type) const;

    void cacheInterstitial();
    void cacheRewardVideo();
    void hideBanner();
    bool isInterstitialAvailable() const;
    void showInterstitial();
    bool isRewardVideoAvailable() const;
    // The result arrives later through the result observers (false at once when no network can
    // play it).
    void showRewardVideo();
    void sendStatistic(const ParamCollection& event);

    // Safe from any main-thread code, observers included.
    void postEvent(int code);
    void postVideoFinished() { postEvent(kEventVideoFinished); }
    void postVideoCompleted();

    void update(float dt);

    Observer<void()>& getFinishedObserver() { return _finishedObserver; }
    Observer<void(bool)>& getResultObserver() { return _resultObserver; }

private:
    void playAdEmulation();
    void startFyberVideo();

    Observer<void()> _finishedObserver;
    Observer<void(bool)> _resultObserver;
    std::mutex _queueLock;
    std::vector<int> _queue;
    std::vector<int> _taken;
    std::map<AdsType, std::vector<AdsNetwork>> _networks;
};

} // namespace cocos2d
