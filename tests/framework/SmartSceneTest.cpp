// The smart scene's levels: z values, push modes, pops from the top and from lower levels, the
// shadow fading in and out, and leaving and coming back through the director.
#include "framework/widgets/SmartScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/ImageManager.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Counts entries and exits, which shows a layer being re-entered where isRunning alone could not.
// Both overrides must call Layer, or the running state and the children would not follow.
class CountingLayer : public Layer {
public:
    static IntrusivePtr<CountingLayer> create(const std::string& name) {
        IntrusivePtr<CountingLayer> layer = make<CountingLayer>();
        layer->setName(name);
        return layer;
    }
    void onEnter() override {
        ++enters;
        Layer::onEnter();
    }
    void onExit() override {
        ++exits;
        Layer::onExit();
    }
    int enters = 0;
    int exits = 0;
};

// Writes the scene's push and pop hooks to a log by layer name, so tests can check which were
// reported and in what order.
class RecordingScene : public SmartScene {
public:
    void onLayerPushed(IntrusivePtr<Layer> layer) override { log.push_back("push " + layer->getName()); }
    void onLayerPopped(IntrusivePtr<Layer> layer) override { log.push_back("pop " + layer->getName()); }
    std::vector<std::string> log;
};

platform::test::HarnessOptions sceneOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework/images"};
    return options;
}

class SmartSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = CountingLayer::create("main");
        scene = makeIntrusive<RecordingScene>();
        // The main layer becomes the first entry of level 0, the base that the pushed layers build
        // on.
        scene->init(IntrusivePtr<Layer>(main));
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }
    // The shadow opacity is static and outlives the scene. One test changes it to 128, and the
    // others count on 204.
    void TearDown() override { SmartScene::setShadowOpacity(204); }

    IntrusivePtr<CountingLayer> push(const std::string& name, bool exclusive, int ownZ = 0, bool keepOwnZ = false) {
        IntrusivePtr<CountingLayer> layer = CountingLayer::create(name);
        // The layer's own z is set before the push, because pushLayer either keeps it or
        // overwrites it depending on keepOwnZ.
        layer->setLocalZOrder(ownZ);
        scene->pushLayer(layer, exclusive, keepOwnZ);
        return layer;
    }

    platform::test::Harness harness{sceneOptions()};
    IntrusivePtr<CountingLayer> main;
    IntrusivePtr<RecordingScene> scene;
};

TEST_F(SmartSceneTest, PushesStackTwoZApartAndTheShadowGoesJustBelow) {
    auto a = push("a", false);
    auto b = push("b", false);
    auto c = push("c", true);
    // Each push lands 2 above the layer before it, giving 2, 4 and 6. The gap leaves a free slot,
    // so the shadow for c fits at 5, above b and below c.
    EXPECT_EQ(2, a->getLocalZOrder());
    EXPECT_EQ(4, b->getLocalZOrder());
    EXPECT_EQ(6, c->getLocalZOrder());
    ASSERT_EQ(1u, scene->getShadows().size());
    EXPECT_EQ(5, scene->getShadows().back()->getLocalZOrder());
    EXPECT_EQ("shadow", scene->getShadows().back()->getName());
    EXPECT_EQ(2u, scene->getLevels().size());
    // Plain pushes join the current level, so level 0 holds main, a and b. Only the exclusive push
    // opens a second level and adds a shadow.
    EXPECT_EQ(3u, scene->getLevels()[0].size());
}

TEST_F(SmartSceneTest, KeepOwnZ) {
    auto own = push("own", false, 10, true);
    auto next = push("next", false);
    auto exclusive = push("exclusive", true, 20, true);
    EXPECT_EQ(10, own->getLocalZOrder());
    // The next z is counted from the layer on top, not from the number of layers: 10 + 2 = 12. A
    // kept z moves the shadow too, which sits at 20 - 1 = 19.
    EXPECT_EQ(12, next->getLocalZOrder());
    EXPECT_EQ(20, exclusive->getLocalZOrder());
    EXPECT_EQ(19, scene->getShadows().back()->getLocalZOrder());
}

