/*
 * Emulates ad networks and passes their outcomes to observers through a queue of event codes.
 * Start-up fills an ordered network list per ad type, and the availability and show methods walk
 * that list. A reward video posts its codes at once, from timed scene actions, or from a poll that
 * watches a worker thread's flags. postEvent() only queues; update(), scheduled once a second,
 * tells the observers, so a result can lag its post by about a second. The worker thread never
 * calls the plugin itself.
 */
#include "profile/AdsPlugin.h"

#include <utility>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "framework/services/Config.h"
#include "framework/services/IntrusivePtr.h"
#include "profile/DetachedThread.h"

namespace cocos2d {

namespace {

const char* const kUpdaterKey = "adsplugin_updater";
const char* const kFyberKey = "fyber_update";

// The video emulation thread and the per-frame poll meet here only.
struct FyberState {
    // Guards the two flags only. pollNode is created and read outside the lock, so it must stay
    // with the thread that starts videos and runs the scheduler.
    std::mutex mutex;
    bool started = false;
    bool finished = false;
    IntrusivePtr<Node> pollNode;   // kept for the process: the target of the poll
};

FyberState& fyber() {
    static FyberState* state = new FyberState();   // detached threads may outlive everything else
    return *state;
}

// Runs from the scheduler while a Fyber video is pending and turns the worker's flags into queued
// events.
void fyberPoll(float) {
    FyberState& state = fyber();
    bool started = false;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Swapping with false reads and clears each flag in one locked step, so a flag is acted on
        // once. The lock is released before the plugin is called, which keeps this mutex and the
        // queue's from being held together.
        std::swap(started, state.started);
        std::swap(finished, state.finished);
    }
    AdsPlugin& plugin = AdsPlugin::shared();
    // Started is handled before finished: if both flags were raised since the last poll, the
    // finished event still goes into the queue ahead of the success.
    if (started) plugin.postVideoFinished();
    if (finished) {
        plugin.postEvent(AdsPlugin::kEventVideoSucceeded);
        // The success ends this video's poll; startFyberVideo() schedules it again for the next
        // one.
        Director::getInstance()->getScheduler()->unschedule(kFyberKey, state.pollNode.get());
    }
}

} // namespace

// The scheduled lambda captures this, so it must be removed before the object goes away.
AdsPlugin::~AdsPlugin() { Director::getInstance()->getScheduler()->unschedule(kUpdaterKey, this); }

void AdsPlugin::onCreate() {
    Director::getInstance()->getScheduler()->schedule([this](float dt) { update(dt); }, this, 1.0f, false,
                                                      kUpdaterKey);
}

AdsNetwork AdsPlugin::parseNetwork(const std::string& name) {
    static const std::pair<const char*, AdsNetwork> kNames[] = {
        {"admob", kAdsAdmob},           {"chartboost", kAdsChartboost},
        {"supersonic", kAdsSupersonic}, {"fyber", kAdsFyber},
        {"deltaDNA", kAdsDeltaDNA},     {"ogury", kAdsOgury},
        {"chartboostAdmob", kAdsChartboostAdmob}, {"appodeal", kAdsAppodeal},
        {"vungle", kAdsVungle},         {"sdkboxAdmob", kAdsSdkboxAdmob},
        {"none", kAdsNone},             {"flurry", kAdsFlurry},
        {"facebook", kAdsFacebook},
    };
    for (const auto& entry : kNames)
        if (name == entry.first) return entry.second;
    return kAdsNone;
}

// Order matters and duplicates are kept: showRewardVideo() acts on the first network in the list
// that it handles.
void AdsPlugin::addNetwork(AdsType type, AdsNetwork network) { _networks[type].push_back(network); }

// Null means no network was ever added for the type. The pointer refers to the plugin's own list,
// so a later addNetwork() for that type shows through it.
const std::vector<AdsNetwork>* AdsPlugin::getNetworks(AdsType type) const {
    auto it = _networks.find(type);
    return it == _networks.end() ? nullptr : &it->second;
}

void AdsPlugin::cacheInterstitial() { (void)getNetworks(kAdsInterstitial); }
void AdsPlugin::cacheRewardVideo() { (void)getNetworks(kAdsRewardVideo); }
void AdsPlugin::hideBanner() { (void)getNetworks(kAdsBanner); }

bool AdsPlugin::isInterstitialAvailable() const {
    const auto* networks = getNetworks(kAdsInterstitial);
    if (!networks) return false;
    for (AdsNetwork network : *networks) {
        switch (network) {
        case kAdsAdmob:
        case kAdsChartboost:
        case kAdsFyber:
        case kAdsSdkboxAdmob:
            return true;
        case kAdsAppodeal:
            logMessage("Video is availabled.");
            return true;
        default:
            break;
        }
    }
    return false;
}

