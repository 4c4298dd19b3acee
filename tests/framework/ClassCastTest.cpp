// The cast learned once per class answers as dynamic_cast does, for classes whose mix-in lies
// at an offset within them, for classes that are not what is asked, and for classes alternating.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Sprite.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/NodeExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/nodes/SpriteExt.h"
#include "framework/services/ClassCast.h"
#include "testing/Harness.h"

using namespace cocos2d;

TEST(ClassCast, AnswersAsDynamicCastForEveryClassAgainAndAgain) {
    platform::test::Harness h;
    std::vector<IntrusivePtr<Node>> nodes;
    for (int round = 0; round < 3; ++round) {
        nodes.push_back(IntrusivePtr<Node>(LayerExt::create()));
        nodes.push_back(IntrusivePtr<Node>(Sprite::create()));
        nodes.push_back(IntrusivePtr<Node>(NodeExt_::create()));
        nodes.push_back(IntrusivePtr<Node>(Node::create()));
        nodes.push_back(IntrusivePtr<Node>(SpriteExt::create()));
    }
    for (const auto& node : nodes) {
        EXPECT_EQ(castByClass<NodeExt>(node.get()), dynamic_cast<NodeExt*>(node.get()));
        EXPECT_EQ(castByClass<Sprite>(node.get()), dynamic_cast<Sprite*>(node.get()));
        if (NodeExt* ext = dynamic_cast<NodeExt*>(node.get())) {
            EXPECT_EQ(castByClass<Node>(ext), node.get());
            EXPECT_EQ(ext->asNode(), node.get());
        }
    }
    EXPECT_EQ(castByClass<NodeExt>(static_cast<Node*>(nullptr)), nullptr);
}