TEST_F(SmartSceneTest, PushModes) {
    struct Case {
        int mode;
        bool asked;
        size_t levels;
        size_t shadows;
        bool mainRunning;
    };
    // Mode 0 follows the caller's flag, mode 1 makes every push exclusive and mode 2 makes none
    // exclusive. An exclusive push gives two levels and one shadow and stops the main layer; a
    // plain one leaves main running beside it.
    const Case cases[] = {
        {0, true, 2, 1, false}, {0, false, 1, 0, true},
        {1, true, 2, 1, false}, {1, false, 2, 1, false},
        {2, true, 1, 0, true},  {2, false, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.asked ? " exclusive" : " plain"));
        // Clearing the main layer drops the levels and shadows of the previous case, so every case
        // starts from a single level.
        scene->setMainLayer(nullptr);
        main = CountingLayer::create("main");
        scene->setMainLayer(main);
        scene->setPushMode(c.mode);
        auto layer = push("layer", c.asked);
        EXPECT_EQ(c.levels, scene->getLevels().size());
        EXPECT_EQ(c.shadows, scene->getShadows().size());
        EXPECT_EQ(c.mainRunning, main->isRunning());
        EXPECT_TRUE(layer->isRunning());
    }
}

TEST_F(SmartSceneTest, ANullLayerIsIgnored) {
    // Asked as exclusive on purpose: a push that went ahead would open a level and stop the main
    // layer.
    scene->pushLayer(nullptr, true);
    EXPECT_EQ(1u, scene->getLevels().size());
    EXPECT_TRUE(scene->log.empty());
}

TEST_F(SmartSceneTest, ShadowFadesInToTheProcessOpacityOverTheShadowTime) {
    for (int opacity : {204, 128}) {
        SCOPED_TRACE(opacity);
        // Set before the push, since the shadow fades towards this value from the moment it is
        // created.
        SmartScene::setShadowOpacity(static_cast<GLubyte>(opacity));
        auto layer = push("dialog", true);
        Sprite* shadow = scene->getShadows().back();
        EXPECT_EQ(0, shadow->getOpacity());
        EXPECT_EQ(Color3B::BLACK, shadow->getColor());
        EXPECT_FLOAT_EQ(1366, shadow->getScaleX());
        EXPECT_FLOAT_EQ(768, shadow->getScaleY());
        EXPECT_EQ(Vec2(683, 384), shadow->getPosition());
        // An interval action uses its first tick only to start its clock and ignores the time
        // passed. Without this empty step the next 0.1 seconds would be lost and the fade would
        // lag behind.
        harness.step(0.0f);
        harness.step(0.1f);
        // The fade takes 0.2 seconds, so 0.1 is halfway: 102 of 204, or 64 of 128. The tolerance
        // covers rounding to whole opacity values.
        EXPECT_NEAR(opacity / 2, shadow->getOpacity(), 2);
        harness.step(0.1f);
        EXPECT_EQ(opacity, shadow->getOpacity());
        // Closes the dialog so that the next pass pushes onto a lone base level and gets a shadow
        // of its own.
        layer->removeFromParent();
        harness.step();
    }
}

