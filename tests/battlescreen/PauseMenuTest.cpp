// The pause menu: the macros its description sees, the music and sound switches and sliders,
// the inline options panel with its cancel, the restart question when the fullscreen choice
// changed, restart and leave asked first, and the windows it opens.
#include "PanelsTestUtil.h"

#include "2d/Label.h"
#include "battlescreen/DialogRestartGame.h"
#include "battlescreen/GamePauseLayer.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/znSlider.h"
#include "frontend/SettingControls.h"
#include "frontend/SettingOptions.h"
#include "profile/UserData.h"

namespace panelstest {
namespace {

// Looked up through the resource roots that start() sets up, where the panels' fixture folder is
// listed ahead of the bundled resources.
const char* const kPauseFile = "ini/gamescene/pause.xml";

// Each test calls start() with the profile it needs, then openPause(), and works the menu by node
// path through press() and slide(). Results are read from the menu's nodes, the audio engine,
// UserData, the recorded commands and the profile file.
class PauseMenu : public PanelsTest {
protected:
    // The menu is released first: the base tear-down drops the battle and the harness, and this
    // member would otherwise outlive both.
    void TearDown() override {
        pause.reset();
        PanelsTest::TearDown();
    }
    // Needs start() to have run, since bareBattle() steps the harness. Levels count from 0.
    // Returns null when the menu can't be made, so callers assert on the result before using
    // pause.
    GamePauseLayer* openPause(int level = 0, int mode = 1) {
        bareBattle(level, mode);
        pause = make<GamePauseLayer>(battle.get(), kPauseFile);
        if (!pause) return nullptr;
        battle->pushLayer(pause, mode != 4, true);
        frame();
        return pause.get();
    }
    // Reads the node's own visible flag, not its parents', so it answers even while the options
    // panel is closed. The node must exist.
    bool shown(const char* name) const { return getNodeByPath(pause, std::string("options/") + name)->isVisible(); }
    znSlider* slider(const char* name) const { return getNodeByPath<znSlider>(pause, std::string("options/") + name); }
    // Moves the slider, then calls the callback registered under the same name by hand, with the
    // slider as sender. The percent is out of 100: 35 ends as a volume of 0.35.
    void slide(const char* name, int percent) {
        slider(name)->setPercent(percent);
        pause->getCallbackByDescription(name)(slider(name));
    }
    // The raw text of the file start() wrote the profile to, so a test sees what reached the disk
    // and not only UserData's values in memory.
    std::string saved() const { return folder.read("xmlfile_pugi.xml"); }

