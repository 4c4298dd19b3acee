/*
 * Takes the program from process entry to its title scene through an ordered table of steps, then
 * pauses and resumes it as the window loses and gains focus. The entry's readers fill the globals
 * for the resource folder and desktop size first, because the search path and window steps consume
 * them later. A step that returns false ends the launch there, so each row may count on what the
 * rows above it have set up. The path, window and resolution choices sit in small functions that
 * take values and return a result, apart from the steps that apply them.
 */
#include "app/AppDelegate.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "2d/Scene.h"
#include "profile/Achievements.h"
#include "profile/AdsPlugin.h"
#include "app/ConfigDefaults.h"
#include "app/GameTypes.h"
#include "profile/InApp.h"
#include "app/InstanceLock.h"
#include "profile/PlayServices.h"
#include "profile/ScoreByTime.h"
#include "profile/SteamAchievements.h"
#include "profile/UserData.h"
#include "battle/LevelParams.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/NewCardsCollection.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/GLView.h"
#include "base/Macros.h"
#include "base/PlatformState.h"
#include "compat_crt.h"
#include "framework/loader/LogMessage.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/Language.h"
#include "framework/services/MainThreadFunc.h"
#include "framework/services/MouseCursor.h"
#include "frontend/ScoreLayer.h"
#include "frontend/TitleLayer.h"
#include "steam/steam_api.h"

