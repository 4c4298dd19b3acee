// The start-up as the engine runs it: its order, the title scene with the cursor, the window and
// design resolution, the audio settings bound to the profile, focus changes and the shutdown.
#include "app/AppDelegate.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <functional>
#include <utility>
#include <vector>

#include "tests/profile/AppTestUtil.h"
#include "profile/AdsPlugin.h"
#include "app/GameTypes.h"
#include "app/InstanceLock.h"
#include "profile/PlayServices.h"
#include "profile/ScoreByTime.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/GLView.h"
#include "base/Input.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "base/ObjectFactory.h"
#include "battle/LevelParams.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/ProgressIndicatorNode.h"
#include "battle/units/Unit.h"
#include "cards/NewCardsCollection.h"
#include "cards/Reward.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "cardscreens/UICard.h"
#include "base/Scheduler.h"
#include "cocostudio/CSLoader.h"
#include "framework/events/EventBase.h"
#include "framework/factory/Factory.h"
#include "framework/nodes/NodeParameters.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/DebugIDs.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/TitleLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "steam/steam_api.h"

using namespace cocos2d;
using apptest::GameRun;
using apptest::ProfileFolder;

namespace {

// Begins with a slash because it is added straight to the source root, and ends with one because
// it is used as a folder prefix.
const char* const kRun = "/tests/fixtures/app/startup/run/";

// count() does not add the name as operator[] would, so asking whether a macro is there cannot
// bring it about.
bool hasMacro(const std::string& name) { return xmlLoader::macroses().count(name) != 0; }

bool logged(const std::string& fragment) { return platform::Log::contains(fragment); }

// The hooks are static members of the audio engine. Left in place, they would keep a later test's
// audio tied to the profile settings of this one.
void clearAudioHooks() {
    AudioEngine::clearSettingsHooks();
}

// One start of the program over the start-up fixture: the program's folder is the fixture's
// "run", so "../Resources" is the fixture's resources.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is chosen once per process; every test here sees the same one.
        setenv("PLATFORM_LANGUAGE", "en", 1);
    }
    // Ends the run first, then puts back the globals and static state that neither the delegate
    // nor the harness takes with it.
    void TearDown() override {
        quit();
        resourceSubfolder.clear();
        desktopWidth = desktopHeight = 0;
        fullscreenMode = false;
        clearAudioHooks();
        xmlLoader::macroses().clear();
        SmartScene::setShadowOpacity(204);
    }

    // Prepares a run but starts nothing: it sets up the harness over this test's profile folder
    // and fills the globals that the process entry would fill. Making the delegate runs no
    // start-up step, so a test can still change the view, the profile or the paths before it calls
    // applicationDidFinishLaunching(), run() or single steps. Call quit() before launching again.
    void launch(const std::string& folder = "", const char* run = kRun) {
        platform::test::HarnessOptions options;
        options.writablePath = profile.path();
        harness = std::make_unique<platform::test::Harness>(options);
        // The wall clock is set before the start-up, so times written to the profile are known in
        // advance.
        harness->clock().setWallSeconds(GameRun::kNoon);
        FileUtils::getInstance()->setDefaultResourceRootPath(platform::test::sourceRoot() + run);
        resourceSubfolder = folder;
        desktopWidth = 1920;
        desktopHeight = 1080;
        app = std::make_unique<AppDelegate>();
    }
    // Service threads are waited for first, since they could still be using what is about to go.
    // The delegate then goes before the harness it was made on. TearDown calls this again after a
    // test that has quit by itself; resetting an empty pointer does nothing.
    void quit() {
        apptest::waitForServiceThreads();
        app.reset();
        harness.reset();
    }

    // Records the custom events of the focus handlers, in order.
    void listenToFocusEvents() {
        // Call this after launch(), because the listeners go to the dispatcher of the current
        // Director. The names are string literals, so the pointers the lambdas copy stay valid.
        for (const char* name : {"lostFocus", "game_on_show"}) {
            Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](EventCustom*) { events.push_back(name); });
        }
    }
    // Keeps just the pauses and resumes of the whole engine, in call order, so that volume changes
    // or sounds in between do not disturb the comparison.
    std::vector<std::string> audioOps() const {
        std::vector<std::string> ops;
        for (const auto& call : platform::audio::calls())
            if (call.op == "pauseAll" || call.op == "resumeAll") ops.push_back(call.op);
        return ops;
    }

    // Declared first and so destroyed last. It also stays through quit() and launch(), which is
    // how a second run in the same test finds what the first one saved.
    ProfileFolder profile;
    std::unique_ptr<platform::test::Harness> harness;
    std::unique_ptr<AppDelegate> app;
    std::vector<std::string> events;
};

