// The program started on the bundled resources, as ./run.sh starts it, with a first-run profile:
// each screen of the table is opened in turn and its first second may log no missing file and no
// unknown name. A screen is one row; a new screen gets its row.
#include <functional>

#include "app/AppDelegate.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "battle/LevelParams.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/SmartScene.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/TowerPlace.h"
#include "cardscreens/DeckSelector.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LevelSummaryLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "cardscreens/HangarLayer.h"
#include "frontend/Cutscene.h"
#include "frontend/MapLayer.h"
#include "frontend/SettingsLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "online/LoginLayer.h"
#include "tests/profile/AppTestUtil.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

class ContentScreens : public ::testing::Test {
protected:
    void SetUp() override {
        platform::test::HarnessOptions options;
        options.recordDraws = false;
        run.start(options, 1920, 1080);
        harness = &run.h();
    }
    void TearDown() override {
        apptest::waitForServiceThreads();
        map.reset();
        app.reset();
        run.stop();
    }

    MapLayer* mapLayer() const { return map ? dynamic_cast<MapLayer*>(map->getMainLayer()) : nullptr; }
    // A panel pushed on the map, shown for a while and taken away again.
    bool showOnMap(const IntrusivePtr<Layer>& layer) {
        if (!layer || !map) return false;
        map->pushLayer(layer.get(), true);
        harness->run(0.5f);
        layer->removeFromParent();
        harness->step();
        return true;
    }

    struct Screen {
        std::string name;
        std::function<bool()> open;   // false: the screen could not be made
    };
    std::vector<Screen> screens() {
        std::vector<Screen> rows = {
            {"title", [this] {
                 app = std::make_unique<AppDelegate>();
                 return app->applicationDidFinishLaunching();
             }},
            {"world map", [this] {
                 map = MapLayer::scene();
                 if (!map) return false;
                 Director::getInstance()->pushScene(map.get());
                 return true;
             }},
            {"shop, gold", [this] { return mapLayer() && showOnMap(shop(1, 1)); }},
            {"shop, fuel", [this] { return mapLayer() && showOnMap(shop(1, 2)); }},
        };
        // The level card of every level in each of its modes.
        LevelParams& params = LevelParams::shared();
        for (int i = 0; i < params.getLevelCount(1); ++i)
            for (int mode : {1, 2})
                rows.push_back({"level card " + std::to_string(i) + " mode " + std::to_string(mode),
                                [this, i, mode] { return mapLayer() && showOnMap(mapLayer()->makeLevelCard(i, mode)); }});
        for (int i = 0; i < params.getLevelCount(3); ++i)
            rows.push_back({"survival card " + std::to_string(i),
                            [this, i] { return mapLayer() && showOnMap(mapLayer()->makeLevelCard(i, 3)); }});
        // The panels of the map's menu.
        rows.push_back({"hangar", [this] { return mapLayer() && showOnMap(layer(HangarLayer::create())); }});
        rows.push_back({"settings", [this] { return mapLayer() && showOnMap(layer(SettingsLayer::create())); }});
        rows.push_back({"duel lobby", [this] { return mapLayer() && showOnMap(layer(LoginLayer::create())); }});
        // A battle as the map launches it, in normal mode and in survival, with its panels.
        for (int mode : {1, 3}) {
            const std::string name = mode == 1 ? "level 0" : "survival 0";
            rows.push_back({"loading scene, " + name, [this, mode] {
                                if (!mapLayer()) return false;
                                mapLayer()->launchLevel(0, mode);
                                harness->step();
                                return dynamic_cast<LoadLevelScene*>(Director::getInstance()->getRunningScene()) != nullptr;
                            }});
            rows.push_back({"battle scene, " + name, [this] { return waitForBattle() != nullptr; }});
            rows.push_back({"battle in play, " + name, [this] { return playAWhile(battle()); }});
            rows.push_back({"scout panel, " + name, [this] {
                                GameScene* scene = battle();
                                IntrusivePtr<LevelSummaryLayer> summary = scene ? make<LevelSummaryLayer>(scene) : nullptr;
                                return showOn(scene, layer(summary));
                            }});
            rows.push_back({"pause menu, " + name, [this] {
                                GameScene* scene = battle();
                                if (!scene) return false;
                                scene->openPause();
                                return showOn(scene, scene->pauseLayer);
                            }});
            rows.push_back({"statistics, " + name, [this, mode] {
                                GameScene* scene = battle();
                                if (!scene) return false;
                                FinishLevelParams params;
                                params.stars = 2;
                                return showOn(scene, layer(scene->showStatistics(mode == 3 ? 2 : 1, &params)));
                            }});
            rows.push_back({"back to the map from " + name, [this] { return leaveBattle(); }});
        }
        return rows;
    }