void AdsPlugin::showInterstitial() {
    const auto* networks = getNetworks(kAdsInterstitial);
    if (!networks) return;
    for (AdsNetwork network : *networks) {
        if (network == kAdsAdmob || network == kAdsChartboost) return;
        if (network == kAdsAppodeal) logMessage("Showing Interstitial.");
    }
}

bool AdsPlugin::isRewardVideoAvailable() const {
    const auto* networks = getNetworks(kAdsRewardVideo);
    if (!networks) return false;
    bool available = false;
    for (AdsNetwork network : *networks) {
        switch (network) {
        case kAdsChartboost:
        case kAdsVungle:
        case kAdsSupersonic:
        case kAdsFyber:
        case kAdsDeltaDNA:
            available = true;
            break;
        case kAdsAppodeal:
            // Logs only if no earlier network in the list had already made a video available; the
            // loop runs on to the end either way.
            if (!available) logMessage("Video is availabled.");
            available = true;
            break;
        default:
            break;
        }
    }
    return available;
}

// The first network with a case here decides how the video is played; the others are passed over.
// For the list {admob, vungle}, admob falls to the default and vungle posts finished and
// succeeded.
void AdsPlugin::showRewardVideo() {
    const auto* networks = getNetworks(kAdsRewardVideo);
    if (!networks) return;
    for (AdsNetwork network : *networks) {
        switch (network) {
        case kAdsChartboost:
            return;
        case kAdsVungle:
        case kAdsSupersonic:
        case kAdsDeltaDNA:
            postVideoCompleted();
            return;
        case kAdsFyber:
            startFyberVideo();
            return;
        case kAdsAppodeal:
            logMessage("Video is availabled.");
            playAdEmulation();
            return;
        default:
            break;
        }
    }
    // Reached when the list holds no network that can play a video. This answer bypasses the
    // queue, so the observers hear false before the method returns.
    _resultObserver.pushevent(false);
}

void AdsPlugin::sendStatistic(const ParamCollection&) {
    const auto* networks = getNetworks(kAdsStatistic);
    if (!networks) return;
    for (AdsNetwork network : *networks)
        if (network == kAdsFacebook) Config::shared().sendStatisticEvent("");
}

// Safe to call from within an observer, because update() does not hold the queue lock while it
// tells them.
void AdsPlugin::postEvent(int code) {
    std::lock_guard<std::mutex> lock(_queueLock);
    _queue.push_back(code);
}

// Finished must be queued first, since update() delivers codes in order: the queue {2, 0} tells
// the finished observers and then the result observers with true.
void AdsPlugin::postVideoCompleted() {
    postVideoFinished();
    postEvent(kEventVideoSucceeded);
}

void AdsPlugin::update(float) {
    // Taken out under the lock and told outside it: an observer may start another video or post.
    // Both lists keep their storage, so the idle update every frame allocates nothing.
    std::vector<int>& events = _taken;
    // Must be emptied before the swap, or the codes delivered last time would go back into the
    // queue and be told again.
    events.clear();
    {
        std::lock_guard<std::mutex> lock(_queueLock);
        if (_queue.empty()) return;
        // Codes posted by an observer during the loop below land in the queue and wait for the
        // next update, so the list being walked does not change.
        events.swap(_queue);
    }
    for (int code : events) {
        if (code == kEventVideoSucceeded) _resultObserver.pushevent(true);
        else if (code == kEventVideoFinished) _finishedObserver.pushevent();
    }
}

void AdsPlugin::playAdEmulation() {
    logMessage("Playing Ad.");
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) {
        logMessage("AdsPlugin: no running scene, the ad is not played");
        return;
    }
    Node* node = Node::create();
    scene->addChild(node);
    // The node exists only to carry this sequence: finished is posted after one second, success
    // after two, and then the node removes itself from the scene.
    node->runAction(Sequence::create(DelayTime::create(1.0f), CallFunc::create([] { AdsPlugin::shared().postVideoFinished(); }),
                                     DelayTime::create(1.0f),
                                     CallFunc::create([] { AdsPlugin::shared().postEvent(kEventVideoSucceeded); }),
                                     RemoveSelf::create()));
}

void AdsPlugin::startFyberVideo() {
    FyberState& state = fyber();
    // Created on the first video and reused, so the poll has the same scheduler target each time.
    if (!state.pollNode) state.pollNode = Node::create();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // Flags left by an earlier video are cleared before the new thread starts; clearing them
        // afterwards could wipe out its started signal.
        state.finished = false;
        state.started = false;
    }
    Director::getInstance()->getScheduler()->schedule(fyberPoll, state.pollNode.get(), 0.0f, false, kFyberKey);
    startDetachedThread([] {
        FyberState& shared = fyber();
        {
            // Held for the assignment only. Keeping it through the sleep would block the poll, and
            // with it the main thread, for a second.
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.started = true;
        }
        platform::sleepFor(1000);
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.finished = true;
    });
}

} // namespace cocos2d