    IntrusivePtr<GamePauseLayer> pause;
};

TEST_F(PauseMenu, TheDescriptionSeesLevelPriceAndModeAsMacros) {
    start();
    // The title joins the macros with bars: level 0 is shown as 1, then the price, the currency,
    // and no and yes for multiplayer and not_multiplayer.
    ASSERT_NE(openPause(0, 1), nullptr);
    // The first bundled level costs one fuel.
    EXPECT_EQ(getNodeByPath<Label>(pause, "title")->getString(), "1|1|fuel|no|yes");

    start();
    ASSERT_NE(openPause(0, 4), nullptr);
    EXPECT_EQ(macro("multiplayer"), "yes");
    EXPECT_EQ(macro("not_multiplayer"), "no");
    EXPECT_EQ(macro("levelindex"), "1");
}

TEST_F(PauseMenu, APriceInNoKnownCurrencyLeavesThePriceMacrosAsTheyWere) {
    start();
    // Without fuel no level has a price.
    Config::shared().set("useFuel", "no");
    // Set before the menu loads its description, so the title shows whether they were overwritten.
    // Level 2 still becomes 3, while 7 and tickets stay.
    xmlLoader::setMacro("cost_level", "7");
    xmlLoader::setMacro("cost_currency", "tickets");
    ASSERT_NE(openPause(2, 1), nullptr);
    EXPECT_EQ(getNodeByPath<Label>(pause, "title")->getString(), "3|7|tickets|no|yes");
}

TEST_F(PauseMenu, WithoutABattleSceneThereIsNoMenu) {
    start();
    EXPECT_FALSE(make<GamePauseLayer>(nullptr, kPauseFile));
}

TEST_F(PauseMenu, SwitchesShowTheStateAndSlidersStoreTheVolumes) {
    start({{"sound_enabled", "yes"}, {"music_enabled", "yes"}, {"sound_volume", "0.6"}, {"music_volume", "0.2"}});
    ASSERT_NE(openPause(), nullptr);
    EXPECT_TRUE(shown("music_on"));
    EXPECT_FALSE(shown("music_off"));
    EXPECT_EQ(slider("sound_volume")->getPercent(), 60);
    EXPECT_EQ(slider("music_volume")->getPercent(), 20);

    // The visible item shows the present state and pressing it flips that state, so pressing
    // music_on turns the music off and brings up music_off.
    press(pause, "options/music_on");
    EXPECT_FALSE(shown("music_on"));
    EXPECT_TRUE(shown("music_off"));
    EXPECT_FALSE(UserData::shared().getBool("music_enabled", true));
    press(pause, "options/sound_on");
    EXPECT_FALSE(shown("sound_on"));
    EXPECT_TRUE(shown("sound_off"));
    EXPECT_FALSE(AudioEngine::shared().isSoundEnabled());
    press(pause, "options/sound_off");
    EXPECT_TRUE(AudioEngine::shared().isSoundEnabled());

    slide("sound_volume", 35);
    slide("music_volume", 90);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getSoundVolume(), 0.35f);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.9f);
    // A slider's steps are written at most once a second (and when it is let go).
    harness->run(1.1f);
    // The searched text stops after 0.9 without a closing quote, so further digits in the stored
    // number don't matter.
    EXPECT_NE(saved().find("<music_volume value=\"0.9"), std::string::npos);
}

TEST_F(PauseMenu, CancellingTheOptionsRestoresVolumesAndFullscreenButNotTheSwitches) {
    start({{"music_volume", "0.3"}, {"sound_volume", "1"}, {"fullscreen", "yes"}});
    ASSERT_NE(openPause(), nullptr);
    press(pause, "menu/open_options");
    EXPECT_TRUE(pause->isOptionsOpen());
    EXPECT_EQ(count("open_options"), 1);
    slide("music_volume", 80);
    slide("sound_volume", 10);
    press(pause, "options/music_on");
    UserData::shared().setBool("fullscreen", false);

    // Cancelling goes back to the values from before the panel was opened: music from 80 to 30
    // percent, sound from 10 to 100. The music switch pressed in between stays off.
    press(pause, "menu/cancel_options");
    EXPECT_FALSE(pause->isOptionsOpen());
    EXPECT_EQ(count("close_options"), 1);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getSoundVolume(), 1.0f);
    EXPECT_EQ(slider("music_volume")->getPercent(), 30);
    EXPECT_FALSE(AudioEngine::shared().isMusicEnabled());
    EXPECT_TRUE(UserData::shared().getBool("fullscreen", false));
    EXPECT_NE(saved().find("<music_volume value=\"0.3"), std::string::npos);
    EXPECT_NE(saved().find("<fullscreen value=\"yes\""), std::string::npos);
}

TEST_F(PauseMenu, SavingTheOptionsAsksToRestartOnlyWhenFullscreenChanged) {
    start({{"fullscreen", "yes"}});
    ASSERT_NE(openPause(), nullptr);
    press(pause, "menu/open_options");
    // A volume change alone must not raise the question, and saving keeps it at 0.7.
    slide("music_volume", 70);
    press(pause, "menu/save_options");
    EXPECT_EQ(top<DialogRestartGame>(), nullptr);
    EXPECT_FALSE(pause->isOptionsOpen());
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.7f);

    press(pause, "menu/open_options");
    UserData::shared().setBool("fullscreen", false);
    press(pause, "menu/save_options");
    DialogRestartGame* dialog = top<DialogRestartGame>();
    ASSERT_NE(dialog, nullptr);
    // Saving closes the panel too, so the two saves leave two records, the second one even though
    // the dialog came up.
    EXPECT_EQ(count("close_options"), 2);
    // Without a callback "no" only closes.
    press(dialog, "menu/no");
    frame();
    EXPECT_EQ(top<DialogRestartGame>(), nullptr);
    EXPECT_FALSE(Director::getInstance()->isPurgePending());
}

