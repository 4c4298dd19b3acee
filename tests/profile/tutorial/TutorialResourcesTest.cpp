// The bundled tutorials: every listed window exists and loads cleanly, the tables name listed
// tutorials only, and the first run walks from the question to the first level's hint.
#include <gtest/gtest.h>

#include "TutorialTestUtil.h"
#include "2d/MenuItem.h"
#include "profile/UserData.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "framework/loader/NodePath.h"

using namespace cocos2d;
using tutorialtest::World;
using tutorialtest::WorldOptions;

namespace {

// The only root is the program's own Resources folder, with no fixture roots, so a file missing
// from the bundle cannot be covered by a test copy.
WorldOptions bundled() {
    WorldOptions options;
    options.roots = {"Resources"};
    return options;
}

TEST(BundledTutorials, EveryWindowExistsAndEveryTableEntryNamesAListedTutorial) {
    World world(bundled());
    TutorialManager& manager = world.manager();
    // An empty list would let the loops below pass without checking anything, so it stops the test
    // here.
    ASSERT_FALSE(manager.getTutorials().empty());
    for (const auto& entry : manager.getTutorials()) {
        EXPECT_TRUE(FileUtils::getInstance()->isFileExist(entry.second.filename)) << entry.first;
        if (!entry.second.after.empty()) EXPECT_TRUE(manager.getTutorials().count(entry.second.after)) << entry.first;
    }
    for (const auto* table : {&manager.getRunTable(), &manager.getCloseTable()})
        for (const auto& entry : *table) EXPECT_TRUE(manager.getTutorials().count(entry.second)) << entry.first;
}

TEST(BundledTutorials, EveryWindowLoadsWithEveryPropertyTaken) {
    World world(bundled());
    for (const auto& entry : world.manager().getTutorials()) {
        IntrusivePtr<Tutorial> window = make<Tutorial>(std::string(entry.second.filename));
        ASSERT_TRUE(window) << entry.first;
        // Some window files attach their window to the scene while loading. Such a window is taken
        // off again so that the next one loads into a scene without it.
        if (window->getParent()) window->removeFromParent();
    }
    // The log is searched once, after all windows have been loaded. The text is compared letter
    // for letter, so it has to follow the wording of the logged message.
    for (const std::string& line : platform::Log::captured()) EXPECT_EQ(line.find("not dispathed"), std::string::npos) << line;
}

TEST(BundledTutorials, TheFirstRunAsksThenPointsAtTheFirstLevel) {
    World world(bundled());
    TutorialManager& manager = world.manager();
    ASSERT_TRUE(manager.onEvent("map_oncreate"));
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "confirm");
    // The path only proves that the "yes" item exists; the callback is then fetched by its
    // description and called directly, with no touch involved.
    ASSERT_NE(getNodeByPath<MenuItem>(manager.getCurrent(), "menu/yes"), nullptr);
    // What the "yes" item's "callback" description stands for.
    manager.getCurrent()->getCallbackByDescription("confirm_tutorial_yes")(nullptr);
    // After this frame the question has closed and the hint is open, with no further event posted
    // by the test.
    world.harness->step();
    EXPECT_EQ(UserData::shared().getValue("usetutorial"), "yes");
    ASSERT_NE(manager.getCurrent(), nullptr);
    EXPECT_EQ(manager.getCurrent()->getName(), "map_first_level");
    EXPECT_TRUE(manager.onEvent("level_pushed"));
    EXPECT_EQ(manager.getCurrent(), nullptr);
    // The group is complete: neither window comes back.
    EXPECT_FALSE(manager.onEvent("map_oncreate"));
}

} // namespace
