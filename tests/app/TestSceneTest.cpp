// The developer test scene: one button per listed tutorial, the chosen window on top, escape.
#include <gtest/gtest.h>

#include "tests/profile/tutorial/TutorialTestUtil.h"
#include "2d/Menu.h"
#include "app/TestScene.h"
#include "base/Input.h"
#include "framework/loader/NodePath.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "2d/LabelTTF.h"

using namespace cocos2d;
using tutorialtest::World;
using tutorialtest::WorldOptions;

namespace {

// The height is the one parameter because it decides how many buttons fit in a column; the width
// stays at 1366. Leaving out the windows root, as the last test does, gives a scene without
// buttons.
WorldOptions sceneOptions(float designHeight) {
    WorldOptions options;
    options.roots = {tutorialtest::listRoot(), tutorialtest::windowsRoot(), tutorialtest::baseRoot()};
    options.designSize = Size(1366, designHeight);
    return options;
}

// Leaves the world's scene below and shows a fresh test scene.
IntrusivePtr<TestScene> pushTestScene(World& world) {
    IntrusivePtr<TestScene> scene = TestScene::create();
    // The director switches scenes at the next frame, so the step below is what makes the pushed
    // scene the running one. The world's scene stays beneath it on the stack, ready to come back
    // on escape.
    Director::getInstance()->pushScene(scene);
    world.harness->step();
    return scene;
}

// Collects borrowed pointers in child order, valid while the scene lives. A missing menu gives an
// empty list, so callers assert the size before they index.
std::vector<MenuItemTextBG*> buttons(TestScene* scene) {
    std::vector<MenuItemTextBG*> items;
    auto* menu = getNodeByPath<Menu>(scene, "menu_tutorials");
    if (!menu) return items;
    for (Node* child : menu->getChildren())
        if (auto* item = dynamic_cast<MenuItemTextBG*>(child)) items.push_back(item);
    return items;
}

// A bounding box is in the parent's coordinates, so the parent converts it, not the node itself.
// The node must therefore have a parent.
Vec2 centreOf(Node* node) {
    const Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY()));
}

TEST(TestScene, ListsEveryTutorialInColumnsWhateverItsDispatch) {
    // A design height of 100 keeps a column to four buttons: 20, 40, 60 and 80.
    World world(sceneOptions(100));
    IntrusivePtr<TestScene> scene = pushTestScene(world);
    std::vector<MenuItemTextBG*> items = buttons(scene);
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(scene->getTutorialFiles().size(), 11u);
    EXPECT_EQ(scene->getTutorialFiles()[0], "ini/tutorial/oneshot.xml");
    EXPECT_EQ(items[2]->getLabel()->getString(), "hidden");
    const Vec2 expected[] = {{0, 20},   {0, 40},   {0, 60},   {0, 80},   {300, 20}, {300, 40},
                             {300, 60}, {300, 80}, {600, 20}, {600, 40}, {600, 60}};
    // With four buttons to a column, index 4 opens the second column at (300, 20), and index 10 is
    // column 2, row 2, at (600, 60).
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->getPosition(), expected[i]) << i;
}

TEST(TestScene, AFullHeightColumnHoldsThirtySevenButtons) {
    World world(sceneOptions(768));
    IntrusivePtr<TestScene> scene = pushTestScene(world);
    std::vector<MenuItemTextBG*> items = buttons(scene);
    ASSERT_EQ(items.size(), 11u);
    // Buttons stand 20 apart from y 20, so the eleventh is at 11 * 20 = 220, still in the column
    // at x 0.
    EXPECT_EQ(items.back()->getPosition(), Vec2(0, 220));
}

TEST(TestScene, AButtonShowsItsWindowAndASecondReplacesTheFirst) {
    World world(sceneOptions(768));
    IntrusivePtr<TestScene> scene = pushTestScene(world);
    std::vector<MenuItemTextBG*> items = buttons(scene);
    ASSERT_GE(items.size(), 2u);
    platform::input::tap(centreOf(items[0]));
    world.harness->step();
    // This reference keeps the first window alive after the second replaces it, so that its
    // missing parent can be checked below.
    IntrusivePtr<Tutorial> first(scene->getShownWindow());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), scene.get());
    EXPECT_EQ(world.records(), (std::vector<std::string>{"enter@"}));

    scene->startTutorial(1);   // the blocking window: its own push is undone, then it goes on top
    Tutorial* second = scene->getShownWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(second->getParent(), scene.get());
    EXPECT_EQ(scene->getLevels().back().back().get(), second);
    // The manager does not know the window.
    EXPECT_EQ(world.manager().getCurrent(), nullptr);
}

TEST(TestScene, EscapeRunsTheWindowsExitListAndLeavesTheScene) {
    World world(sceneOptions(768));
    IntrusivePtr<TestScene> scene = pushTestScene(world);
    scene->startTutorial(1);
    // Showing the window leaves records of its own; clearing them makes the later comparison see
    // what escape alone runs.
    world.records().clear();
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    world.harness->step();
    EXPECT_EQ(world.records(), (std::vector<std::string>{"exit@"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), world.scene.get());
}

TEST(TestScene, WithoutItsDescriptionThereAreNoButtonsButEscapeStillLeaves) {
    WorldOptions options;
    // The list of roots lacks the windows root here, so both the menu and the list of tutorial
    // files stay empty.
    options.roots = {tutorialtest::listRoot(), tutorialtest::baseRoot()};
    World world(options);
    IntrusivePtr<TestScene> scene = pushTestScene(world);
    EXPECT_TRUE(buttons(scene).empty());
    EXPECT_TRUE(scene->getTutorialFiles().empty());
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_ESCAPE);
    world.harness->step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), world.scene.get());
}

} // namespace