namespace cocos2d {

std::string resourceSubfolder;
// Zero means unknown, and mainWindowSize then falls back to 1366x768.
int desktopWidth = 0;
int desktopHeight = 0;
#ifdef DEVELOPER_BUILD
extern const bool developerBuild = true;
#else
extern const bool developerBuild = false;
#endif

namespace {

// In bytes after the conversion, the terminating zero included.
const size_t kCommandLineBuffer = 16384;
const char* const kMiniDumpComment = "Minidump comment: SteamworksExample.exe\n";

// An empty first part adds no slash. With the "" root, "pc" has to stay relative; "/pc" would be
// an absolute path.
std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// Writes the save at once. That suits a switch that is flipped now and then; values that arrive in
// quick succession go through saveVolume.
void saveValue(const char* key, const std::string& text) {
    UserData& profile = UserData::shared();
    profile.setValue(key, text);
    profile.save();
}

// Stored as text with two decimals, so 0.756 becomes "0.76".
void saveVolume(const char* key, float volume) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", volume);
    // A slider sends every step: the whole save is written at most once a second, and when the
    // slider is let go.
    UserData& profile = UserData::shared();
    profile.setValue(key, text);
    profile.saveThrottled();
}

// Null for a view that is not a GLViewImpl, since the cast fails on it.
HWND windowOf(GLView* view) {
    auto* impl = dynamic_cast<GLViewImpl*>(view);
    return impl ? impl->getWin32Window() : nullptr;
}

// --- the start-up's own steps ---

void seedRandom() { compat::srand(static_cast<unsigned int>(compat::time64())); }

// The folders the program looks for its resources in, beside the folder it runs from.
const char* const kResourceRoots[] = {"../Resources/steam", "../Resources"};

// Resolves the ".." in the text alone, without asking the disk: "/game/bin/" and "../Resources"
// give "/game/Resources". The two parts are simply appended, so the default root has to end in a
// separator.
std::string underDefaultRoot(const std::string& relative) {
    std::filesystem::path full(FileUtils::getInstance()->getDefaultResourceRootPath() + relative);
    return full.lexically_normal().string();
}

// One existing root is enough to go on, and both are then added even if the other is absent. With
// neither, the launch ends here and the log names the two full paths that were tried.
bool addResourceRoots() {
    FileUtils* files = FileUtils::getInstance();
    bool found = false;
    for (const char* root : kResourceRoots) found = found || files->isDirectoryExist(underDefaultRoot(root));
    if (!found) {
        // Nothing to show would come of it but a black window.
        std::string looked;
        for (const char* root : kResourceRoots) looked += (looked.empty() ? "" : " and ") + underDefaultRoot(root);
        logMessage("towerdefence: no resources found: looked for %s; start the game from a folder beside "
                   "Resources (./run.sh does)",
                   looked.c_str());
        return false;
    }
    // The store folder goes first so that its files win over the general ones of the same name.
    // This short list serves until setupSearchPaths replaces it with the full one.
    files->addSearchPath(kResourceRoots[0]);
    files->addSearchPath(kResourceRoots[1]);
    return true;
}

// Held from the start-up to the delegate's end.
std::unique_ptr<InstanceLock>& instanceLock() {
    // Made on first use and shared by lockWritableFolder and the delegate's destructor.
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

// Has to run before the steps that touch the save, or two copies could write over each other's
// progress. A repeated call for the folder already held succeeds without making a second lock.
bool lockWritableFolder() {
    std::string folder = FileUtils::getInstance()->getWritablePath();
    std::unique_ptr<InstanceLock>& lock = instanceLock();
    if (lock && lock->folder() == folder) return true;
    // The new lock is made before the assignment drops the old one, so after a change of folder
    // both are held for a moment.
    lock = std::make_unique<InstanceLock>(folder);
    if (!lock->refused()) return true;
    // A refused lock is not kept: the shortcut above takes a stored lock on the same folder as
    // proof that it was granted.
    lock.reset();
    // Said before anything of the running copy's save is read or written.
    logMessage("towerdefence: the game is already running on the save folder %s; this copy ends", folder.c_str());
    MessageBox("The game is already running.", "Tower defence");
    return false;
}

void createMainThreadQueue() { MainThreadFunc::shared(); }

void createServices() {
    ScoreByTime::shared();
    LevelParams::shared();
    Achievements::shared();
    Language::shared();
    UnitUpgrader::shared();
    // The marks of earlier runs before anything can add one: an addition saves the whole set.
    NewCardsCollection::shared().load();
    ScoreLayer::installInShops();
}

void addDeveloperIdInDeveloperBuilds() {
    if (developerBuild) addDeveloperId();
}

// Needs the configuration defaults in place: they give "useLeaderboards" the value "no", so
// without a setting of its own the game does not sign in.
void startLeaderboards() {
    if (Config::shared().getBool("useLeaderboards")) PlayServices::signIn();
}

// The director is ended explicitly because the window already exists by this step; the false then
// stops the steps that would follow.
bool runTitleScene() {
    IntrusivePtr<Scene> scene = TitleLayer::scene();
    if (!scene) {
        // Nothing to show and nothing to do: say so, and end instead of running an empty window.
        logMessage("towerdefence: the title scene could not be made");
        MessageBox("The game cannot start: its title screen (titlelayer/TitleLayer.csb) could not be loaded. "
                   "Please reinstall the game.",
                   "towerdefence");
        Director::getInstance()->end();
        return false;
    }
    Director::getInstance()->runWithScene(scene);
    log("towerdefence: started, first scene %s", scene->getName().c_str());
    return true;
}

// Wraps a step that cannot fail so that it fits the table's bool signature. The step is a template
// argument, not a captured value, which leaves a plain function pointer to store.
template <void (*step)()>
bool always() {
    step();
    return true;
}

// Comes after the steps that read the profile, such as createMainWindow with "fullscreen", so that
// a notice raised by them is there to be taken. An empty one shows no box.
void tellAboutDamagedProfile() {
    std::string notice = UserData::takeDamageNotice();
    if (!notice.empty()) MessageBox(notice.c_str(), "towerdefence");
}

} // namespace

// The order carries dependencies. The lock precedes use of the save, the search paths precede the
// configuration defaults, and those precede the steps that ask Config. The window precedes the
// design resolution, which needs its frame, and the type names and sound macros are known before
// the title scene is loaded. Check what a row reads before moving it.
const std::vector<StartupStep>& startupSteps() {
    static const std::vector<StartupStep> steps = {
        {"seed random", always<seedRandom>},
        {"single instance", lockWritableFolder},
        {"resource roots", addResourceRoots},
        {"main-thread queue", always<createMainThreadQueue>},
        {"game types", always<registerGameTypes>},
        {"search paths", always<setupSearchPaths>},
        {"configuration defaults", always<setConfigDefaults>},
        {"developer id", always<addDeveloperIdInDeveloperBuilds>},
        {"services", always<createServices>},
        {"leaderboards", always<startLeaderboards>},
        {"audio settings", always<installAudioSettingsHooks>},
        {"window", createMainWindow},
        {"design resolution", always<setupDesignResolution>},
        {"sound macros", always<loadSoundMacros>},
        {"advertising", always<setupAdsTypes>},
        {"title scene", runTitleScene},
        {"damaged profile notice", always<tellAboutDamagedProfile>},
        {"cursor", always<setupMouseCursor>},
    };
    return steps;
}

// ---------------------------------------------------------------- the delegate

AppDelegate::AppDelegate() {
    // Without a running store client the game runs all the same; the achievements notice.
    SteamAPI_Init();
    inapp::setDetailsProvider(getSkuDetails);
    // The developer id is added by the start-up once the configuration that names it can be read.
}

// Gives up the save folder at the delegate's end, without waiting for the static pointer's own
// destruction. Harmless when no lock was ever granted.
AppDelegate::~AppDelegate() { instanceLock().reset(); }

// The engine calls this before the launch steps, and the attributes have to be set before the
// window is made, as its context is created from them. The stencil bits are what the engine's
// clipping nodes draw with.
void AppDelegate::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    GLView::setGLContextAttrs(attrs);
}