TEST_F(Startup, StepsRunInOrderUpToTheTitleSceneAndTheCursor) {
    launch();
    // Facts the steps leave behind, asked without making anything themselves.
    const std::vector<std::pair<std::string, std::function<bool()>>> facts = {
        {"roots searched",
         [] {
             // Holds only between the two steps that set paths, since the later one replaces these
             // three entries with eighteen. That is why the facts are asked after each step and
             // not once at the end.
             const auto& paths = FileUtils::getInstance()->getSearchPaths();
             return paths.size() == 3 && paths.back().find("/run/../Resources/") != std::string::npos;
         }},
        {"eighteen search paths", [] { return FileUtils::getInstance()->getSearchPaths().size() == 18; }},
        {"configuration macros", [] { return hasMacro("speedRate") && hasMacro("use_fuel"); }},
        {"profile loaded", [] { return UserData::isLoaded(); }},
        {"level parameters", [] { return LevelParams::isCreated(); }},
        {"audio settings bound", [] { return static_cast<bool>(AudioEngine::getMusicVolumeHook); }},
        {"design resolution",
         [] { return Director::getInstance()->getOpenGLView()->getDesignResolutionSize().width == 1136; }},
        {"sound macros", [] { return hasMacro("sound_dir") && hasMacro("sound_button"); }},
        {"title scene run", [] { return logged("first scene TitleScene"); }},
        {"cursor installed", [] { return MouseCursor::shared().getSprite() != nullptr; }},
    };
    std::vector<bool> seen(facts.size(), false);
    std::vector<std::pair<std::string, std::string>> log;   // step, facts it brought
    for (const StartupStep& step : startupSteps()) {
        step.run();
        std::string brought;
        for (size_t i = 0; i < facts.size(); ++i) {
            // A fact already seen is not asked again, so it is credited to the first step after
            // which it holds, even if it stops holding later.
            if (seen[i] || !facts[i].second()) continue;
            seen[i] = true;
            // Facts brought by the same step are joined in the order of the table above, as in
            // "profile loaded, level parameters".
            brought += (brought.empty() ? "" : ", ") + facts[i].first;
        }
        log.emplace_back(step.name, brought);
    }
    // Steps with an empty second part bring none of the listed facts, but their place is still
    // checked by name. The order matters: the instance check comes before the profile is loaded,
    // the configuration is read through the finished search paths, and the audio settings are
    // bound after the services have loaded the profile.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"seed random", ""},
        {"single instance", ""},
        {"resource roots", "roots searched"},
        {"main-thread queue", ""},
        {"game types", ""},
        {"search paths", "eighteen search paths"},
        {"configuration defaults", "configuration macros"},
        {"developer id", ""},
        {"services", "profile loaded, level parameters"},
        {"leaderboards", ""},
        {"audio settings", "audio settings bound"},
        {"window", ""},
        {"design resolution", "design resolution"},
        {"sound macros", "sound macros"},
        {"advertising", ""},
        {"title scene", "title scene run"},
        {"damaged profile notice", ""},
        {"cursor", "cursor installed"},
    };
    EXPECT_EQ(log, expected);
}

// A damaged save is kept aside; the player is told so on screen, and where the old file went.
TEST_F(Startup, ADamagedSaveIsReportedOnScreenWithWhereItWasKept) {
    // The closing tag lacks its last character, so the text does not parse as XML.
    profile.write("xmlfile_pugi.xml", "<root><level_passed value=\"9\"></root");
    launch();
    // The list of shown boxes is cleared so that only those of this start are counted.
    platform::app::clearMessageBoxes();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    ASSERT_EQ(platform::app::messageBoxes().size(), 1u);
    const std::string& shown = platform::app::messageBoxes().front();
    EXPECT_NE(shown.find("could not be read"), std::string::npos) << shown;
    EXPECT_NE(shown.find(profile.file("xmlfile_pugi.xml.bad")), std::string::npos) << shown;
    EXPECT_TRUE(profile.exists("xmlfile_pugi.xml.bad"));
    // Told once.
    quit();
    // The same profile folder again: the damaged file was put aside in the first run, so this one
    // has nothing to report.
    launch();
    platform::app::clearMessageBoxes();
    app->applicationDidFinishLaunching();
    EXPECT_TRUE(platform::app::messageBoxes().empty());
}