TEST_F(SmartSceneTest, RemovingTheOnlyTopLayerReentersTheLevelBelowAndFadesTheShadowOut) {
    auto a = push("a", false);
    auto dialog = push("dialog", true);
    harness.step(0.0f);
    // Longer than the 0.2 second fade, so the shadow is at full opacity before the dialog goes.
    harness.step(0.3f);
    EXPECT_FALSE(main->isRunning());
    EXPECT_FALSE(a->isRunning());
    int mainEnters = main->enters;
    int aEnters = a->enters;
    // An owning reference, because the scene drops the shadow from its list at once and from its
    // children later, and the test still reads it after both.
    IntrusivePtr<Sprite> shadow = scene->getShadows().back();
    scene->log.clear();

    // Removing the layer from its parent is all it takes to pop it; the scene notices by itself.
    // The checks that follow run before any frame, so re-entering the level below happens within
    // this call.
    dialog->removeFromParent();

    EXPECT_EQ(mainEnters + 1, main->enters);
    EXPECT_EQ(aEnters + 1, a->enters);
    EXPECT_TRUE(main->isRunning());
    EXPECT_EQ(std::vector<std::string>{"pop dialog"}, scene->log);
    EXPECT_EQ(1u, scene->getLevels().size());
    // The list holds only shadows of open levels. The fading sprite has already left it but is
    // still a child of the scene.
    EXPECT_TRUE(scene->getShadows().empty());
    // Still fading: removed only once the fade is over.
    harness.step(0.0f);
    harness.step(0.1f);
    EXPECT_EQ(scene.get(), shadow->getParent());
    EXPECT_NEAR(102, shadow->getOpacity(), 2);
    harness.step(0.1f);
    harness.step();
    EXPECT_EQ(nullptr, shadow->getParent());
}

TEST_F(SmartSceneTest, RemovingOneOfTwoTopLayersKeepsTheLevel) {
    auto first = push("first", true);
    // A plain push after an exclusive one joins the level on top, so level 1 holds first and
    // second under one shadow.
    auto second = push("second", false);
    int mainEnters = main->enters;
    scene->log.clear();
    first->removeFromParent();
    EXPECT_EQ(std::vector<std::string>{"pop first"}, scene->log);
    // The level still has a layer, so nothing below it is re-entered and its shadow stays.
    EXPECT_EQ(mainEnters, main->enters);
    EXPECT_FALSE(main->isRunning());
    EXPECT_EQ(1u, scene->getShadows().size());
    EXPECT_EQ(2u, scene->getLevels().size());
}

TEST_F(SmartSceneTest, EmptyingALowerLevelReentersTheLevelBelowIt) {
    auto middle = push("middle", true);
    auto top = push("top", true);
    // A plain pointer is enough here, as it is only compared later and not read through.
    Sprite* newest = scene->getShadows().back();
    ASSERT_EQ(2u, scene->getShadows().size());
    int mainEnters = main->enters;

    middle->removeFromParent();

    // Emptying level 1 wakes level 0 even though top is still open above it, so main and top run
    // at the same time.
    EXPECT_EQ(mainEnters + 1, main->enters);
    EXPECT_TRUE(main->isRunning());
    EXPECT_TRUE(top->isRunning());
    ASSERT_EQ(2u, scene->getLevels().size());
    // The emptied level is taken out of the list, which moves top from index 2 to index 1.
    EXPECT_EQ(top.get(), scene->getLevels()[1].front().get());
    ASSERT_EQ(1u, scene->getShadows().size());
    // The newest shadow is the one retired, not the one that came with the removed level; the
    // older shadow stays behind top.
    EXPECT_NE(newest, scene->getShadows().back().get());
}

TEST_F(SmartSceneTest, APoppedLayerIsReleased) {
    IntrusivePtr<CountingLayer> dialog = push("dialog", true);
    unsigned int held = dialog->getReferenceCount();
    dialog->removeFromParent();
    // References waiting in the autorelease pool would still be counted, so they are released
    // before comparing.
    platform::test::drainPool();
    EXPECT_EQ(held - 2, dialog->getReferenceCount());   // neither child nor level entry
}

