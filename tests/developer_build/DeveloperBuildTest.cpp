// The developer build (CMake option DEVELOPER_BUILD): its start-up makes the current developer id
// a developer's, which opens the debug menus and the developer test scene. This program links the
// start-up compiled with the switch, so that the developer build keeps compiling and working.
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "app/GameTypes.h"
#include "app/TestScene.h"
#include "framework/services/DebugIDs.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

TEST(DeveloperBuild, TheStartUpMakesTheCurrentIdADevelopersAndTheTestSceneOpens) {
    ASSERT_TRUE(developerBuild);
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    platform::test::Harness harness(options);
    EXPECT_FALSE(DebugIDs::shared().isDebug());
    for (const StartupStep& step : startupSteps())
        if (std::string(step.name) == "developer id") step.run();
    EXPECT_TRUE(DebugIDs::shared().isDebug());
    registerGameTypes();
    EXPECT_TRUE(TestScene::create());
}

} // namespace