// Without its title screen the program once ran an empty window for good.
TEST_F(Startup, WithoutTheTitleSceneTheProgramSaysSoAndEnds) {
    // A different run folder, whose resources have no title scene that could be made.
    launch("", "/tests/fixtures/app/notitle/run/");
    platform::app::clearMessageBoxes();
    app->applicationDidFinishLaunching();
    EXPECT_TRUE(logged("the title scene could not be made"));
    ASSERT_EQ(platform::app::messageBoxes().size(), 1u);
    EXPECT_NE(platform::app::messageBoxes().front().find("cannot start"), std::string::npos);
    // No scene was put in place of the missing one, so there is nothing to show and the end has to
    // be asked for.
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_TRUE(Director::getInstance()->isPurgePending());   // the run ends at the next loop
}

TEST_F(Startup, TheProgramStartsOnTheTitleSceneWithItsConfiguration) {
    launch();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    // The director makes the scene handed to it the running one at the next frame, so a frame has
    // to pass before it is asked for.
    harness->step();
    Director* director = Director::getInstance();
    auto* scene = dynamic_cast<SmartScene*>(director->getRunningScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "TitleScene");
    auto* title = dynamic_cast<TitleLayer*>(scene->getMainLayer());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getContentSize().width, director->getVisibleSize().width);
    EXPECT_EQ(title->getContentSize().height, director->getVisibleSize().height);
    EXPECT_NE(MouseCursor::shared().getSprite(), nullptr);
    // The system's cursor is hidden because the sprite checked above takes its place; otherwise
    // two would be seen.
    EXPECT_FALSE(director->getOpenGLView()->isCursorVisible());

    // The configuration came through the "pc" folder, so after the full list was set.
    EXPECT_EQ(SmartScene::getShadowOpacity(), 150);
    EXPECT_EQ(xmlLoader::macroses()["sound_button"], "audio/sound/button.mp3");
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), 1.0f / 60);
    EXPECT_FALSE(director->isDisplayStats());

    // The harness's view is kept; its 1366 x 768 frame becomes the clamped design size.
    GLView* view = director->getOpenGLView();
    EXPECT_EQ(view->getViewName(), "test");
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 1136);
    // The height follows the frame's aspect: 1136 * 768 / 1366 is about 638.7.
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 1136 * 768 / 1366.0f);
    // The window's frame takes the design size as well, so its width goes from 1366 to 1136.
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 1136);

    using Networks = std::vector<AdsNetwork>;
    AdsPlugin& ads = AdsPlugin::shared();
    // The lists are compared in order, and kAdsNone is kept as an entry instead of making the list
    // shorter.
    EXPECT_EQ(*ads.getNetworks(kAdsStatistic), (Networks{kAdsFlurry, kAdsFacebook}));
    EXPECT_EQ(*ads.getNetworks(kAdsOfferWall), (Networks{kAdsSupersonic, kAdsNone}));
    EXPECT_EQ(*ads.getNetworks(kAdsBanner), (Networks{kAdsNone, kAdsNone}));
    EXPECT_EQ(*ads.getNetworks(kAdsInterstitial), (Networks{kAdsChartboost, kAdsAdmob}));
    EXPECT_EQ(*ads.getNetworks(kAdsRewardVideo), (Networks{kAdsFyber}));
    // "useLeaderboards" is off by default: no sign-in was started.
    EXPECT_EQ(runningDetachedThreads(), 0);
}

TEST_F(Startup, TheCommandLineFolderIsSearchedBeforeTheRoot) {
    launch("mod");
    app->applicationDidFinishLaunching();
    // The folder's entries stand before those of the plain root in the search list, so its sound
    // file is found first.
    EXPECT_EQ(xmlLoader::macroses()["sound_button"], "audio/sound/mod_button.mp3");
}