TEST_F(SmartSceneTest, LeavingAndComingBackKeepsTheLevels) {
    auto below = push("below", false);
    auto dialog = push("dialog", true);
    // Pushing another scene makes this one exit along with its running layers. The scene has to
    // tell that apart from a layer being removed, or it would pop the dialog.
    Director::getInstance()->pushScene(Scene::create());
    harness.step();
    EXPECT_FALSE(scene->isActive());
    EXPECT_FALSE(dialog->isRunning());
    EXPECT_EQ(2u, scene->getLevels().size());

    Director::getInstance()->popScene();
    harness.step();
    EXPECT_TRUE(scene->isActive());
    EXPECT_TRUE(dialog->isRunning());
    // Coming back enters only the top level; the layers under the exclusive dialog stay stopped.
    EXPECT_FALSE(main->isRunning());
    EXPECT_FALSE(below->isRunning());
    EXPECT_EQ(2u, scene->getLevels().size());
    EXPECT_TRUE(std::find(scene->log.begin(), scene->log.end(), "pop dialog") == scene->log.end());

    // Popping still works after the return, and wakes both layers of the level below.
    dialog->removeFromParent();
    EXPECT_TRUE(main->isRunning());
    EXPECT_TRUE(below->isRunning());
}

TEST_F(SmartSceneTest, ANewMainLayerClosesThePushedLevels) {
    auto dialog = push("dialog", true);
    auto replacement = CountingLayer::create("replacement");
    // Replacing the main layer removes the old one and everything pushed above it, leaving a
    // single level with no shadows.
    scene->setMainLayer(replacement);
    EXPECT_EQ(nullptr, dialog->getParent());
    EXPECT_EQ(nullptr, main->getParent());
    ASSERT_EQ(1u, scene->getLevels().size());
    EXPECT_EQ(replacement.get(), scene->getLevels()[0].front().get());
    EXPECT_TRUE(scene->getShadows().empty());
    // The dialog is reported as a normal pop. It is the last entry, so removing the old main layer
    // after it adds none.
    EXPECT_EQ("pop dialog", scene->log.back());
    EXPECT_TRUE(replacement->isRunning());
}

TEST_F(SmartSceneTest, APoppedLayerOutlivingItsSceneExitsSafely) {
    IntrusivePtr<CountingLayer> kept = push("kept", false);
    kept->removeFromParent();
    // The swap happens in the next step. Only then are the test's own references dropped, so the
    // director no longer holds the scene when they go.
    Director::getInstance()->replaceScene(Scene::create());
    harness.step();
    scene.reset();
    main.reset();
    harness.step();
    IntrusivePtr<Scene> other(Director::getInstance()->getRunningScene());
    other->addChild(kept);
    // The layer now exits from an unrelated scene, so nothing from its time in the old one may be
    // called back.
    kept->removeFromParent();
    // One exit from the smart scene and one from the other scene.
    EXPECT_EQ(2, kept->exits);
}

TEST_F(SmartSceneTest, TheShadowComesFromAnAtlasFrameWhenTheManagerHasOne) {
    ImageManager::shared().loadPlist("images/a.plist", "ui");
    // Set before the push, because the image is chosen when the shadow is made. The 8x8 content
    // size is that of the coin frame, unaffected by the scaling that stretches the shadow.
    scene->setShadowImage("ui::coin");
    push("dialog", true);
    EXPECT_EQ(Size(8, 8), scene->getShadows().back()->getContentSize());
}

TEST_F(SmartSceneTest, TheLoadingSpinnerTakesItsFrameByName) {
    ImageManager::shared().loadPlist("images/a.plist", "other");
    IntrusivePtr<LayerExt> screen = LayerExt::create();
    // A plain push, so the screen shares level 0 with the main layer.
    scene->pushLayer(screen, false);
    screen->createLoadingIndicator("other::coin");
    screen->showLoadingIndicator(1.0f);
    // Taken after the indicator is shown, because showing it changes the levels and could leave an
    // earlier reference dangling.
    const SmartScene::Level& top = scene->getLevels().back();
    // A single layer on top, where level 0 has two, means the indicator opened a level of its own.
    // The spinner is that layer's only child.
    ASSERT_EQ(1u, top.size());
    ASSERT_EQ(1u, top.front()->getChildren().size());
    EXPECT_EQ(Size(8, 8), top.front()->getChildren().front()->getContentSize());
}

} // namespace