// Nothing is rolled back here on a failure: what the earlier steps set up stays, and the lock goes
// with the destructor.
bool AppDelegate::applicationDidFinishLaunching() {
    // A step that cannot go on has said why; the run then ends with a failure status.
    for (const StartupStep& step : startupSteps())
        if (!step.run()) return false;
    return true;
}

// Listeners hear "lostFocus" before the animation and the sound stop. Also called from
// applicationWillEnterForeground, so it can run twice with no completed resume between.
void AppDelegate::applicationDidEnterBackground() {
    Director* director = Director::getInstance();
    director->getEventDispatcher()->dispatchCustomEvent("lostFocus");
    director->stopAnimation();
    experimental::AudioEngine::pauseAll();
    ScoreByTime::shared().saveTimer();
}

// Undoes applicationDidEnterBackground piece by piece, timer included, and only then asks whether
// the game is really in front. If it is not, listeners get "game_on_show" followed at once by
// "lostFocus" and have to cope with the pair.
void AppDelegate::applicationWillEnterForeground() {
    Director* director = Director::getInstance();
    director->startAnimation();
    director->getEventDispatcher()->dispatchCustomEvent("game_on_show");
    experimental::AudioEngine::resumeAll();
    ScoreByTime::shared().restoreTimer();
    // Brought back while another window is in front: stay paused until the game really is.
    GLView* view = director->getOpenGLView();
    if (!view || GetForegroundWindow() != windowOf(view)) applicationDidEnterBackground();
}

// ---------------------------------------------------------------- start-up steps

void setupSearchPaths() {
    // A copy, so that refusing the name below leaves the global as it was.
    std::string folder = resourceSubfolder;
    // The entry only keeps plain names; anything else set since would reach outside the roots.
    if (!folder.empty() && !isPlainFolderName(folder)) {
        logMessage("resource folder [%s] is not a plain folder name, ignored", folder.c_str());
        folder.clear();
    }
    // A well-formed name may still match no folder. An empty one skips both checks, as it is the
    // normal case of a start without a folder.
    if (!folder.empty() && !namesResourceFolder(folder)) {
        logMessage("command line: [%s] names no folder under the resource roots, ignored", folder.c_str());
        folder.clear();
    }
    std::string language = Language::shared().getLanguage();
    FileUtils::getInstance()->setSearchPaths(buildSearchPaths(folder, language));
}

void addDeveloperId() {
    DebugIDs& ids = DebugIDs::shared();
    ids.ids.insert(ids.getCurrentId());
}

// Connects the audio engine's settings to the profile, so that they outlast the run. The getters
// ask the profile on each call. Their fallbacks decide the first run: sound and music on, sound at
// full volume, music at 0.3.
void installAudioSettingsHooks() {
    AudioEngine::setSoundEnabledHook = [](bool on) { saveValue("sound_enabled", yesNo(on)); };
    AudioEngine::setMusicEnabledHook = [](bool on) { saveValue("music_enabled", yesNo(on)); };
    AudioEngine::getSoundEnabledHook = [] { return UserData::shared().getBool("sound_enabled", true); };
    AudioEngine::getMusicEnabledHook = [] { return UserData::shared().getBool("music_enabled", true); };
    AudioEngine::setSoundVolumeHook = [](float volume) { saveVolume("sound_volume", volume); };
    AudioEngine::setMusicVolumeHook = [](float volume) { saveVolume("music_volume", volume); };
    AudioEngine::getSoundVolumeHook = [] { return UserData::shared().getFloat("sound_volume", 1.0f); };
    AudioEngine::getMusicVolumeHook = [] { return UserData::shared().getFloat("music_volume", 0.3f); };
}