// The first word names a folder under a resource root, or it is said once and left out: flags
// and names of nothing must not become search paths.
TEST_F(Startup, AFirstWordThatNamesNoResourceFolderIsSaidOnceAndIgnored) {
    // None of these words has a slash or a colon, nor are they "." or "..", so the rule for plain
    // names does not stop them. What leaves them out is that no resource root holds such a folder.
    for (const char* word : {"--help", "--version", "nosuchfolder"}) {
        SCOPED_TRACE(word);
        // Puts the word where readCommandLine would have put it.
        launch(word);
        platform::Log::clear();
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        for (const auto& path : FileUtils::getInstance()->getSearchPaths())
            EXPECT_EQ(path.find(word), std::string::npos) << path;
        int said = 0;
        for (const auto& line : platform::Log::captured())
            if (line.find(std::string("[") + word + "] names no folder") != std::string::npos) ++said;
        EXPECT_EQ(said, 1);
        EXPECT_EQ(xmlLoader::macroses()["sound_button"], "audio/sound/button.mp3");
        // Each word needs a start of its own, so this run is ended before the next launch replaces
        // the harness.
        quit();
    }
}

// A copy started on a save folder another copy holds says so and ends, before it reads or writes
// anything there; once the other has ended the folder is free again.
TEST_F(Startup, ASecondCopyOnTheSameSaveFolderEndsWithoutTouchingTheSave) {
    // This is not XML. A copy that read it would find the save damaged and put it aside, so
    // finding the same text at the end shows that the file was left alone.
    const std::string saved = "<the first copy's save>";
    profile.write(UserData::kFileName, saved);
    // The other copy is played by a lock in this same process. The lock must therefore refuse a
    // second holder within one process too, which file locks owned by the process as a whole would
    // not do.
    auto first = std::make_unique<InstanceLock>(profile.path());
    ASSERT_TRUE(first->held());
    launch();
    platform::Log::clear();
    // A limit on the frames: should the start not be refused, the loop still comes to an end and
    // the checks below report it.
    setenv("PLATFORM_MAX_FRAMES", "3", 1);
    int result = app->run();
    unsetenv("PLATFORM_MAX_FRAMES");
    EXPECT_NE(result, 0);
    EXPECT_TRUE(logged("the game is already running"));
    EXPECT_FALSE(UserData::isLoaded());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
    quit();
    // Read after quitting, so a write made during the shutdown would be noticed as well.
    EXPECT_EQ(profile.read(UserData::kFileName), saved);

    first.reset();
    launch();
    EXPECT_TRUE(app->applicationDidFinishLaunching());
    // This run holds the folder now.
    EXPECT_TRUE(InstanceLock(profile.path()).refused());
    quit();
    // The temporary lock takes the free folder and gives it back at the end of the statement.
    EXPECT_FALSE(InstanceLock(profile.path()).refused());
}

// Started from a folder with no Resources beside it: the places looked at are named and the run
// fails instead of opening an empty window.
TEST_F(Startup, WithoutResourceRootsTheStartSaysWhereItLookedAndFails) {
    launch();
    // Only the run folder and its parents are made, so neither of the two places beside it exists.
    std::string elsewhere = profile.path() + "elsewhere/run/";
    std::filesystem::create_directories(elsewhere);
    // Replaces the folder that launch() set. This works because no start-up step has looked for
    // resources yet.
    FileUtils::getInstance()->setDefaultResourceRootPath(elsewhere);
    platform::Log::clear();
    EXPECT_NE(app->run(), 0);
    // The message shows the paths with the ".." worked out: "run/../Resources" is written as
    // "Resources", which a player can look up directly.
    EXPECT_TRUE(logged("no resources found: looked for " + profile.path() + "elsewhere/Resources/steam and " +
                       profile.path() + "elsewhere/Resources"));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), nullptr);
}

