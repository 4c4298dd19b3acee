// The free-text property that the Studio editor stores on a node.
#include "framework/nodes/NodeCsb.h"

#include <gtest/gtest.h>

#include "2d/Node.h"
#include "cocostudio/ComExtensionData.h"
#include "framework/services/IntrusivePtr.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Checks that getCustomProperty gives the text held by a ComExtensionData component on the node,
// and an empty string when there is no such component or the object is no Node at all.
class StudioNode : public Node, public NodeCsb {
public:
    static IntrusivePtr<StudioNode> create() { return make<StudioNode>(); }
};

class NotANode : public NodeCsb {};

TEST(NodeCsb, CustomPropertyComesFromTheExtensionComponent) {
    platform::test::Harness harness;
    IntrusivePtr<StudioNode> node = StudioNode::create();
    EXPECT_EQ("", node->getCustomProperty());

    cocostudio::ComExtensionData* data = cocostudio::ComExtensionData::create();
    data->setCustomProperty("level:3,boss");
    node->addComponent(data);
    EXPECT_EQ("level:3,boss", node->getCustomProperty());

    // It derives from NodeCsb alone, so it has no components to search.
    NotANode plain;
    EXPECT_EQ("", plain.getCustomProperty());
}

} // namespace
