// Files nesting far deeper than any real one (property lists, scene files, skeleton JSON) load
// what lies within the bounds and never exhaust the stack.
#include <gtest/gtest.h>

#include <string>

#include "2d/Node.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "cocostudio/CocoStudio.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "spine/SkeletonData.h"
#include "testing/Harness.h"
#include "TestUtil.h"

using namespace cocos2d;
using testutil::repeat;

namespace {

// Far above the bounds of 64 and 128 checked below, and enough levels that a reader recursing once
// per level would be likely to run out of stack.
const int kDeep = 200000;

// Counts the maps nested under "a" below the root. It walks with a pointer instead of recursing,
// and tests count first because at() throws on a missing key.
int plistDepth(const ValueMap& map) {
    int depth = 0;
    const ValueMap* at = &map;
    while (at->count("a") && at->at("a").getType() == Value::Type::MAP) {
        at = &at->at("a").asValueMap();
        ++depth;
    }
    return depth;
}

TEST(DeepNestingTest, PropertyListsKeepTheirFirstSixtyFourLevels) {
    platform::test::Harness h;
    for (int levels : {10, kDeep}) {
        SCOPED_TRACE(levels);
        // Clears the log so each pass sees only its own warning.
        platform::Log::clear();
        std::string text = "<plist><dict>" + repeat("<key>a</key><dict>", levels) + repeat("</dict>", levels) +
                           "</dict></plist>";
        ValueMap map = FileUtils::getInstance()->getValueMapFromData(text.data(), static_cast<int>(text.size()));
        // The outer dict is itself level 1, so 64 kept levels leave 63 below it. With 10 levels
        // everything stays and no warning is logged.
        EXPECT_EQ(levels == kDeep ? 63 : levels, plistDepth(map));
        EXPECT_EQ(levels == kDeep, platform::Log::contains("property list nested deeper than 64"));
    }
}

TEST(DeepNestingTest, SceneFilesKeepTheirFirstLevelsOfNodes) {
    platform::test::Harness h;
    std::string text = "<Scene version=\"1\">" + repeat("<Node class=\"Node\">", kDeep) + repeat("</Node>", kDeep) +
                       "</Scene>";
    Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    Node* root = CSLoader::createNode(data);
    ASSERT_NE(nullptr, root);
    int depth = 0;
    // Each node has one child at most, so following the first child reaches the deepest. The count
    // is of steps down from the root, which is not counted itself.
    for (Node* at = root; !at->getChildren().empty(); at = at->getChildren().front()) ++depth;
    EXPECT_EQ(128, depth);
    EXPECT_TRUE(platform::Log::contains("nodes nested deeper than 128, ignored"));
}

// The bones come after the deep member, so finding one bone shows that the parser got past all the
// brackets and went on reading. An empty atlas will do, as this skeleton has no attachments.
TEST(DeepNestingTest, SkeletonJsonNestedDeepInAnUnreadMemberStillLoads) {
    std::string json = R"({"skeleton": {"spine": "3.6"}, "deep": )" + repeat("[", kDeep) + repeat("]", kDeep) +
                       R"(, "bones": [{"name": "root"}]})";
    std::string error;
    auto data = spSkeletonData::readJson(json, std::make_unique<spAtlas>(), 1, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(1, data->bonesCount);
}

} // namespace