// A run that asked for a window and could not open one ends and says how to run without one.
TEST_F(Startup, WithoutADisplayTheGameSaysItNeedsOneAndFails) {
    // Records whether each variable was set as well as its value, so one that was empty is put
    // back as empty and one that was absent stays absent.
    struct Saved {
        const char* name;
        std::string value;
        bool set;
    } saved[] = {{"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}, {"SDL_VIDEODRIVER", "", false}};
    for (auto& v : saved) {
        // The value is copied into a string before unsetenv, because the pointer from getenv need
        // not stay valid after it.
        if (const char* value = std::getenv(v.name)) v = {v.name, value, true};
        unsetenv(v.name);
    }
    launch();
    // The harness comes with a view, and the start-up keeps a view that is already there. Without
    // this line no window would be opened and no display needed.
    Director::getInstance()->setOpenGLView(nullptr);
    // Asks for a real window, so the start cannot quietly fall back on running without one.
    platform::state::forceBackend(platform::Backend::Sdl);
    platform::Log::clear();
    bool started = app->applicationDidFinishLaunching();
    for (const auto& v : saved)
        if (v.set) setenv(v.name, v.value.c_str(), 1);
    EXPECT_FALSE(started);
    EXPECT_TRUE(logged("needs a display"));
    EXPECT_TRUE(logged("PLATFORM_BACKEND=headless"));
    EXPECT_FALSE(logged("first scene"));
}

TEST_F(Startup, WithLeaderboardsOnThePlayServicesSignIn) {
    launch("board");   // its configuration, under the first root, switches them on
    app->applicationDidFinishLaunching();
    // The sign-in ends on a detached thread, and its result reaches the game through the main
    // loop. So the thread is waited for first and frames are run after it.
    apptest::waitForServiceThreads();
    harness->step();
    harness->step();
    EXPECT_TRUE(PlayServices::isConnected());
    EXPECT_FALSE(PlayServices::getPlayerName().empty());
}

TEST_F(Startup, WithoutAViewTheWindowIsMadeFromTheSavedSetting) {
    // The case without a saved setting shows that full screen is the default. It has to come
    // first: the cases share one profile folder, and a "no" saved by another case could still be
    // there.
    struct Case {
        const char* saved;   // "fullscreen" in the profile; null: absent
        int desktopW, desktopH;
        bool fullscreen;
        Size frame;   // after the design resolution set it
    } cases[] = {
        {nullptr, 1920, 1080, true, {1136, 639}},   // 1136 / (16/9), unrounded
        {"no", 1280, 800, false, {1024, 576}},
        {"no", 1280, 720, false, {1024, 576}},      // 800 x 450 widened to 1024
    };
    for (const auto& c : cases) {
        launch();
        platform::windows::setDesktopSize(c.desktopW, c.desktopH);
        // launch() has just set these to 1920 x 1080, so the size of the case goes in after it.
        desktopWidth = c.desktopW;
        desktopHeight = c.desktopH;
        // Set before the start-up, because the window step reads the setting when it makes the
        // view.
        if (c.saved) UserData::shared().setValue("fullscreen", c.saved);
        // The window step makes a view only when there is none, so the harness's own is taken
        // away.
        Director::getInstance()->setOpenGLView(nullptr);
        app->applicationDidFinishLaunching();
        GLView* view = Director::getInstance()->getOpenGLView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(fullscreenMode, c.fullscreen);
        EXPECT_EQ(view->getViewName(), "Start-up test");
        EXPECT_NEAR(view->getFrameSize().width, c.frame.width, 0.01) << c.desktopW;
        EXPECT_NEAR(view->getFrameSize().height, c.frame.height, 0.01) << c.desktopW;
        EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
        quit();
    }
}

TEST_F(Startup, ASettingChangedIsSavedAtOnceAndKeptAfterQuitting) {
    launch();
    app->applicationDidFinishLaunching();
    AudioEngine& audio = AudioEngine::shared();
    // The profile is still empty, so these three are the defaults: sound on, at full volume, with
    // the music at 0.3.
    EXPECT_TRUE(audio.isSoundEnabled());
    EXPECT_FLOAT_EQ(audio.getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.3f);
    audio.setSoundVolume(0.5f);
    audio.setMusicEnabled(false);
    // Read while the game is still running. Quitting writes nothing, so a change that had not
    // reached the file by now would be lost.
    std::string file = profile.read(UserData::kFileName);
    EXPECT_NE(file.find("0.50"), std::string::npos) << file;
    quit();

    launch();
    app->applicationDidFinishLaunching();
    EXPECT_FLOAT_EQ(AudioEngine::shared().getSoundVolume(), 0.5f);
    EXPECT_FALSE(AudioEngine::shared().isMusicEnabled());
    // The profile holds text: volumes with two decimals, switches as "yes" or "no".
    EXPECT_EQ(UserData::shared().getValue("sound_volume"), "0.50");
    EXPECT_EQ(UserData::shared().getValue("music_enabled"), "no");
}

TEST_F(Startup, FocusLostPausesAndFocusBackResumesAndCreditsTheTimeAway) {
    launch();
    app->applicationDidFinishLaunching();
    harness->step();
    listenToFocusEvents();
    // A known start: two units of fuel and 100 seconds to go until the next.
    ScoreCounter::shared().setScore(kScoreFuel, 2, true);
    ScoreCounter::shared().setScore(kScoreFuelTimer, 100, true);
    // Drops the calls made during the start-up, so only those caused by the focus changes are
    // compared.
    platform::audio::clearCalls();

    // Sent as a platform event and not by calling the delegate, so the path from the window to the
    // delegate is covered too.
    platform::input::focus(false);
    Director* director = Director::getInstance();
    EXPECT_EQ(events, (std::vector<std::string>{"lostFocus"}));
    EXPECT_TRUE(director->isAnimationStopped());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pauseAll"}));
    // Losing the focus writes the moment of leaving to the profile, with the hour and the day of
    // the year as its last two parts. The time away is counted from there on the return.
    EXPECT_EQ(UserData::shared().getValue("score_timer"), "0-0-12-161");   // noon, June 10th

    // The first 100 seconds finish the unit under way and the other 300 make exactly one more, so
    // 2 becomes 4 with no time left over to shorten the new countdown.
    harness->clock().setWallSeconds(GameRun::kNoon + 400);
    platform::input::focus(true);
    EXPECT_EQ(events, (std::vector<std::string>{"lostFocus", "game_on_show"}));
    EXPECT_FALSE(director->isAnimationStopped());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"pauseAll", "resumeAll"}));
    // 400 s away on a 300 s delay with 100 s left: two units, a fresh countdown.
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuel), 4);
    EXPECT_EQ(ScoreCounter::shared().getScore(kScoreFuelTimer), 300);
}

