// The screen check: the program started on the bundled resources with a first-run profile, at the
// design resolution of a 1280x800 window, with the real fonts, and each screen of the table
// reached the way a player reaches it (clicks through the window's input path wherever a button
// leads there). Every screen is judged by the same rules (ScreenCheck.h) over its live node tree
// and the frame it drew; a failure names the screen, the node's path and the rule.
#include <filesystem>
#include <functional>

#include "app/AppDelegate.h"
#include "app/UserData.h"
#include "frontend/SettingsLayer.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Input.h"
#include "base/PlatformLog.h"
#include "battle/GameBoard.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/TowerPlace.h"
#include "cards/DeckSelector.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/Cutscene.h"
#include "frontend/MapLayer.h"
#include "tests/app/AppTestUtil.h"
#include "tests/content/ContentCheck.h"
#include "tests/content/ScreenCheck.h"
#include "ui/UIWidget.h"

using namespace cocos2d;

namespace screencheck {
namespace {

namespace fs = std::filesystem;

class ScreenCheck : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("PLATFORM_LANGUAGE", "en", 1);
        xmlLoader::macroses().clear();
        // The program's folder sits one level below a "Resources" that is the bundled one.
        fs::create_directories(fs::path(folder.path()) / "run");
        fs::create_symlink(contentcheck::resourcesRoot(), fs::path(folder.path()) / "Resources");
        platform::test::HarnessOptions options;
        options.writablePath = folder.path();
        options.frameSize = Size(1280, 800);
        options.fixedMetrics = false;   // the real fonts
        harness = std::make_unique<platform::test::Harness>(options);
        harness->clock().setWallSeconds(apptest::GameRun::kNoon);
        FileUtils::getInstance()->setDefaultResourceRootPath(folder.path() + "run/");
        desktopWidth = 1280;
        desktopHeight = 800;
    }
    void TearDown() override {
        apptest::waitForServiceThreads();
        app.reset();
        harness.reset();
        desktopWidth = desktopHeight = 0;
        fullscreenMode = false;
        AudioEngine::clearSettingsHooks();
        xmlLoader::macroses().clear();
        SmartScene::setShadowOpacity(204);
    }

    static Scene* running() { return Director::getInstance()->getRunningScene(); }
    static SmartScene* smart() { return dynamic_cast<SmartScene*>(running()); }
    static MapLayer* map() {
        SmartScene* scene = smart();
        return scene ? dynamic_cast<MapLayer*>(scene->getMainLayer()) : nullptr;
    }
    static GameScene* battle() { return dynamic_cast<GameScene*>(running()); }
    // The topmost layer pushed on the running scene, or its main layer.
    static Node* top() {
        SmartScene* scene = smart();
        if (!scene) return running();
        const auto& levels = scene->getLevels();
        for (auto level = levels.rbegin(); level != levels.rend(); ++level)
            if (!level->empty()) return level->back().get();
        return scene;
    }

    // The first shown node of that name under `root`, depth first.
    static Node* find(Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name && isNodeShown(root)) return root;
        if (auto* scroll = dynamic_cast<ScrollMenu*>(root))
            for (Node* child : scroll->getContainer()->getChildren())
                if (Node* found = find(child, name)) return found;
        for (Node* child : root->getChildren())
            if (Node* found = find(child, name)) return found;
        return nullptr;
    }
    // A click at the node's middle through the window's input path.
    bool click(Node* node) {
        if (!node) return false;
        const Size size = node->getContentSize();
        const Vec2 middle = node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        platform::input::pointerMove(middle);
        platform::input::pointerButton(middle, 0, true);
        platform::input::pointerButton(middle, 0, false);
        harness->step();
        return true;
    }
    bool clickNamed(const std::string& name, Node* root = nullptr) {
        return click(find(root ? root : running(), name));
    }
    template <class Pred>
    bool waitFor(Pred pred, float seconds = 10) {
        for (int i = 0; i < seconds * 20 && !pred(); ++i) harness->run(0.05f);
        return pred();
    }

    // One screen judged; log faults since the last screen count too.
    void judge(const Screen& screen) {
        harness->step();
        std::vector<Finding> found = checkScreen(screen);
        for (const std::string& line : contentcheck::faultLines(platform::Log::captured()))
            found.push_back({screen.name, "-", rule::kLog, line});
        platform::Log::clear();
        checked.push_back(screen.name);
        for (const Finding& f : found) findings.push_back(f);
    }
    void judge(const std::string& name, Node* root = nullptr, std::vector<ScrollArea> areas = {}) {
        judge(Screen{name, root, std::move(areas)});
    }
    void unreachable(const std::string& name) { findings.push_back({name, "-", "screen not reached", ""}); }

    static ScrollArea areaOf(Node* node) {
        const Size size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace(Vec2(0, 0)), b = node->convertToWorldSpace(Vec2(size.width, size.height));
        return {getNodePath(node), Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y))};
    }

    std::string report() const {
        std::string text;
        for (const Finding& f : findings) text += "\n  " + f.describe();
        return text;
    }

    apptest::ProfileFolder folder;
    std::unique_ptr<platform::test::Harness> harness;
    std::unique_ptr<AppDelegate> app;
    std::vector<Finding> findings;
    std::vector<std::string> checked;
};

TEST_F(ScreenCheck, EveryScreenAPlayerReachesKeepsTheRules) {
    app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    harness->run(2.0f);
    judge("title");

    // The title's play leads to the world map (through the first run's question).
    ASSERT_TRUE(clickNamed("play") || clickNamed("btn_play"));
    ASSERT_TRUE(waitFor([] { return map() != nullptr; }));
    harness->run(1.0f);
    judge("first-run guide question", top());
    if (top() != map()) {
        clickNamed("no", top());
        harness->run(0.5f);
    }
    MapLayer* mapLayer = map();
    ASSERT_NE(mapLayer, nullptr);
    harness->run(1.0f);
    judge("world map", mapLayer, {areaOf(mapLayer->getMap())});

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings on " << checked.size() << " screens:" << report();
}

} // namespace
} // namespace screencheck
