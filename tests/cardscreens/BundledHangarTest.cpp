// The shipped hangar opens on the starting profile with the three default parts on their slots,
// the robot's values and the parts' rows, and finds every file it names.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "cards/CardsController.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/HangarLayer.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodePath.h"
#include "framework/nodes/NodeParameters.h"
#include "framework/widgets/SmartScene.h"
#include "tests/profile/AppTestUtil.h"

using namespace cocos2d;

namespace {

TEST(BundledHangar, OpensWithTheDefaultPartsFitted) {
    apptest::ProfileFolder folder;
    apptest::GameRun run(folder, "Resources");
    platform::Log::clear();
    // Owned at level 1: their rows and values show.
    for (const char* part : {"hangar_foot_0", "hangar_gun_0", "hangar_axe_0"}) CardsController::shared().addCard(part, 1);
    IntrusivePtr<Scene> scene = HangarLayer::createScene();
    ASSERT_TRUE(scene);
    auto* hangar = dynamic_cast<HangarLayer*>(static_cast<SmartScene*>(scene.get())->getMainLayer());
    ASSERT_TRUE(hangar && hangar->getDeckController());
    Director::getInstance()->pushScene(scene.get());
    run.h().step();
    EXPECT_EQ(hangar->getDeckController()->deck.size(), 3u);
    auto* health = getNodeByPath<Label>(hangar, "parameters/health/value");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->getString(), "600");
    auto* rows = getNodeByPath<NodeParameters>(hangar, "robot/slots/hangar_foot/desc/params");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->getChildrenCount(), 2u) << "the stock legs' radius";
    hangar->onPartRemoved(*hangar->getDeckController()->deck.begin());
    EXPECT_EQ(hangar->getDeckController()->deck.size(), 3u) << "a default part comes straight back";
    for (const std::string& line : platform::Log::captured()) {
        EXPECT_EQ(line.find("file not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("param:"), std::string::npos) << line;
    }
    scene.reset();
    Director::getInstance()->popScene();
    run.h().step();
}

} // namespace