TEST_F(Startup, BackWhileAnotherWindowIsInFrontStaysPaused) {
    launch();
    app->applicationDidFinishLaunching();
    harness->step();
    listenToFocusEvents();
    platform::audio::clearCalls();
    // Changes what the platform reports without sending a focus event, so nothing has been paused
    // before the next call.
    platform::state::setFocus(false);   // the game's window is not the foreground window
    app->applicationWillEnterForeground();
    // The return to the foreground is handled in full before the missing focus is noticed, and
    // then the pause follows. Both events and both audio calls therefore appear, and the order
    // matters: the pause has to be last for the game to stay still.
    EXPECT_EQ(events, (std::vector<std::string>{"game_on_show", "lostFocus"}));
    EXPECT_TRUE(Director::getInstance()->isAnimationStopped());
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"resumeAll", "pauseAll"}));
}

TEST_F(Startup, TheRunEndsCleanlyAndQuittingWritesNothing) {
    launch();
    // Sets everything to zero first, so the values found after the run can only have been put
    // there by the run.
    GLContextAttrs none{0, 0, 0, 0, 0, 0};
    GLView::setGLContextAttrs(none);
    // What the save file holds at the end of each frame.
    std::string lastFrameFile = "<no frame>";
    // An interval of 0 calls the probe once a frame. It captures by reference, which works because
    // the local string and the fixture both outlive the run.
    Director::getInstance()->getScheduler()->schedule(
        [&](float) { lastFrameFile = profile.exists(UserData::kFileName) ? profile.read(UserData::kFileName) : ""; },
        this, 0, false, "probe");
    // Ends the loop after five frames, as nothing else in this test would close the game.
    setenv("PLATFORM_MAX_FRAMES", "5", 1);
    int result = app->run();
    unsetenv("PLATFORM_MAX_FRAMES");

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Director::getInstance()->isPurged());
    EXPECT_TRUE(logged("first scene TitleScene"));
    GLContextAttrs attrs = GLView::getGLContextAttrs();
    EXPECT_EQ((std::vector<int>{attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits}),
              (std::vector<int>{8, 8, 8, 8, 24, 8}));
    // Shows that the probe ran at all, so the comparison at the end rests on a real frame.
    EXPECT_NE(lastFrameFile, "<no frame>");
    // Destroys the delegate while the harness stays, so a save made by its destructor would show
    // up in the file read below.
    app.reset();
    EXPECT_EQ(Application::getInstance(), nullptr);
    std::string afterQuit = profile.exists(UserData::kFileName) ? profile.read(UserData::kFileName) : "";
    EXPECT_EQ(afterQuit, lastFrameFile);
}