// Reads the title and the saved "fullscreen" choice, so the language and the profile must be
// usable by now. A view the director already has is kept, and just the frame rate and the
// statistics display are set on it.
bool createMainWindow() {
    std::string title = Language::shared().string("window_title");
    fullscreenMode = true;
    fullscreenMode = UserData::shared().getBool("fullscreen", true);
    // Used by the windowed branch alone; the full-screen call takes no size.
    Size size = mainWindowSize(desktopWidth, desktopHeight, fullscreenMode);

    Director* director = Director::getInstance();
    if (!director->getOpenGLView()) {
        GLView* view = fullscreenMode
                           ? GLViewImpl::createWithFullScreen(title)
                           : GLViewImpl::createWithRect(title, Rect(0, 0, size.width, size.height), 1.0f, false);
        director->setOpenGLView(view);
        if (platform::state::windowUnavailable()) {
            // A window nobody can see is no way to play; a headless run is asked for by name.
            logMessage("towerdefence: needs a display for its window and none could be opened; "
                       "to run without one, set PLATFORM_BACKEND=headless");
            return false;
        }
    }
    // Seconds per frame, for 60 frames a second.
    director->setAnimationInterval(1.0f / 60);
    director->setDisplayStats(false);
    return true;
}

void setupDesignResolution() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    // Any other value, the built-in "default" among them, selects the rule by width.
    bool byHeight = Config::shared().get("designresolution") == "byheight";
    Size design = designResolutionFor(view->getFrameSize(), byHeight);
    view->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::SHOW_ALL);
    view->setFrameSize(design.width, design.height);
}

// The fixed networks are added first, then those the configuration names. The configuration has to
// be filled before this runs.
void setupAdsTypes() {
    AdsPlugin& ads = AdsPlugin::shared();
    Config& config = Config::shared();
    ads.addNetwork(kAdsStatistic, kAdsFlurry);
    ads.addNetwork(kAdsStatistic, kAdsFacebook);
    ads.addNetwork(kAdsOfferWall, kAdsSupersonic);
    ads.addNetwork(kAdsBanner, kAdsNone);

    AdsNetwork interstitial = AdsPlugin::parseNetwork(config.get("adsTypeInterstitial"));
    // One setting can stand for two networks: the combined value is added as its two members,
    // never as itself.
    if (interstitial == kAdsChartboostAdmob) {
        ads.addNetwork(kAdsInterstitial, kAdsChartboost);
        ads.addNetwork(kAdsInterstitial, kAdsAdmob);
    } else {
        ads.addNetwork(kAdsInterstitial, interstitial);
    }
    ads.addNetwork(kAdsRewardVideo, AdsPlugin::parseNetwork(config.get("adsTypeRewardVideo")));
    ads.addNetwork(kAdsOfferWall, AdsPlugin::parseNetwork(config.get("adsTypeOfferWall")));
    ads.addNetwork(kAdsBanner, AdsPlugin::parseNetwork(config.get("adsTypeBanner")));
}

// ---------------------------------------------------------------- rules

std::vector<std::string> splitCommandLine(const std::string& text) {
    // Only the space character separates. "a  b " gives "a", "" and "b", while " a" gives "" and
    // "a", which readCommandLine takes as a start without a folder.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t blank = text.find(' ', start);
        if (blank == std::string::npos) break;
        pieces.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
    // After a closing blank, start equals the size and no empty last piece is added.
    if (start < text.size()) pieces.push_back(text.substr(start));
    return pieces;
}

bool isPlainFolderName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // Where char is signed, bytes of non-ASCII letters are negative and would fall below 0x20.
        // The cast keeps such names acceptable.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || u < 0x20) return false;
    }
    return true;
}

// The "" root stands for the default resource root itself, so a folder directly in it counts too.
bool namesResourceFolder(const std::string& folder) {
    if (!isPlainFolderName(folder)) return false;
    FileUtils* files = FileUtils::getInstance();
    for (const char* root : {"../Resources/steam", "../Resources", ""})
        if (files->isDirectoryExist(underDefaultRoot(join(root, folder)))) return true;
    return false;
}

// Files are looked up in list order, so earlier entries win. For "mod" and "en" the list opens
// with "../Resources/steam/pc/en", "../Resources/steam/pc", "../Resources/steam/mod/en" and
// "../Resources/steam/mod", and it closes with "en" and "". An empty folder still yields 18
// entries, with the root repeated in the folder's place.
std::vector<std::string> buildSearchPaths(const std::string& folder, const std::string& language) {
    static const char* const roots[] = {"../Resources/steam", "../Resources", ""};
    std::vector<std::string> first;
    for (const char* root : roots) {
        first.push_back(join(root, "pc"));
        first.push_back(join(root, folder));
        first.push_back(root);
    }
    std::vector<std::string> paths;
    for (const std::string& entry : first) {
        paths.push_back(join(entry, language));
        paths.push_back(entry);
    }
    return paths;
}

