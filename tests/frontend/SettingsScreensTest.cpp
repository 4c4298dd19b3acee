// The settings screens: the panel's on/off buttons and sliders, the options window keeping what
// it opened with until Save (with the restart question when the fullscreen choice changed), the
// controls window showing the bound keys, and the settings menu opening both.
#include "FrontendTestUtil.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "app/AppDelegate.h"
#include "base/GLView.h"
#include "base/Input.h"
#include "battlescreen/DialogRestartGame.h"
#include "framework/loader/NodePath.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/znSlider.h"
#include "frontend/SettingControls.h"
#include "frontend/SettingOptions.h"
#include "frontend/SettingTitleScreen.h"
#include "frontend/SettingsLayer.h"
#include "profile/UserData.h"

namespace fronttest {
namespace {

// Opens the settings screens on a smart scene and works them by activating menu items and calling
// slider callbacks, then compares the stored profile, the audio engine, the save file and the
// window state. open() has to come first in a test, since it starts the game with the given
// profile, binds the audio settings to it and makes the scene that layers are pushed on. press()
// and slide() act on a screen directly, and top() tells which layer the scene shows last. Volumes
// are fractions from 0 to 1 in the profile and percents on the sliders. One test sends real
// touches instead, because it checks when a drag is written to disk.
class Settings : public FrontTest {
protected:
    void TearDown() override {
        // The hooks are static and would outlast this test. The scene is released before the base
        // class tears down, because the fixture's own reference would otherwise keep it alive past
        // that point.
        AudioEngine::clearSettingsHooks();
        scene.reset();
        FrontTest::TearDown();
    }
    // The bundled screens over the settings fixture, the audio settings bound to the profile as
    // the start-up binds them, and a smart scene to push on.
    void open(std::map<std::string, std::string> profile = {}) {
        start(std::move(profile), "settings");
        // Comes after start(), since the hooks tie the audio settings to the profile that start()
        // sets up.
        installAudioSettingsHooks();
        scene = SmartScene::create(IntrusivePtr<Layer>(Layer::create()));
        Director::getInstance()->pushScene(scene.get());
        // A pushed scene becomes the running one with the next frame, and the tests count on it
        // running.
        frame();
    }
    // Gives the last layer of the last level, or null when there is no level, the level is empty
    // or the layer is of another type. A null result thus says that no T is on top, not that the
    // scene holds none.
    template <class T>
    T* top() const {
        const auto& levels = scene->getLevels();
        return levels.empty() || levels.back().empty() ? nullptr : dynamic_cast<T*>(levels.back().back().get());
    }
    // Activates the item without a touch, so neither its position nor a layer above it matters. A
    // failed ASSERT leaves just this helper; the test that called it goes on.
    static void press(Node* root, const std::string& path) {
        auto* item = getNodeByPath<MenuItem>(root, path);
        ASSERT_NE(item, nullptr) << path;
        item->activate();
    }
    // A slider moved by the player: the percent, then the layer's callback with the slider.
    static void slide(LayerExt* layer, const std::string& path, const std::string& callback, int percent) {
        auto* slider = getNodeByPath<znSlider>(layer, path);
        ASSERT_NE(slider, nullptr) << path;
        slider->setPercent(percent);
        // Called by hand, with the slider as sender, so that the layer reads the percent set just
        // before.
        layer->getCallbackByDescription(callback)(slider);
    }
    static bool windowFullScreen() { return Director::getInstance()->getOpenGLView()->isFullScreen(); }