TEST_F(Startup, TheDeveloperIdIsTheConfiguredOne) {
    launch();
    app->applicationDidFinishLaunching();
    // The start-up's own step left the debug mode off in this build, so the test calls
    // addDeveloperId() itself to see which id it takes.
    EXPECT_FALSE(DebugIDs::shared().isDebug());   // not a developer build
    addDeveloperId();
    EXPECT_EQ(DebugIDs::shared().getCurrentId(), "dev-from-pc");   // read through the full list
    EXPECT_TRUE(DebugIDs::shared().isDebug());
}

TEST_F(Startup, TheCrashHookWritesAFixedLineAndNothingToTheLog) {
    launch();
    platform::Log::clear();
    // The codes are the number of a real signal, zero, and the largest unsigned value, which must
    // be printed as 4294967295 and not as -1.
    struct Case {
        unsigned int code;
        const char* line;
    } cases[] = {
        {11, "towerdefence: fatal exception 11, writing a minidump (Minidump comment: SteamworksExample.exe)\n"},
        {0, "towerdefence: fatal exception 0, writing a minidump (Minidump comment: SteamworksExample.exe)\n"},
        {4294967295u, "towerdefence: fatal exception 4294967295, writing a minidump (Minidump comment: SteamworksExample.exe)\n"},
    };
    for (const Case& c : cases) {
        // Redirects descriptor 2 itself, so text written there directly, without stdio, is caught
        // too.
        testing::internal::CaptureStderr();
        // Called directly and without exception details, so the line has to be made from the code
        // alone, and the handler has to return for the loop to go on.
        onStructuredException(c.code, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    EXPECT_FALSE(logged("fatal exception"));   // the logger locks and allocates
}

namespace {

// A stream whose every write faults, so the fault happens while the log holds its lock.
ssize_t faultingWrite(void*, const char*, size_t) {
    // Raised inside the stream's write callback, at a point where the caller still holds its
    // locks. The line below is reached only if the signal handler returns, and then tells stdio
    // that the write failed.
    std::raise(SIGSEGV);
    return -1;
}

} // namespace

TEST(CrashHook, AFaultIsReportedAndTheProcessEndsAsItWould) {
    // In this style the child process runs the test program afresh instead of going on from a
    // plain fork, which matters because earlier tests may have started threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only if the line appears on stderr and the process also ends by a signal or a
    // non-zero code. A hook that printed and then let the program carry on would fail. The
    // parentheses are escaped because the text is a regular expression.
    EXPECT_DEATH(
        {
            installCrashHook();
            std::raise(SIGSEGV);
        },
        "fatal exception 11, writing a minidump \\(Minidump comment: SteamworksExample.exe\\)");
}

// The hook once logged through the log's lock from inside the fault and hung for good.
TEST(CrashHook, AFaultWhileTheLogIsLockedStillEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The stream is unbuffered, so the log's write reaches the faulting callback at once and not
    // at a later flush. Leaving with code 3 prints no line, so a wrong minidump comment fails on
    // the pattern even though the process ended.
    EXPECT_DEATH(
        {
            alarm(5);   // a hang ends by SIGALRM, without the line
            installCrashHook();
            if (steam_standin::miniDumpComment() != "Minidump comment: SteamworksExample.exe\n") std::_Exit(3);
            cookie_io_functions_t io{};
            io.write = faultingWrite;
            FILE* faulting = fopencookie(nullptr, "w", io);
            setvbuf(faulting, nullptr, _IONBF, 0);
            stderr = faulting;   // the hook writes to descriptor 2 itself, not through stdio
            platform::Log::setEcho(true);
            platform::Log::write("this line faults");
        },
        "fatal exception 11, writing a minidump");
}

TEST(GameTypes, RegisteredNamesBuildTheirClasses) {
    platform::test::Harness h;
    registerGameTypes();
    IntrusivePtr<Node> a = Factory::shared().build<Node>("nodeparameters");
    IntrusivePtr<Node> b = Factory::shared().build<Node>("nodeparameters");
    ASSERT_NE(dynamic_cast<NodeParameters*>(a.get()), nullptr);
    // Each request makes a new object; the factory does not hand out a shared one.
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->getReferenceCount(), 1u);   // the handle is its only owner
    // As a base it does not have: nothing.
    EXPECT_FALSE(Factory::shared().build<EventBase>("nodeparameters"));
}

TEST(GameTypes, TheBattleAndCardClassesComeByTheirNames) {
    platform::test::Harness h;
    registerGameTypes();
    Factory& factory = Factory::shared();
    struct Row {
        const char* name;
        std::function<bool(Ref*)> isClass;
    };
    // The rows are split by base class because build() is asked for that base: a row passes only
    // if the name is registered, the object can be handed out as a Node, and it is of the expected
    // class.
    const Row nodes[] = {
        {"unit", [](Ref* r) { return dynamic_cast<Unit*>(r) != nullptr; }},
        {"indicator_node", [](Ref* r) { return dynamic_cast<IndicatorNode*>(r) != nullptr; }},
        {"progressindicator_node", [](Ref* r) { return dynamic_cast<ProgressIndicatorNode*>(r) != nullptr; }},
        {"uicard", [](Ref* r) { return dynamic_cast<UICard*>(r) != nullptr; }},
    };
    for (const Row& row : nodes) {
        IntrusivePtr<Node> node = factory.build<Node>(row.name);
        EXPECT_TRUE(node && row.isClass(node.get())) << row.name;
    }
    // The same check for classes asked for as Reward.
    const Row rewards[] = {
        {"rewardscore", [](Ref* r) { return dynamic_cast<RewardScore*>(r) != nullptr; }},
        {"rewardcard", [](Ref* r) { return dynamic_cast<RewardCard*>(r) != nullptr; }},
    };
    for (const Row& row : rewards) {
        IntrusivePtr<Reward> reward = factory.build<Reward>(row.name);
        EXPECT_TRUE(reward && row.isClass(reward.get())) << row.name;
    }
}

TEST(GameTypes, TheTitleSceneFilesCustomClassIsATitleLayer) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/app/studio"};
    platform::test::Harness h(options);
    // Has to come before any scene file is loaded: the loader finds a custom class by asking the
    // object factory for its name with "Reader" added.
    registerCsbReaders();
    Ref* reader = ObjectFactory::getInstance()->createObject("TitleLayerReader");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ObjectFactory::getInstance()->createObject("TitleLayerReader"), reader);   // one reader

    // Both nodes are held while they are compared. If the first were already freed, the second
    // could be given its address and look like the same node.
    IntrusivePtr<Node> first = CSLoader::createNode("titlelayer/TitleLayer.csb");
    IntrusivePtr<Node> second = CSLoader::createNode("titlelayer/TitleLayer.csb");
    auto* layer = dynamic_cast<TitleLayer*>(first.get());
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(dynamic_cast<TitleLayer*>(second.get()), nullptr);
    EXPECT_NE(first.get(), second.get());
    // The scene's own properties are applied to the made node.
    EXPECT_EQ(layer->getName(), "title");
    EXPECT_EQ(layer->getTag(), 7);
    EXPECT_EQ(layer->getCustomProperty(), "from the scene");
}

