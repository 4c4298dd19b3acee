// The bundled panels: every battle panel, dialog and settings window of the game builds from
// Resources alone with the nodes, parameters and texts its code looks for, and the default key
// bindings give every battle action its own key.
#include "PanelsTestUtil.h"

#include <pugixml.hpp>

#include <set>

#include "2d/Label.h"
#include "base/FileUtils.h"
#include "battlescreen/GamePauseLayer.h"
#include "battlescreen/HotkeyBindings.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LevelSummaryLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "framework/services/Language.h"
#include "framework/widgets/LayerLoader.h"
#include "framework/widgets/znSlider.h"
#include "frontend/SettingControls.h"

namespace panelstest {
namespace {

// Builds the panels with Resources as the only resource root and looks up the nodes, parameters
// and texts they need. Every test calls startBundled first, because it swaps the base fixture's
// harness for a new one and registers the types again; bareBattle then supplies the battle for the
// panels that take one. expectTexts works beside the loader: it reads the XML straight from disk
// and asks the language service for the ids it finds. Loops over modes share one body, with mode 4
// standing for the online files.
class BundledPanels : public PanelsTest {
protected:
    // The bundled resources only.
    void startBundled() {
        start();
        platform::test::HarnessOptions options;
        options.resourceRoots = {"Resources"};
        options.writablePath = folder.path();
        // The old harness is destroyed before the new one is made; assigning directly would
        // construct the second while the first was still alive.
        harness.reset();
        harness = std::make_unique<platform::test::Harness>(options);
        registerGameTypes();
        installAudioSettingsHooks();
        // A plain scene forms the bottom of the stack, so popping a battle later has something to
        // return to. The step of zero lets the scene change happen without time passing.
        Director::getInstance()->runWithScene(Scene::create());
        harness->step(0);
    }
    // Every "text" attribute of a file that names a text id ("lower_case" words) has a text.
    static void expectTexts(const std::string& file) {
        pugi::xml_document doc;
        // The path starts at the source root because pugixml knows nothing of the harness's
        // resource roots. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(doc.load_file((platform::test::sourceRoot() + "/Resources/" + file).c_str())) << file;
        for (pugi::xpath_node found : doc.select_nodes("//*[@text]")) {
            const std::string id = found.node().attribute("text").value();
            // Only values with an underscore and without '#' are treated as ids: "menu_quit" would
            // be looked up, while "100" and "##name##" would be skipped, the last because a macro
            // fills it in.
            if (id.find('_') == std::string::npos || id.find('#') != std::string::npos) continue;
            // A lookup that hands the id back unchanged counts as a missing text.
            EXPECT_NE(Language::shared().string(id), id) << file << ": " << id;
        }
    }
};

TEST_F(BundledPanels, ThePauseMenusFindTheirControlsAndTexts) {
    startBundled();
    for (int mode : {1, 4}) {
        bareBattle(0, mode);
        const std::string file = mode == 4 ? "ini/gamescene/online_pause.xml" : "ini/gamescene/pause.xml";
        IntrusivePtr<GamePauseLayer> pause = make<GamePauseLayer>(battle.get(), file);
        ASSERT_TRUE(pause) << file;
        for (const char* name : {"music_on", "music_off", "sound_on", "sound_off", "fullscreen", "save", "cancel"})
            EXPECT_NE(getNodeByPath(pause, std::string("options/menu/") + name), nullptr) << file << " " << name;
        EXPECT_NE(getNodeByPath<znSlider>(pause, "options/menu/music_volume"), nullptr);
        EXPECT_NE(getNodeByPath<MenuItem>(pause, "main/quit"), nullptr);
        // One comparison covers both directions: mode 1 must have the restart entry and mode 4
        // must not.
        EXPECT_EQ(getNodeByPath(pause, "main/restart") != nullptr, mode != 4);
        // The callbacks are fetched by the names the XML uses and called without a sender, so the
        // test covers the switch between the two pages and not the touch on a button.
        pause->getCallbackByDescription("open_options")(nullptr);
        EXPECT_TRUE(getNodeByPath(pause, "options")->isVisible());
        EXPECT_FALSE(getNodeByPath(pause, "main")->isVisible());
        pause->getCallbackByDescription("cancel_options")(nullptr);
        EXPECT_TRUE(getNodeByPath(pause, "main")->isVisible());
        expectTexts(file);
        // The battle is popped before the next mode builds its own, and the frame completes the
        // change of scene.
        Director::getInstance()->popScene();
        frame();
    }
    // These files are not built here; only their texts are checked.
    for (const char* file : {"ini/gamescene/dialog_restart.xml", "ini/gamescene/dialog_exit.xml",
                             "ini/maings/dialogclosegame.xml", "ini/maings/setting_options.xml",
                             "ini/map/settings.xml"})
        expectTexts(file);
}

TEST_F(BundledPanels, TheLoadingScreensPreloadTheGameGroupAndShowAHero) {
    startBundled();
    for (int mode : {1, 4}) {
        IntrusivePtr<LoadLevelScene> loading = LoadLevelScene::create(0, mode, mode == 4);
        ASSERT_TRUE(loading);
        // Asserted before the call to at below, which would throw if the group were absent.
        ASSERT_EQ(loading->getResourceGroups().count("game"), 1u);
        std::set<std::string> aliases;
        for (const auto& atlas : loading->getResourceGroups().at("game")) {
            EXPECT_TRUE(FileUtils::getInstance()->isFileExist(atlas.path)) << atlas.path;
            // The aliases are gathered while the files are checked, then asked for by name after
            // the loop, so the order of the atlases does not matter.
            aliases.insert(atlas.name);
        }
        // The shot effects name their frames through these aliases.
        for (const char* alias : {"splash", "lighting", "electro", "fire2", "healing.blue", "healing.red"})
            EXPECT_EQ(aliases.count(alias), 1u) << alias;
        Node* hero = loading->getHeroPreview();
        ASSERT_NE(hero, nullptr);
        // Each preview names a bundled hero: its stats are not all zero.
        EXPECT_NE(getNodeByPath<Label>(hero, "stats/hlt/value")->getString(), "0") << hero->getName();
        EXPECT_GT(loading->getLoader()->minimumTime, 0.0f);
        expectTexts(mode == 4 ? "ini/gamescene/online_loading.xml" : "ini/gamescene/loading.xml");
    }
}

TEST_F(BundledPanels, EveryStatisticsScreenBuildsWithItsCommands) {
    startBundled();
    bareBattle(0, 1);
    // Three modes with three results give nine screens. One battle serves them all: its mode is
    // overwritten before each layer is made.
    for (int mode : {1, 3, 4}) {
        for (int result : {0, 1, 2}) {
            battle->mode = mode;
            FinishLevelParams params;
            // Only result 1 comes with stars; results 0 and 2 are built with none.
            params.stars = result == 1 ? 3 : 0;
            IntrusivePtr<LevelStatisticLayer> stats = make<LevelStatisticLayer>(battle.get(), result, &params);
            ASSERT_TRUE(stats);
            // The layer is not given this name; it serves the failure messages and the check of
            // the texts.
            const std::string file = LevelStatisticLayer::fileFor(mode, result);
            for (const char* name : {"menu/close", "menu/restart", "menu/leaderboard"})
                EXPECT_NE(getNodeByPath<MenuItem>(stats, name), nullptr) << file << " " << name;
            EXPECT_NE(stats->getChildByName("reward"), nullptr) << file;
            expectTexts(file);
        }
    }
}

TEST_F(BundledPanels, TheScoutPanelNamesItsLabels) {
    startBundled();
    bareBattle(0, 1);
    addPlayerLayer();
    // Created and initialised in two steps, so that the result of init can be asserted on its own.
    IntrusivePtr<LevelSummaryLayer> summary = makeIntrusive<LevelSummaryLayer>();
    ASSERT_TRUE(summary->init(battle.get()));
    for (const char* key : {"path_label_health", "path_label_gears", "path_label_waves", "path_label_tower_places"})
        EXPECT_NE(getNodeByPath<Label>(summary, summary->getParamCollection().get(key, "")), nullptr) << key;
    // atoi gives 0 for text that does not begin with a number, so a missing or unreadable count
    // fails just as a zero does.
    EXPECT_GT(std::atoi(summary->getParamCollection().get("creeps_lines", "").c_str()), 0);
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("ini/gamescene/level_summary/creep_tile.xml"));
    expectTexts(LevelSummaryLayer::kFile);
}

TEST_F(BundledPanels, EveryBattleActionHasItsOwnDefaultKeyAndTheControlsShowThemAll) {
    startBundled();
    HotkeyBindings& bindings = HotkeyBindings::shared();
    std::set<int> keys;
    for (int action = 0; action < HotkeyBindings::kActionCount; ++action) {
        const int key = bindings.keyForAction(action);
        EXPECT_NE(key, 0) << bindings.actionKey(action);
        // The set drops duplicates: two actions sharing a key would leave it one short of
        // kActionCount in the comparison after the loop.
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), static_cast<size_t>(HotkeyBindings::kActionCount));
    EXPECT_EQ(SettingControls::boundKeys().size(), static_cast<size_t>(HotkeyBindings::kActionCount));
    IntrusivePtr<SettingControls> controls = SettingControls::create();
    ASSERT_TRUE(controls);
    for (Node* row : getNodeByPath(controls, "rows")->getChildren()) {
        auto* label = dynamic_cast<Label*>(row);
        ASSERT_NE(label, nullptr);
        // A "##" still in the label means a macro was left unreplaced, so the row would show the
        // placeholder and not its key.
        EXPECT_EQ(label->getString().find("##"), std::string::npos) << row->getName();
    }
    expectTexts(SettingControls::kFile);
}

} // namespace
} // namespace panelstest