    IntrusivePtr<SmartScene> scene;
};

TEST_F(Settings, PanelButtonsShowTheStateAndSwapWhenPressed) {
    open({{"sound_enabled", "no"}, {"music_enabled", "yes"}, {"sound_volume", "0.4"}, {"music_volume", "0.25"}});
    IntrusivePtr<SettingsLayer> panel = xmlLoader::loadNode<SettingsLayer>("ini/settings_panel.xml");
    ASSERT_TRUE(panel);
    auto shown = [&](const char* name) { return getNodeByPath(panel, std::string("menu/") + name)->isVisible(); };
    EXPECT_FALSE(shown("sound_on"));
    EXPECT_TRUE(shown("sound_off"));
    EXPECT_TRUE(shown("music_on"));
    EXPECT_FALSE(shown("music_off"));
    // The stored 0.4 becomes 40 percent, and slide() below goes the other way: 70 percent is
    // stored as 0.7.
    EXPECT_EQ(getNodeByPath<znSlider>(panel, "sound")->getPercent(), 40);
    EXPECT_EQ(getNodeByPath<znSlider>(panel, "music")->getPercent(), 25);

    // The off item turns sound on and the two swap; the stored setting follows at once.
    press(panel, "menu/sound_off");
    EXPECT_TRUE(shown("sound_on"));
    EXPECT_FALSE(shown("sound_off"));
    EXPECT_TRUE(UserData::shared().getBool("sound_enabled", false));
    press(panel, "menu/music_on");
    EXPECT_FALSE(shown("music_on"));
    EXPECT_TRUE(shown("music_off"));
    EXPECT_FALSE(AudioEngine::shared().isMusicEnabled());

    slide(panel, "music", "music_volume", 70);
    slide(panel, "sound", "sound_volume", 10);
    EXPECT_FLOAT_EQ(UserData::shared().getFloat("music_volume", 0), 0.7f);
    EXPECT_FLOAT_EQ(UserData::shared().getFloat("sound_volume", 0), 0.1f);
    EXPECT_TRUE(panel->isDispatchBackButton());
}

TEST_F(Settings, OptionsCloseRestoresTheVolumesTheWindowOpenedWith) {
    open({{"music_volume", "0.3"}, {"sound_volume", "0.5"}});
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    ASSERT_TRUE(options);
    scene->pushLayer(options, true);
    EXPECT_EQ(getNodeByPath<znSlider>(options, "musicVolume")->getPercent(), 30);
    slide(options, "musicVolume", "callbackMusicVolume", 80);
    slide(options, "soundVolume", "callbackSoundVolume", 20);
    // The new volume is heard while the window is still open, so closing has something to undo.
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.8f);

    press(options, "menu/close");
    // Gives up the test's reference, so that the window can be destroyed once the scene lets go of
    // it and the volumes are checked without it.
    options.reset();
    frame();
    EXPECT_EQ(top<SettingOptions>(), nullptr);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.3f);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getSoundVolume(), 0.5f);
}

TEST_F(Settings, OptionsSaveKeepsTheNewVolumes) {
    open({{"music_volume", "0.3"}});
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    scene->pushLayer(options, true);
    slide(options, "musicVolume", "callbackMusicVolume", 80);
    press(options, "menu/save");
    options.reset();
    frame();
    EXPECT_EQ(top<SettingOptions>(), nullptr);
    // The fullscreen choice was not touched, so saving must not bring up the restart question.
    EXPECT_EQ(top<DialogRestartGame>(), nullptr);
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.8f);
}

// A slider dragged by the player sends every step; the save file is written for the first step,
// then at most once a second, and for the last step when the slider is let go.
TEST_F(Settings, AVolumeDragWritesTheSaveAtMostOnceASecondAndWhenLetGo) {
    open({{"music_volume", "0.30"}});
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    ASSERT_TRUE(options);
    scene->pushLayer(options, true);
    frame();
    auto* slider = getNodeByPath<znSlider>(options, "musicVolume");
    ASSERT_NE(slider, nullptr);
    harness->run(1.1f);   // no save of the start-up within the last second
    const Size size = slider->getContentSize();
    // Turns a share of the slider's width into a screen point at half its height, so a touch at
    // 0.10 sets the volume to 0.10.
    auto at = [&](float fraction) { return slider->convertToWorldSpace(Vec2(size.width * fraction, size.height / 2)); };
    auto saved = [this] {
        std::string text = folder.read("xmlfile_pugi.xml");
        // The searched text is 21 characters long, so the value starts at key + 21; four
        // characters hold two decimals, as in 0.10.
        size_t key = text.find("<music_volume value=\"");
        return key == std::string::npos ? std::string("<none>") : text.substr(key + 21, 4);
    };

    platform::input::touchBegan(1, at(0.10f));
    EXPECT_EQ(saved(), "0.10");   // the first step at once
    // Steps 11 to 60 are fifty moves with no frame run between them: the engine follows to 0.60
    // while the file keeps 0.10.
    for (int step = 11; step <= 60; ++step) platform::input::touchMoved(1, at(step / 100.0f));
    EXPECT_FLOAT_EQ(AudioEngine::shared().getMusicVolume(), 0.60f);
    EXPECT_EQ(saved(), "0.10");   // fifty steps, no write
    harness->run(1.1f);
    EXPECT_EQ(saved(), "0.60");   // the second is over: the last value
    for (int step = 61; step <= 90; ++step) platform::input::touchMoved(1, at(step / 100.0f));
    // The first move after the pause is written at once, and the twenty-nine up to 0.90 are held
    // back.
    EXPECT_EQ(saved(), "0.61");
    // Ends the same touch, number 1, that began the drag; letting go writes without waiting for
    // the second to pass.
    platform::input::touchEnded(1, at(0.90f));
    EXPECT_EQ(saved(), "0.90");   // let go: written at once
}