    static GameScene* battle() { return dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene()); }
    // The loading scene pushes the battle once its atlases are read, after the level's cutscene,
    // whose lines are clicked through as a player would.
    GameScene* waitForBattle() {
        for (int i = 0; i < 200 && !battle(); ++i) {
            if (auto* cutscene = dynamic_cast<Cutscene*>(Director::getInstance()->getRunningScene())) cutscene->advance(true);
            harness->run(0.1f);
        }
        return battle();
    }
    // The deck chosen, towers on the places the gears pay for, the first wave called and fought.
    bool playAWhile(GameScene* scene) {
        if (!scene || !scene->deckSelector || scene->layers.empty()) return false;
        scene->deckSelector->start();
        harness->run(0.2f);
        GameLayer* layer = scene->layers.front().get();
        GameBoard* board = layer->getBoard();
        if (!board || scene->deckSelector) return false;
        for (const auto& place : std::vector<IntrusivePtr<TowerPlace>>(layer->getTowerPlaces()))
            if (place->isActive()) board->buildTower("tower_gun", place.get());
        layer->onWaveIconActivated(nullptr, 0, 0);
        harness->run(8.0f);
        // Something stands or came on the map.
        return board->getResult().creepsKilled + static_cast<int>(board->getUnits().size()) > 0;
    }
    // A panel pushed on the battle, shown for a while and taken away again (a pushed panel that
    // took itself away, as the pause menu does when it is already open, is left alone).
    bool showOn(GameScene* scene, const IntrusivePtr<Layer>& panel) {
        if (!scene || !panel) return false;
        if (!panel->getParent()) scene->pushLayer(panel.get(), true);
        harness->run(0.5f);
        panel->removeFromParent();
        harness->step();
        return true;
    }
    // The battle closed; the loading scene behind it goes back to the map after its pause.
    bool leaveBattle() {
        if (!battle()) return false;
        Director::getInstance()->popScene();
        for (int i = 0; i < 50 && Director::getInstance()->getRunningScene() != map.get(); ++i) harness->run(0.1f);
        return Director::getInstance()->getRunningScene() == map.get();
    }

    template <class T>
    static IntrusivePtr<Layer> layer(const IntrusivePtr<T>& made) {
        return IntrusivePtr<Layer>(made.get());
    }

    static IntrusivePtr<Layer> shop(int layer, int tab) {
        IntrusivePtr<ShopLayer2> made = ShopLayer2::create(layer, tab);
        return IntrusivePtr<Layer>(made.get());
    }

    BundledRun run;
    platform::test::Harness* harness = nullptr;
    std::unique_ptr<AppDelegate> app;
    IntrusivePtr<SmartScene> map;
};

TEST_F(ContentScreens, EveryScreenOpensWithoutAMissingFileOrAnUnknownName) {
    for (const Screen& screen : screens()) {
        platform::Log::clear();
        ASSERT_TRUE(screen.open()) << screen.name << ": the screen was not made";
        harness->run(1.0f);
        const std::vector<std::string> faults = faultLines(platform::Log::captured());
        EXPECT_TRUE(faults.empty()) << screen.name << joinLines(faults);
    }
}

} // namespace
} // namespace contentcheck
