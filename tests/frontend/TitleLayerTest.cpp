// The title screen: built from its Studio scene, preloading before play, the difficulty table,
// its callback names and the developer menu's hidden switch.
#include "FrontendTestUtil.h"

#include "2d/Menu.h"
#include "base/Application.h"
#include "framework/loader/NodePath.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/SmartScene.h"
#include "profile/UserData.h"
#include "ui/UIButton.h"
#include "ui/UIHelper.h"

namespace fronttest {
namespace {

// Opens the title screen as the running scene and drives it by calling its handlers, by fetching
// callbacks by name, or by real taps and keys. Each test calls start() first and sets
// configuration or developer state before openTitle(), since the title is built from them.
// Preloading advances with the frames, so tests that want play to act at once run the harness for
// a second beforehand. Outcomes are read from the name of the running scene, the profile, the
// opened links and the state of the debug menu.
class Title : public FrontTest {
protected:
    // The pointer returned owns nothing: the Director keeps the scene, and with it the layer,
    // after the local reference ends. It is null if no scene could be built or its main layer is
    // of another type, so callers check it first.
    TitleLayer* openTitle() {
        IntrusivePtr<Scene> scene = TitleLayer::scene();
        if (!scene) return nullptr;
        Director::getInstance()->replaceScene(scene.get());
        frame();
        return dynamic_cast<TitleLayer*>(static_cast<SmartScene*>(scene.get())->getMainLayer());
    }
    static bool onMap() { return running() && running()->getName() == "MapScene"; }
};

TEST_F(Title, TheSceneIsTheTitleSceneWithItsLoopingAnimation) {
    start();
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(running()->getName(), "TitleScene");
    ASSERT_NE(title->getTimeline(), nullptr);
    EXPECT_TRUE(title->getTimeline()->isPlaying());
    EXPECT_EQ(title->getTextures(), std::vector<std::string>{"images/map/map.png"});
    ASSERT_EQ(title->getAtlases().size(), 3u);
    EXPECT_EQ(title->getAtlases()[0].second, "other");
    // The restore button is off by default, the settings shown.
    EXPECT_FALSE(getNodeByPath(title, "mainmenu/restore")->isVisible());
    EXPECT_TRUE(getNodeByPath(title, "menusettings")->isVisible());
}

TEST_F(Title, PlayAfterPreloadingPushesTheMapAtOnce) {
    start();
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    harness->run(1.0f);
    ASSERT_TRUE(title->isPreloaded());
    // Preloading is complete, so a single frame is enough to reach the map. The map is pushed and
    // does not replace the title, which the popScene() below relies on.
    title->onPlay();
    frame();
    EXPECT_TRUE(onMap());
    // The title stays below the map.
    Director::getInstance()->popScene();
    frame();
    EXPECT_EQ(running()->getName(), "TitleScene");
}

TEST_F(Title, PreloadingGivesTheCardAndShopFramesTheirAliases) {
    start();
    // Looked up before the title exists, to prove that the later finds come from its preloading
    // and not from frames already cached.
    for (const char* frame : {"shop::cardpack/cardpack_green.png", "cards::back_0.png"})
        EXPECT_EQ(ImageManager::shared().getSpriteFrame(frame), nullptr) << frame;
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    harness->run(1.0f);
    ASSERT_TRUE(title->isPreloaded());
    // What the card-pack opening shows of a daily reward or a shop pack.
    for (const char* frame : {"shop::cardpack/cardpack_green.png", "shop::cardpack/open_cardpack_gold.png",
                              "cards::back_0.png", "cards::tower/tower_gun.png"})
        EXPECT_NE(ImageManager::shared().getSpriteFrame(frame), nullptr) << frame;
}

TEST_F(Title, PlayBeforePreloadingWaitsForASecondPreloading) {
    start();
    IntrusivePtr<Scene> scene = TitleLayer::scene();
    ASSERT_TRUE(scene);
    // openTitle() is not used here because it runs a frame, and onPlay() has to arrive before
    // preloading has had one. The request is remembered: the map appears during the run that
    // follows, without a second call.
    auto* title = dynamic_cast<TitleLayer*>(static_cast<SmartScene*>(scene.get())->getMainLayer());
    Director::getInstance()->replaceScene(scene.get());
    ASSERT_FALSE(title->isPreloaded());
    title->onPlay();
    EXPECT_FALSE(onMap());
    harness->run(2.0f);
    EXPECT_TRUE(onMap());
    EXPECT_TRUE(title->isPreloaded());
}

TEST_F(Title, DifficultyChoicesStoreTheirRate) {
    // The rate is stored as text with two decimals. A name outside the table, such as "other",
    // falls back to 1.00, the same as easy.
    const std::pair<const char*, const char*> cases[] = {
        {"easy", "1.00"}, {"normal", "1.20"}, {"hard", "1.50"}, {"chaos", "2.00"}, {"other", "1.00"}};
    for (const auto& c : cases) {
        // Each row starts afresh, because the previous one left the map running and its rate in
        // the profile.
        start();
        TitleLayer* title = openTitle();
        ASSERT_NE(title, nullptr);
        harness->run(1.0f);
        // The callback needs only the name of the node it is given, so a plain node can take the
        // place of a button. The local reference keeps it alive during the call.
        IntrusivePtr<Node> widget(Node::create());
        widget->setName(c.first);
        title->onLocateClickCallback("difficultSelected")(widget.get());
        frame();
        EXPECT_EQ(UserData::shared().getValue("difficult_rate"), c.second) << c.first;
        EXPECT_TRUE(onMap()) << c.first;
    }
}

TEST_F(Title, TheDifficultyButtonsOfTheSceneReachTheTable) {
    start();
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    harness->run(1.0f);
    // Opens the difficulty choice; the two seconds let it finish appearing, so that the tap lands
    // on a button that is visible and takes input. The tap then goes through the scene's own
    // binding, not through a callback fetched by the test.
    title->onLocateClickCallback("select_difficult")(nullptr);
    harness->run(2.0f);
    Node* hard = getNodeByPath(title, "difficulty/hard");
    ASSERT_NE(hard, nullptr);
    EXPECT_TRUE(hard->isVisible());
    tapNode(hard);
    EXPECT_EQ(UserData::shared().getValue("difficult_rate"), "1.50");
    EXPECT_TRUE(onMap());
}

TEST_F(Title, CallbackNames) {
    start();
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    for (const char* name : {"cb_play", "cb_setting", "cb_exit", "select_difficult", "difficultSelected", "openurl:linkToStore"})
        EXPECT_TRUE(title->onLocateClickCallback(name)) << name;
    // Unknown names give an empty callback. The openurl: prefix counts only at the very start, so
    // "xopenurl:linkToStore" is refused, and "play" does not stand for "cb_play".
    for (const char* name : {"", "cb_restore", "xopenurl:linkToStore", "play"})
        EXPECT_FALSE(title->onLocateClickCallback(name)) << name;
}

TEST_F(Title, PromotionalLinksGoToTheApplicationsOpener) {
    start();
    Config::shared().set("promoLink", "https://example.org/game?a=1;rm -rf ~");
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    // What follows the colon is a configuration key, not an address. Its value must reach the
    // opener as one unchanged entry, with its semicolon and spaces.
    title->onLocateClickCallback("openurl:promoLink")(nullptr);
    EXPECT_EQ(platform::app::openedUrls(), std::vector<std::string>{"https://example.org/game?a=1;rm -rf ~"});
    // A key the configuration lacks opens nothing.
    title->onLocateClickCallback("openurl:noSuchKey")(nullptr);
    EXPECT_EQ(platform::app::openedUrls().size(), 1u);
}

TEST_F(Title, NoDeveloperMenuForPlayers) {
    start();
    // Set before the title is built: without developer rights the menu is not created at all, as
    // opposed to the hidden one in the next test.
    developer(false);
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getDebugMenu(), nullptr);
}

TEST_F(Title, TheHiddenSwitchShowsTheMenuOnTheTenthTapAndHidesItOnTheFifth) {
    start();
    developer(true);
    // Developer rights and developer mode are separate. With the rights but the mode off, the menu
    // exists at opacity 0 and waits for the taps.
    DebugIDs::shared().developerMode = false;
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    Menu* menu = title->getDebugMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getOpacity(), 0);
    for (int i = 0; i < 9; ++i) title->onDebugToggleTap();
    EXPECT_EQ(menu->getOpacity(), 0);
    title->onDebugToggleTap();
    EXPECT_EQ(menu->getOpacity(), 255);
    EXPECT_TRUE(DebugIDs::shared().developerMode);
    // The tap count starts over after the switch: four more taps change nothing and the fifth
    // hides the menu. If the first ten still counted, the menu would go too early.
    for (int i = 0; i < 4; ++i) title->onDebugToggleTap();
    EXPECT_EQ(menu->getOpacity(), 255);
    title->onDebugToggleTap();
    EXPECT_EQ(menu->getOpacity(), 0);
    EXPECT_FALSE(DebugIDs::shared().developerMode);
    // DebugIDs is shared, so the developer state is put back for whatever runs next.
    developer(false);
}

TEST_F(Title, ClearingTheSaveLeavesAnEmptyDocumentOnDisk) {
    start({{"level_passed", "3"}});
    developer(true);
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    // Shows that the saved level was really loaded; otherwise the 0 at the end would prove
    // nothing.
    ASSERT_EQ(UserData::shared().getInt("level_passed", 0), 3);
    auto* item = dynamic_cast<MenuItem*>(title->getDebugMenu()->getChildByName("clear UD"));
    ASSERT_NE(item, nullptr);
    item->activate();
    // File and memory are both checked: clearing memory alone would let the old level come back at
    // the next load.
    EXPECT_EQ(folder.read("xmlfile_pugi.xml").find("level_passed"), std::string::npos);
    EXPECT_EQ(UserData::shared().getInt("level_passed", 0), 0);
    developer(false);
}

TEST_F(Title, EscapeEndsTheProgram) {
    start();
    TitleLayer* title = openTitle();
    ASSERT_NE(title, nullptr);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    // The Director may put off its purge until the end of a frame, so a pending purge counts as
    // well as a finished one.
    EXPECT_TRUE(Director::getInstance()->isPurgePending() || Director::getInstance()->isPurged());
}

} // namespace
} // namespace fronttest