// An unknown desktop gives 1366x768 even in full screen. Windowed, both sides must fit: 1280x1024
// gives 1024x576, but 1280x720 is too low for that row and gives 800x450.
Size mainWindowSize(int desktopW, int desktopH, bool fullscreen) {
    if (desktopW <= 0 || desktopH <= 0) return Size(1366, 768);
    if (fullscreen) return Size(static_cast<float>(desktopW), static_cast<float>(desktopH));
    if (desktopW >= 1366 && desktopH >= 768) return Size(1366, 768);
    if (desktopW >= 1024 && desktopH >= 768) return Size(1024, 576);
    return Size(800, 450);
}

// Keeps the frame's aspect in both modes. A 1920x1080 frame gives about 1365x768 by height; by
// width it is clamped to 1136 and comes out about 1136x639. An 800x600 frame is raised to
// 1024x768.
Size designResolutionFor(const Size& frame, bool byHeight) {
    // No shape to keep without a frame.
    if (frame.width <= 0 || frame.height <= 0) return frame;
    float aspect = frame.width / frame.height;
    if (byHeight) return Size(768 * aspect, 768);
    float width = frame.width < 1024 ? 1024 : frame.width > 1136 ? 1136 : frame.width;
    return Size(width, width / aspect);
}

// ---------------------------------------------------------------- process entry

void installCrashHook() {
    // With a debugger attached the fault is left for it to catch.
    if (IsDebuggerPresent()) return;
    // Set now: the hook itself may not allocate.
    SteamAPI_SetMiniDumpComment(kMiniDumpComment);
    _set_se_translator(onStructuredException);
}

void onStructuredException(unsigned int code, EXCEPTION_POINTERS* pointers) {
    // Runs inside the fault, maybe with the log's lock held or inside malloc: no logger, no
    // allocation, no stdio; a fixed text with write(2), the code put in by hand.
    static const char kHead[] = "towerdefence: fatal exception ";
    static const char kTail[] = ", writing a minidump (Minidump comment: SteamworksExample.exe)\n";
    // Ten places hold the largest 32-bit code, 4294967295. The two sizeof values count terminators
    // that are not copied, so the line always fits.
    char line[sizeof kHead + 10 + sizeof kTail];
    size_t size = 0;
    for (size_t i = 0; i + 1 < sizeof kHead; ++i) line[size++] = kHead[i];
    char digits[10];
    int count = 0;
    unsigned int rest = code;
    // Digits come out lowest first and are copied back in reverse: 139 is collected as 9, 3, 1.
    // Testing at the end lets code 0 still print "0".
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 10);
    while (count > 0) line[size++] = digits[--count];
    for (size_t i = 0; i + 1 < sizeof kTail; ++i) line[size++] = kTail[i];
    ssize_t ignored = ::write(STDERR_FILENO, line, size);
    (void)ignored;
    // Comes after the line is written, so the message is out even if the dump fails.
    SteamAPI_WriteMiniDump(code, pointers, 0);
}

// Sets the resource folder only when the first word passes; on the other paths it stays as it was.
// A null line or a hidden window (show command 0) is ignored.
void readCommandLine(LPCWSTR commandLine, int showCommand) {
    if (!commandLine || showCommand <= 0) return;
    // Static, to keep 16 KB off the stack, so the function must not run on two threads at once.
    static char buffer[kCommandLineBuffer];
    // The length -1 converts up to and including the terminator. A result of 0 means failure, a
    // buffer too small included.
    int written = WideCharToMultiByte(CP_ACP, 0, commandLine, -1, buffer, static_cast<int>(sizeof(buffer)), nullptr,
                                      nullptr);
    // A line that does not fit names no folder we could trust.
    if (written <= 0) {
        logMessage("command line does not fit in %zu bytes, ignored", kCommandLineBuffer);
        return;
    }
    buffer[sizeof(buffer) - 1] = '\0';
    std::vector<std::string> pieces = splitCommandLine(buffer);
    if (pieces.empty()) return;
    const std::string& first = pieces.front();
    if (!first.empty() && !isPlainFolderName(first)) {
        logMessage("command line: [%s] is not a plain folder name, no resource folder used", first.c_str());
        return;
    }
    // Words after the first are not used: "mod extra" selects "mod".
    resourceSubfolder = first;
}

// On failure the two sizes keep their zeros, which mainWindowSize takes as unknown.
void readDesktopSize() {
    RECT rect;
    if (!GetWindowRect(GetDesktopWindow(), &rect)) return;
    desktopWidth = rect.right - rect.left;
    desktopHeight = rect.bottom - rect.top;
}

} // namespace cocos2d