// Card marks of earlier runs are read before anything can add one (an addition saves the whole
// set); shops opened where no currency bar is shown bring one.
TEST_F(Startup, CardMarksOfEarlierRunsAreReadAndShopsBringTheCurrencyBar) {
    // A save as an earlier run leaves it: each list of marks is one text in which a comma follows
    // the name, so "tower_a," holds a single card.
    profile.write("xmlfile_pugi.xml", "<?xml version=\"1.0\"?>\n<root>\n\t<unlock_special_offer value=\"yes\" />\n"
                                      "\t<new_cards value=\"tower_a,\" />\n\t<new_hangar_cards value=\"part_b,\" />\n</root>\n");
    // A static hook that the start-up fills. Emptied here, it shows below that this run set it;
    // emptied again at the end, it does not reach other tests.
    ShopLayer2::makeCurrencyBar = nullptr;
    launch();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    EXPECT_TRUE(NewCardsCollection::shared().contains("tower_a"));
    // The marks for hangar cards are kept in a set of their own, so they are checked apart from
    // the tower cards.
    EXPECT_EQ(NewCardsCollection::shared().newHangarCards.count("part_b"), 1u);
    EXPECT_TRUE(ShopLayer2::makeCurrencyBar);
    ShopLayer2::makeCurrencyBar = nullptr;
}

} // namespace