TEST_F(Settings, FlippingFullscreenAndSavingAsksToRestartAndNoKeepsTheWindowOpen) {
    open({{"fullscreen", "yes"}});
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    scene->pushLayer(options, true);
    EXPECT_TRUE(getNodeByPath(options, "content/fullscreen_on")->isVisible());
    // The visible item is named after the present state, so pressing fullscreen_on switches
    // fullscreen off.
    press(options, "content/fullscreen_on");
    EXPECT_FALSE(getNodeByPath(options, "content/fullscreen_on")->isVisible());
    EXPECT_TRUE(getNodeByPath(options, "content/fullscreen_off")->isVisible());
    // Stored and written at once.
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find("<fullscreen value=\"no\""), std::string::npos);

    press(options, "menu/save");
    DialogRestartGame* dialog = top<DialogRestartGame>();
    ASSERT_NE(dialog, nullptr);
    // The window stays in the scene beneath the question, so that the answer no can lead back to
    // it.
    EXPECT_EQ(options->getParent(), scene.get());
    press(dialog, "menu/no");
    frame();
    EXPECT_EQ(top<DialogRestartGame>(), nullptr);
    EXPECT_EQ(top<SettingOptions>(), options.get());
    // The kept value is the one the window opened with. It is still yes although the profile
    // already says no, and closing relies on it to put the choice back.
    EXPECT_TRUE(options->getKeptFullscreen());

    // Close puts back what the window opened with.
    press(options, "menu/close");
    options.reset();
    frame();
    EXPECT_TRUE(UserData::shared().getBool("fullscreen", false));
    EXPECT_NE(folder.read("xmlfile_pugi.xml").find("<fullscreen value=\"yes\""), std::string::npos);
    EXPECT_FALSE(Director::getInstance()->isPurgePending());
}

TEST_F(Settings, FlippingFullscreenTwiceAndSavingClosesWithoutAQuestion) {
    open({{"fullscreen", "no"}});
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    scene->pushLayer(options, true);
    // Off to on and back to off ends at the opening value, so the question depends on comparing
    // values, not on whether an item was pressed.
    press(options, "content/fullscreen_off");
    press(options, "content/fullscreen_on");
    press(options, "menu/save");
    options.reset();
    frame();
    EXPECT_EQ(top<DialogRestartGame>(), nullptr);
    EXPECT_EQ(top<SettingOptions>(), nullptr);
    // The default is true, so a missing entry would fail the check instead of passing as no.
    EXPECT_FALSE(UserData::shared().getBool("fullscreen", true));
}

TEST_F(Settings, AnsweringYesCommitsTheChoiceSwitchesTheWindowAndQuits) {
    open({{"fullscreen", "no"}});
    ASSERT_FALSE(windowFullScreen());
    IntrusivePtr<SettingOptions> options = SettingOptions::create();
    scene->pushLayer(options, true);
    press(options, "content/fullscreen_off");
    // The window itself changes only once the choice is committed.
    EXPECT_FALSE(windowFullScreen());
    press(options, "menu/save");
    DialogRestartGame* dialog = top<DialogRestartGame>();
    ASSERT_NE(dialog, nullptr);
    press(dialog, "menu/yes");
    // Answering yes moves the kept value to the new choice, so a later close would have nothing to
    // put back. The test still holds options here in order to ask it.
    EXPECT_TRUE(options->getKeptFullscreen());
    EXPECT_TRUE(windowFullScreen());
    // Quitting is only requested at this point; the director is still there to be asked.
    EXPECT_TRUE(Director::getInstance()->isPurgePending());
}

