// The screen check: the program started on the bundled resources with a first-run profile, at the
// design resolution of a 1280x800 window, with the real fonts, and each screen of the table
// reached the way a player reaches it (clicks through the window's input path wherever a button
// leads there). Every screen is judged by the same rules (ScreenCheck.h) over its live node tree
// and the frame it drew; a failure names the screen, the node's path and the rule.
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "2d/Label.h"
#include "app/AppDelegate.h"
#include "profile/UserData.h"
#include "frontend/SettingsLayer.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Input.h"
#include "base/PlatformLog.h"
#include "network/HttpClient.h"
#include "testing/RecordingRenderer.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameInterface.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/GameScene.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "battlescreen/LoadLevelScene.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "cardscreens/CardUpgrader.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DeckSelector.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/Scroller.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/Cutscene.h"
#include "frontend/MapLayer.h"
#include "online/FindOpponentLayer.h"
#include "tests/profile/AppTestUtil.h"
#include "tests/content/ContentCheck.h"
#include "tests/content/ScreenCheck.h"
#include "ui/UIWidget.h"

using namespace cocos2d;

namespace screencheck {
namespace {

class ScreenCheck : public ::testing::Test {
protected:
    void SetUp() override {
        platform::test::HarnessOptions options;
        options.frameSize = Size(1280, 800);
        options.fixedMetrics = false;   // the real fonts
        run.start(options, 1280, 800);
        harness = &run.h();
    }
    void TearDown() override {
        apptest::waitForServiceThreads();
        app.reset();
        run.stop();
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

    // The first shown button of that name under `root`, depth first.
    static Node* find(Node* root, const std::string& name) {
        if (!root || !root->isVisible()) return nullptr;
        if (root->getName() == name && isNodeShown(root) &&
            (dynamic_cast<MenuItem*>(root) || dynamic_cast<ui::Widget*>(root)))
            return root;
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
    void judge(Screen screen) {
        harness->step();
        // The maps under any panel scroll.
        if (MapLayer* layer = map()) screen.scrollAreas.push_back(areaOf(layer->getMap()));
        // A duel's boards scroll nothing: each must lie whole on the screen.
        if (GameScene* scene = battle(); scene && scene->getMode() != 4)
            for (const auto& layer : scene->layers) {
                ScrollArea area = areaOf(layer->getBackground());
                area.path = getNodePath(layer->getBackground()->getParent());
                screen.scrollAreas.push_back(area);
            }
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

    // With SCREENCHECK_FRAMES set to a folder, the frame last drawn goes to "<folder>/<name>.txt",
    // one line a draw (kind, four corners, colour, text), for tools/frame_picture.py to draw.
    static void dumpFrame(const std::string& name) {
        const char* folder = std::getenv("SCREENCHECK_FRAMES");
        if (!folder || !*folder) return;
        std::ofstream out(std::string(folder) + "/" + name + ".txt");
        for (const platform::render::DrawRecord& r : platform::render::lastFrame()) {
            out << static_cast<int>(r.kind);
            for (const Vec2& c : r.corners) out << ' ' << c.x << ' ' << c.y;
            out << ' ' << int(r.color.r) << ' ' << int(r.color.g) << ' ' << int(r.color.b) << ' ' << int(r.opacity) << ' '
                << r.textureKey << '|' << r.text << '\n';
        }
    }
    static ScrollArea areaOf(Node* node) {
        const Size size = node->getContentSize();
        const Vec2 a = node->convertToWorldSpace(Vec2(0, 0)), b = node->convertToWorldSpace(Vec2(size.width, size.height));
        return {getNodePath(node), Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y))};
    }

    // A fault of a screen left underneath is told at the first screen that shows it.
    std::string report() const {
        std::string text;
        std::set<std::string> told;
        for (const Finding& f : findings)
            if (f.path == "-" || f.path == "/" || told.insert(f.path + "\n" + f.rule).second) text += "\n  " + f.describe();
        return text;
    }

    contentcheck::BundledRun run;
    platform::test::Harness* harness = nullptr;
    std::unique_ptr<AppDelegate> app;
    std::vector<Finding> findings;
    std::vector<std::string> checked;
};

TEST_F(ScreenCheck, EveryScreenAPlayerReachesKeepsTheRules) {
    app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    harness->run(2.0f);
    judge("title");

    // The title's settings, its options and controls, each closed by its own button.
    if (clickNamed("settings")) {
        harness->run(0.6f);
        Node* settings = top();
        judge("title, settings", settings);
        for (const char* page : {"options", "controls"}) {
            if (!clickNamed(page, settings)) {
                unreachable(std::string("title, settings, ") + page);
                continue;
            }
            harness->run(0.6f);
            judge(std::string("title, settings, ") + page, top());
            if (!clickNamed("close", top()) && !clickNamed("back", top())) clickNamed("save", top());
            harness->run(0.5f);
        }
        clickNamed("close", settings);
        harness->run(0.5f);
    } else {
        unreachable("title, settings");
    }
    ASSERT_FALSE(map());

    // The difficulty row, and a difficulty chosen: the game starts (through the first run's
    // question).
    ASSERT_TRUE(clickNamed("select"));
    harness->run(2.0f);
    judge("title, difficulty");
    // The row marks the difficulty in force: normal, before any was chosen.
    auto tint = [](const char* name) {
        Node* button = getNodeByPath(running(), std::string("TitleLayer/difficulty/") + name);
        return button ? button->getColor() : Color3B::BLACK;
    };
    EXPECT_NE(tint("normal"), Color3B::WHITE);
    EXPECT_EQ(tint("easy"), Color3B::WHITE);
    ASSERT_TRUE(clickNamed("normal"));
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
    judge("world map", mapLayer);
    // The flags tell their level's number.
    auto* number = dynamic_cast<Label*>(getNodeByPath(mapLayer->getFlagsMenu()->getItemByName("flag0"), "number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "1");

    // The map's own panels, each closed again by its close button or by Escape.
    auto panel = [&](const std::string& name, const std::string& button, const std::string& close) {
        Node* before = top();
        if (!clickNamed(button, mapLayer)) return unreachable(name);
        harness->run(0.6f);
        if (top() == before) return unreachable(name);
        judge(name, top());
        Node* opened = top();
        if (close == "-") return;   // left open for what follows
        if (!close.empty()) clickNamed(close, opened);
        harness->run(0.3f);
        if (top() == opened) {
            platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
            harness->run(0.3f);
        }
    };
    panel("shop", "shop", "-");
    for (const char* tab : {"tab2button", "tab3button"}) {
        if (!clickNamed(tab)) unreachable(std::string("shop, ") + tab);
        harness->run(0.5f);
        judge(std::string("shop, ") + tab, top());
    }
    clickNamed("close", running()->getChildByName("shop"));
    harness->run(0.5f);
    panel("cards collection", "cards_collection", "close");
    panel("card upgrader", "cards_upgrade", "-");
    // The upgrader in each of its states, as its description shows them.
    if (auto* upgrader = dynamic_cast<CardUpgrader*>(top())) {
        for (const char* state : {"upgrade_notstarted", "upgrade_available", "upgrade_unavailable", "upgrade_inprogress",
                                  "upgrade_finished"}) {
            upgrader->runEvent(state);
            harness->run(0.3f);
            judge(std::string("card upgrader, ") + state, upgrader);
        }
        upgrader->runEvent("upgrade_notstarted");
        harness->run(0.3f);
        if (!clickNamed("close", upgrader)) platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
        harness->run(0.5f);
    } else {
        unreachable("card upgrader, its states");
    }
    panel("hangar", "hangar", "close");
    ASSERT_EQ(top(), mapLayer) << report();
    judge("world map after its panels", mapLayer);

    // The first level: its flag, its card, the card's play.
    harness->run(1.0f);
    ASSERT_TRUE(click(mapLayer->getFlagsMenu()->getItemByName("flag0")));
    harness->run(0.6f);
    Node* card = running()->getChildByName("choose");
    ASSERT_NE(card, nullptr) << report();
    judge("level card", card);
    ASSERT_TRUE(clickNamed("play", card)) << report();
    ASSERT_TRUE(waitFor([] { return dynamic_cast<LoadLevelScene*>(running()) != nullptr; }, 2)) << report();
    judge("loading");
    bool cutscene = false;
    waitFor([&] {
        if (dynamic_cast<Cutscene*>(running()) && !cutscene) {
            harness->run(1.0f);
            judge("cutscene");
            cutscene = true;
        }
        if (dynamic_cast<Cutscene*>(running())) click(running());
        return battle() != nullptr;
    }, 60);
    if (!cutscene) unreachable("cutscene");
    GameScene* scene = battle();
    ASSERT_NE(scene, nullptr) << report();
    harness->run(1.0f);
    ASSERT_TRUE(scene->deckSelector) << report();
    judge("deck selector", scene->deckSelector.get());
    // Its start answers the Enter key too (the bundled hot-key table).
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ENTER);
    harness->steps(3);
    if (scene->deckSelector) {
        findings.push_back({"deck selector", "menu/start", "the Enter key does not start the battle", ""});
        ASSERT_TRUE(clickNamed("start", scene->deckSelector.get())) << report();
    }
    harness->run(3.0f);
    GameLayer* layer = scene->layers.front().get();
    judge("battle", scene);

    // A tower built and clicked: its menu.
    for (const auto& place : std::vector<IntrusivePtr<TowerPlace>>(layer->getTowerPlaces())) {
        if (!place->isActive()) continue;
        const Vec2 at = place->getParent()->convertToWorldSpace(place->getPosition());
        layer->getBoard()->buildTower("tower_gun", place.get());
        harness->run(0.5f);
        platform::input::pointerMove(at);
        platform::input::pointerButton(at, 0, true);
        platform::input::pointerButton(at, 0, false);
        harness->run(0.5f);
        break;
    }
    if (layer->getTowerMenu() && isNodeShown(layer->getTowerMenu())) {
        judge("tower menu", layer->getTowerMenu());
        // Each number the menu shows belongs to a button shown beside it.
        std::vector<Node*> labels, buttons;
        std::function<void(Node*)> walk = [&](Node* node) {
            if (!node->isVisible()) return;
            if (auto* label = dynamic_cast<Label*>(node); label && !label->getString().empty()) labels.push_back(node);
            if (dynamic_cast<MenuItem*>(node)) buttons.push_back(node);
            for (Node* child : node->getChildren()) walk(child);
        };
        walk(layer->getTowerMenu());
        for (Node* label : labels) {
            if (getNodePath(label).find("/desc/") != std::string::npos) continue;
            const Vec2 at = label->getParent()->convertToWorldSpace(label->getPosition());
            bool near = false;
            for (Node* button : buttons) {
                const Size size = button->getContentSize();
                const Vec2 middle = button->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
                near = near || middle.distance(at) < 60;
            }
            EXPECT_TRUE(near) << getNodePath(label) << " \"" << static_cast<Label*>(label)->getString()
                              << "\" stands by no button";
        }
    } else {
        unreachable("tower menu");
    }
    // A click on the open map closes the tower menu (Escape would pause the battle).
    platform::input::pointerMove(Vec2(568, 560));
    platform::input::pointerButton(Vec2(568, 560), 0, true);
    platform::input::pointerButton(Vec2(568, 560), 0, false);
    harness->run(0.5f);

    // The HUD's shop, over the battle.
    Node* underShop = top();
    if (clickNamed("shop", scene)) harness->run(0.6f);
    if (top() != underShop) {
        judge("battle shop", top());
        if (!clickNamed("close", top())) platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
        harness->run(0.5f);
    } else {
        unreachable("battle shop");
    }

    // The pause menu and its options and controls.
    if (!clickNamed("pause", scene)) unreachable("pause");
    harness->run(0.5f);
    if (scene->pauseLayer && scene->pauseLayer->getParent()) {
        Node* pause = scene->pauseLayer.get();
        judge("pause", pause);
        if (clickNamed("settings", pause)) {
            harness->run(0.5f);
            judge("pause, options", pause);
            clickNamed("cancel", pause);
            harness->run(0.3f);
        }
        if (clickNamed("controls", pause)) {
            harness->run(0.5f);
            judge("pause, controls", top());
            clickNamed("back", top());
            harness->run(0.3f);
        }
        if (clickNamed("restart", pause)) {
            harness->run(0.5f);
            judge("restart dialog", top());
            clickNamed("no", top());
            harness->run(0.3f);
        }
        clickNamed("resume", pause);
        harness->run(0.5f);
    } else {
        unreachable("pause");
    }

    // The results, a victory and a defeat.
    for (int result : {1, 2}) {
        FinishLevelParams params;
        params.stars = 2;
        IntrusivePtr<LevelStatisticLayer> stats = scene->showStatistics(result, &params);
        if (stats && !stats->getParent()) scene->pushLayer(stats.get(), true);
        harness->run(1.5f);
        if (!stats || !stats->getParent()) {
            unreachable(result == 1 ? "victory" : "defeat");
            continue;
        }
        judge(result == 1 ? "victory" : "defeat", stats.get());
        if (result == 1) {
            stats->removeFromParent();
            harness->step();
        }
    }
    clickNamed("close", top());
    ASSERT_TRUE(waitFor([&] { return map() != nullptr; }, 20)) << report();
    harness->run(1.0f);
    judge("world map after a level", map());
    panel("online lobby", "multiplayer", "-");
    // Before three levels are won the lobby is shut: the notice says so, of no level in particular.
    if (auto* notice = dynamic_cast<Label*>(getNodeByPath(top(), "text")))
        EXPECT_EQ(notice->getString(), "The online duel opens after 3 levels");
    while (top() != map() && clickNamed("close", top())) harness->run(0.5f);

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings on " << checked.size() << " screens:" << report();
}

// The first run with the guide taken: every tutorial window of the first level, the map's
// arrow on the first flag.
TEST_F(ScreenCheck, TheGuideOfTheFirstLevelKeepsTheRulesAndPointsAtWhatItNames) {
    app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    harness->run(2.0f);
    ASSERT_TRUE(clickNamed("play"));
    ASSERT_TRUE(waitFor([] { return map() != nullptr; }));
    harness->run(1.0f);
    ASSERT_TRUE(clickNamed("yes", top())) << "the first run asks about the guide";
    harness->run(1.0f);
    MapLayer* mapLayer = map();
    ASSERT_NE(mapLayer, nullptr);
    Node* window = top();
    ASSERT_NE(window, mapLayer) << "the guide shows the first flag";
    judge("tutorial, first flag", window);
    // The arrow's tip stands just over the first flag.
    Node* arrow = getNodeByPath(window, "arrow");
    Node* flag = mapLayer->getFlagsMenu()->getItemByName("flag0");
    ASSERT_TRUE(arrow && flag);
    const Size arrowSize = arrow->getContentSize();
    const Vec2 tip = arrow->convertToWorldSpace(Vec2(arrowSize.width / 2, 0));
    const Vec2 flagAt = flag->getParent()->convertToWorldSpace(flag->getPosition());
    EXPECT_NEAR(tip.x, flagAt.x, 2.0f);
    EXPECT_GT(tip.y, flagAt.y);
    EXPECT_LT(tip.y, flagAt.y + 60);

    // A tap takes the window away (the map rebuilds its flags then); one on the flag opens the
    // level.
    for (int tap = 0; tap < 2 && !running()->getChildByName("choose"); ++tap) {
        click(mapLayer->getFlagsMenu()->getItemByName("flag0"));
        harness->run(0.6f);
    }
    Node* card = running()->getChildByName("choose");
    ASSERT_NE(card, nullptr) << report();
    ASSERT_TRUE(clickNamed("play", card));
    ASSERT_TRUE(waitFor([&] {
        if (dynamic_cast<Cutscene*>(running())) click(running());
        return battle() != nullptr;
    }, 60)) << report();
    GameScene* scene = battle();
    harness->run(1.0f);
    ASSERT_TRUE(scene->deckSelector);
    ASSERT_TRUE(clickNamed("start", scene->deckSelector.get()));
    harness->run(3.0f);
    judge("tutorial, build a tower", top());
    GameLayer* layer = scene->layers.front().get();
    for (const auto& place : std::vector<IntrusivePtr<TowerPlace>>(layer->getTowerPlaces())) {
        if (!place->isActive()) continue;
        layer->getBoard()->buildTower("tower_gun", place.get());
        break;
    }
    harness->run(1.5f);
    judge("tutorial, start the wave", top());

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings on " << checked.size() << " screens:" << report();
}

// A player who has won every level: the whole map with all its flags and ribbons, scrolled
// from one end to the other.
TEST_F(ScreenCheck, TheWorldMapOfAFinishedCampaignKeepsTheRules) {
    std::string profile = "<?xml version=\"1.0\"?>\n<root>\n";
    auto value = [&profile](const std::string& key, const std::string& text) {
        profile += "\t<" + key + " value=\"" + text + "\" />\n";
    };
    value("level_passed", "12");
    value("TutorialManager_forceenabled", "no");
    value("unlock_special_offer", "yes");
    value("DailyRewardNotificationLayerActive", "yes");
    value("scores_5", "60");
    value("scores_1", "5000");
    for (int level = 0; level < 12; ++level) {
        value("levelstars_" + std::to_string(level), level % 5 == 4 ? "4" : std::to_string(1 + level % 3));
        value("level_unlocked" + std::to_string(level), "yes");
    }
    run.write("xmlfile_pugi.xml", profile + "</root>\n");
    app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    harness->run(2.0f);
    ASSERT_TRUE(clickNamed("play"));
    ASSERT_TRUE(waitFor([] { return map() != nullptr; }));
    harness->run(6.0f);
    MapLayer* mapLayer = map();
    ASSERT_NE(mapLayer, nullptr);
    while (top() != mapLayer && clickNamed("close", top())) harness->run(0.5f);
    ASSERT_EQ(top(), mapLayer) << report();
    for (int level = 0; level < 12; ++level)
        EXPECT_NE(mapLayer->getFlagsMenu()->getItemByName("flag" + std::to_string(level)), nullptr) << level;
    judge("world map, all levels won, left end", mapLayer);
    // Scrolled to the right end by the arrow key.
    for (int i = 0; i < 40; ++i) {
        platform::input::keyPress(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);
        harness->run(0.1f);
    }
    platform::input::keyRelease(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);
    harness->run(1.0f);
    judge("world map, all levels won, right end", mapLayer);

    // The daily reward, due on a profile that never took one: a tap on its panel on the map opens
    // its card pack, taps on the pack show the cards one by one and take the layer away.
    Node* panel = getNodeByPath(mapLayer, "daily_reward/panel_sprite");
    if (panel && isNodeShown(panel) && click(panel) && (harness->run(1.0f), top() != mapLayer)) {
        IntrusivePtr<Node> held(top());   // looked at after it has gone
        Node* reward = held.get();
        judge("daily reward", reward);
        dumpFrame("daily-reward");
        bool cardShown = false;
        for (int tap = 0; tap < 12 && top() == reward; ++tap) {
            Node* pack = getNodeByPath(reward, "cardpack/main/cardpack_open/back");
            if (!pack || !isNodeShown(pack)) pack = getNodeByPath(reward, "cardpack/main/card/back");
            click(pack);
            harness->run(1.5f);
            Node* card = getNodeByPath(reward, "cardpack/main/card");
            if (!cardShown && top() == reward && card && isNodeShown(card)) {
                cardShown = true;
                judge("card pack opening, a card shown", reward);
                dumpFrame("card-pack-card");
            }
        }
        if (!cardShown) unreachable("card pack opening, a card shown");
        EXPECT_EQ(top(), mapLayer) << "the card pack is tapped through back to the map";
    } else {
        unreachable("daily reward");
    }

    // The lobby opens now; with gold enough for the bet its search for an opponent.
    ASSERT_TRUE(clickNamed("multiplayer", mapLayer));
    harness->run(1.0f);
    Node* lobby = top();
    ASSERT_NE(lobby, mapLayer) << report();
    judge("online lobby", lobby);
    if (clickNamed("find", lobby)) {
        harness->run(1.0f);
        if (dynamic_cast<FindOpponentLayer*>(top())) judge("find opponent", top());
        else unreachable("find opponent");
    } else {
        unreachable("find opponent");
    }

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings on " << checked.size() << " screens:" << report();
}

// The online duel against the recorded bot: the wait for the opponent, then both boards side by
// side, each whole on its half, the counters of both and the player's cards.
TEST_F(ScreenCheck, TheDuelAgainstTheBotKeepsTheRules) {
    app = std::make_unique<AppDelegate>();
    ASSERT_TRUE(app->applicationDidFinishLaunching());
    harness->run(2.0f);
    // The bot's recording is not there at first (its request fails and is asked again): the wait
    // shows until it comes.
    // The loading scene a player passes names the opponent for the wait.
    xmlLoader::setMacroLiteral("opponent_name", "Bot");
    IntrusivePtr<GameScene> duel = GameScene::create(0, 4, true);
    ASSERT_TRUE(duel);
    Director::getInstance()->pushScene(duel.get());
    harness->run(1.0f);
    ASSERT_EQ(battle(), duel.get());
    ASSERT_EQ(duel->layers.size(), 2u);
    if (duel->waitOpponentLayer) judge("wait for opponent", duel->waitOpponentLayer.get());
    else unreachable("wait for opponent");
    dumpFrame("wait-for-opponent");
    platform::http::scriptReply("/file.php", 200, R"({"actions":[]})");
    ASSERT_TRUE(waitFor([&] { return !duel->waitOpponentLayer; }, 20)) << report();
    harness->run(3.0f);
    judge("duel", duel.get());
    // The player's cards are dealt as play starts: shown piles on the player's HUD.
    int piles = 0;
    std::function<void(Node*)> count = [&](Node* node) {
        if (dynamic_cast<CardsStack*>(node) && isNodeShown(node)) ++piles;
        for (Node* child : node->getChildren()) count(child);
    };
    count(duel->layers.front()->getInterface());
    EXPECT_GT(piles, 0) << "the duel deals the player no cards";
    dumpFrame("duel");
    // Each board lies whole on its own half of the view, the player's on the left.
    const Size view = Director::getInstance()->getVisibleSize();
    for (size_t side = 0; side < 2; ++side) {
        const ScrollArea board = areaOf(duel->layers[side]->getBackground());
        const float left = side == 0 ? 0 : view.width / 2;
        EXPECT_GE(board.area.getMinX(), left - 1) << side;
        EXPECT_LE(board.area.getMaxX(), left + view.width / 2 + 1) << side;
        EXPECT_GE(board.area.getMinY(), -1) << side;
        EXPECT_LE(board.area.getMaxY(), view.height + 1) << side;
        EXPECT_GT(board.area.size.width, view.width / 2 * 0.9f) << side;
    }

    EXPECT_TRUE(findings.empty()) << findings.size() << " findings on " << checked.size() << " screens:" << report();
}

} // namespace
} // namespace screencheck

namespace screencheck {
namespace {

// Every bundled file of those extensions below the folder that parses, with its document.
template <class Visit>
void forEachDescription(const std::string& folder, const std::vector<std::string>& extensions, Visit&& visit) {
    for (const std::string& file : contentcheck::filesUnder(folder, extensions)) {
        pugi::xml_document doc;
        if (doc.load_file((contentcheck::resourcesRoot() + "/" + file).c_str())) visit(file, doc);
    }
}

// Descriptions as files: each parses with exactly one root element (a second one is silently
// dropped by the reader), and none names a path of the machine it was written on.
TEST(ScreenCheckFiles, EveryBundledXmlHasOneRootAndNamesNoAbsolutePath) {
    const std::vector<std::string> files = contentcheck::filesUnder("", {".xml", ".plist", ".csb"});
    ASSERT_FALSE(files.empty());
    auto absolute = [](const std::string& value) {
        const bool unix = value.size() > 1 && value[0] == '/' && std::isalpha(static_cast<unsigned char>(value[1]));
        const bool windows = value.size() > 2 && std::isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
                             (value[2] == '\\' || value[2] == '/');
        // Node paths from the scene ("/maplayer") begin with a slash too: files have an extension.
        const size_t dot = value.rfind('.');
        const bool file = dot != std::string::npos && dot + 1 < value.size() && value.find('/', dot) == std::string::npos;
        return (unix || windows) && file;
    };
    for (const std::string& file : files) {
        pugi::xml_document doc;
        const pugi::xml_parse_result parsed = doc.load_file((contentcheck::resourcesRoot() + "/" + file).c_str());
        if (!parsed) continue;   // told by the content check
        int roots = 0;
        for (pugi::xml_node child : doc.children()) roots += child.type() == pugi::node_element;
        EXPECT_EQ(roots, 1) << file << ": " << roots << " root elements";
        for (const pugi::xpath_node& found : doc.select_nodes("//*")) {
            const pugi::xml_node node = found.node();
            for (pugi::xml_attribute attribute : node.attributes())
                EXPECT_FALSE(absolute(attribute.value())) << file << " " << node.path() << " @" << attribute.name()
                                                          << ": absolute path [" << attribute.value() << "]";
            if (node.text() && absolute(node.text().get()))
                ADD_FAILURE() << file << " " << node.path() << ": absolute path [" << node.text().get() << "]";
        }
    }
}

// A button that opens a link names a configuration key ("openurl:key"): the key is there.
TEST(ScreenCheckFiles, EveryLinkAButtonOpensIsInTheConfiguration) {
    pugi::xml_document config;
    ASSERT_TRUE(config.load_file((contentcheck::resourcesRoot() + "/ini/config.xml").c_str()));
    int links = 0;
    forEachDescription("", {".xml", ".csb"}, [&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& found : doc.select_nodes("//*[starts-with(@callback, 'openurl:')]")) {
            const std::string key = std::string(found.node().attribute("callback").value()).substr(8);
            ++links;
            EXPECT_FALSE(std::string(config.document_element().child_value(key.c_str())).empty())
                << file << " " << found.node().path() << ": no \"" << key << "\" in ini/config.xml";
        }
    });
    EXPECT_GT(links, 0);
}

// A list that names its clipping rectangle (a list longer than its place) clips to it and answers
// the mouse wheel, so that every row can be reached and none is drawn outside.
TEST(ScreenCheckFiles, EveryScrollingListWithAClipClipsAndAnswersTheWheel) {
    int lists = 0;
    forEachDescription("ini", {".xml"}, [&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& found : doc.select_nodes("//node[@type='scrollmenu'][@scissorrect]")) {
            const pugi::xml_node list = found.node();
            ++lists;
            EXPECT_TRUE(list.attribute("scissorenabled").as_bool()) << file << " " << list.attribute("name").value();
            EXPECT_TRUE(list.attribute("mousescrollenabled").as_bool() || list.attribute("allowscrollbyx").as_bool())
                << file << " " << list.attribute("name").value();
        }
    });
    EXPECT_GE(lists, 3);
}

// A card row's rectangle height is also the tilt of its cards in degrees (drawn from
// [-h/2, h/2)) and the distance within which a card stays where it lies: a tall rectangle lays
// new cards tilted on top of each other where they came in.
TEST(ScreenCheckFiles, EveryCardRowLaysItsCardsNearlyUpright) {
    int rows = 0;
    forEachDescription("ini", {".xml"}, [&](const std::string& file, const pugi::xml_document& doc) {
        for (const pugi::xpath_node& found : doc.select_nodes("//node[@type='deckcontroller']/places/place")) {
            const pugi::xml_node place = found.node();
            if (std::string(place.attribute("type").value()) == "deck") continue;
            ++rows;
            const std::string rect = place.attribute("rect").value();
            const size_t x = rect.rfind('x');
            const float height = x == std::string::npos ? 0 : std::strtof(rect.c_str() + x + 1, nullptr);
            EXPECT_LE(height, 10.0f) << file << " place " << place.attribute("type").value() << " rect " << rect;
        }
    });
    EXPECT_GE(rows, 3);
}

// A button that runs an event list of its screen ("runevent:name") finds that list in the
// screen's own description.
TEST(ScreenCheckFiles, EveryEventListAButtonRunsIsInItsDescription) {
    int buttons = 0;
    forEachDescription("ini", {".xml"}, [&](const std::string& file, const pugi::xml_document& doc) {
        std::set<std::string> lists;
        for (const pugi::xpath_node& event : doc.select_nodes("//events/event")) lists.insert(event.node().attribute("name").value());
        for (const pugi::xpath_node& found : doc.select_nodes("//*[starts-with(@callback, 'runevent:')]")) {
            const std::string name = std::string(found.node().attribute("callback").value()).substr(9);
            ++buttons;
            EXPECT_TRUE(lists.count(name)) << file << " " << found.node().path() << ": no event list \"" << name << "\"";
        }
    });
    EXPECT_GT(buttons, 0);
}

} // namespace
} // namespace screencheck