TEST_F(PauseMenu, TheFullscreenItemShowsTheSavedChoice) {
    for (const char* value : {"yes", "no"}) {
        start({{"fullscreen", value}});
        ASSERT_NE(openPause(), nullptr);
        auto* item = getNodeByPath<znMenuItem>(pause, "options/fullscreen");
        EXPECT_EQ(item->getImageNormal(), std::string(value) == "yes" ? "images/panels/on.png" : "images/panels/off.png");
    }
}

TEST_F(PauseMenu, RestartIsAskedFirstAndNeedsThePrice) {
    // Level 0 costs one fuel, and the profile starts with scores_3 at 0 so that the yes further
    // down can't pay.
    start({{"scores_3", "0"}});
    ASSERT_NE(openPause(0, 1), nullptr);
    press(pause, "menu/restart");
    auto* dialog = top<DialogLayer>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(getNodeByPath<Label>(dialog, "text")->getString(), "restart");
    press(dialog, "menu/no");
    frames(2);
    EXPECT_EQ(top<GamePauseLayer>(), pause.get());

    // Without the fuel to pay the level again the battle stays as it is, and so does the menu.
    press(pause, "menu/restart");
    press(top<DialogLayer>(), "menu/yes");
    frames(2);
    EXPECT_EQ(top<GamePauseLayer>(), pause.get());
    // Still a child of the battle, so the refused restart didn't detach the menu.
    EXPECT_EQ(pause->getParent(), battle.get());
}

TEST_F(PauseMenu, LeavingIsAskedFirstAndPopsTheBattle) {
    start();
    // Taken before openPause() pushes the battle on top, to recognise the scene that must run
    // again after leaving.
    Scene* below = running();
    ASSERT_NE(openPause(), nullptr);
    press(pause, "menu/quit");
    ASSERT_NE(top<DialogLayer>(), nullptr);
    press(top<DialogLayer>(), "menu/no");
    frames(2);
    EXPECT_EQ(running(), battle.get());
    press(pause, "menu/quit");
    press(top<DialogLayer>(), "menu/yes");
    frames(2);
    EXPECT_EQ(running(), below);
}

TEST_F(PauseMenu, OpensTheOptionsAndControlsWindowsAndQuitsTheGame) {
    start();
    ASSERT_NE(openPause(), nullptr);
    press(pause, "menu/options");
    EXPECT_NE(top<SettingOptions>(), nullptr);
    top<SettingOptions>()->removeFromParent();
    frame();
    press(pause, "menu/controls");
    EXPECT_NE(top<SettingControls>(), nullptr);
    // Unlike menu/controls, which opens a window of its own, this item switches a state of the
    // pause menu itself.
    press(pause, "menu/open_controls");
    EXPECT_TRUE(pause->isControlsOpen());
    press(pause, "menu/close_controls");
    EXPECT_FALSE(pause->isControlsOpen());
    EXPECT_EQ(count("open_controls") + count("close_controls"), 2);
    // Checked just before the press, so the pending purge afterwards can only come from quit_game.
    EXPECT_FALSE(Director::getInstance()->isPurgePending());
    press(pause, "menu/quit_game");
    EXPECT_TRUE(Director::getInstance()->isPurgePending());
}

TEST_F(PauseMenu, TheDialogPropertyHoldsOnlyWithTheConfigurationSwitch) {
    start();
    ASSERT_NE(openPause(), nullptr);
    EXPECT_FALSE(pause->isUseDialog());
    EXPECT_TRUE(pause->isDispatchBackButton());
    // Set before a second menu is made, and the property is then read from that new menu.
    Config::shared().set("useDialogs", "yes");
    pause.reset();
    ASSERT_NE(openPause(), nullptr);
    EXPECT_TRUE(pause->isUseDialog());
}

} // namespace
} // namespace panelstest