TEST_F(Settings, ControlsShowTheSmallerOfTwoKeysAndNothingForCodeZero) {
    open();
    // Each pair holds a macro name and the key name that replaces it while the window loads. The
    // wave key has no pair here.
    EXPECT_EQ(SettingControls::boundKeys(),
              (std::vector<std::pair<std::string, std::string>>{{"setting_controls_options_value", "F1"},
                                                                 {"setting_controls_speed_value", "S"}}));
    IntrusivePtr<SettingControls> controls = SettingControls::create();
    ASSERT_TRUE(controls);
    auto text = [&](const char* name) { return getNodeByPath<Label>(controls, name)->getString(); };
    EXPECT_EQ(text("pause"), "F1");
    EXPECT_EQ(text("speed"), "S");
    // With no key bound, the label must not show the name that stands for a missing key.
    EXPECT_NE(text("wave"), "NO_SUCH_KEY");
    // The key macros lived for that one load only.
    EXPECT_EQ(xmlLoader::macroses().count("setting_controls_options_value"), 0u);
    scene->pushLayer(controls, false);
    press(controls, "menu/back");
    EXPECT_EQ(controls->getParent(), nullptr);
}

TEST_F(Settings, TheSettingsMenuOpensOptionsAndControlsAboveItselfAndQuits) {
    open();
    IntrusivePtr<SettingTitleScreen> menu = SettingTitleScreen::create();
    ASSERT_TRUE(menu);
    scene->pushLayer(menu, true);
    press(menu, "menu/options");
    EXPECT_NE(top<SettingOptions>(), nullptr);
    // Not exclusive: the menu stays in the same level, running.
    EXPECT_TRUE(menu->isRunning());
    // Takes the options window away, so that the next top() check can't meet it.
    top<SettingOptions>()->removeFromParent();
    press(menu, "menu/controls");
    EXPECT_NE(top<SettingControls>(), nullptr);
    // Checked before the exit press, so that the pending quit below can come from nothing but that
    // press.
    EXPECT_FALSE(Director::getInstance()->isPurgePending());
    press(menu, "menu/exit");
    EXPECT_TRUE(Director::getInstance()->isPurgePending());
}

TEST_F(Settings, TheTitleAndTheMapSettingsButtonsPushTheMenu) {
    open();
    // With no scene to open over, the call reports false.
    EXPECT_FALSE(SettingTitleScreen::openOver(nullptr, false));
    IntrusivePtr<Scene> title = TitleLayer::scene();
    ASSERT_TRUE(title);
    Director::getInstance()->replaceScene(title.get());
    frame();
    // The cast is unchecked and relies on TitleLayer::scene() making a SmartScene.
    auto* titleScene = static_cast<SmartScene*>(title.get());
    auto* titleLayer = dynamic_cast<TitleLayer*>(titleScene->getMainLayer());
    ASSERT_NE(titleLayer, nullptr);
    titleLayer->onLocateClickCallback("cb_setting")(nullptr);
    // One level for the title's main layer and one for the menu pushed over it.
    ASSERT_EQ(titleScene->getLevels().size(), 2u);
    EXPECT_NE(dynamic_cast<SettingTitleScreen*>(titleScene->getLevels().back().back().get()), nullptr);

    IntrusivePtr<SmartScene> map = MapLayer::scene();
    ASSERT_TRUE(map);
    Director::getInstance()->pushScene(map.get());
    frame();
    auto* mapLayer = dynamic_cast<MapLayer*>(map->getMainLayer());
    ASSERT_NE(mapLayer, nullptr);
    // The map may already have levels of its own, so the count is compared with the one before the
    // press, not with a fixed number.
    const size_t levels = map->getLevels().size();
    mapLayer->getCallbackByDescription("settings")(nullptr);
    ASSERT_EQ(map->getLevels().size(), levels + 1);
    EXPECT_NE(dynamic_cast<SettingTitleScreen*>(map->getLevels().back().back().get()), nullptr);
}

} // namespace
} // namespace fronttest
