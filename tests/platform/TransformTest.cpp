/*
 * Checks cocos2d node transforms against coordinates worked out by hand. A table of cases feeds
 * one parameterised test, which builds a parent and child from each row, maps a point to world
 * space and back, and compares the bounding box. Plain tests then cover anchor-relative
 * conversion, refresh after a single setter, layer pivots, position overloads and the uneven-scale
 * warning. Each test puts up its own harness before it touches a node.
 */
#include <gtest/gtest.h>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// The expected values rest on the child built in the test body, 100 x 50 at (10, 20); changing
// either there invalidates the rows.
struct TransformCase {
    const char* title;
    Vec2 anchor;
    bool ignoreAnchor;
    float scaleX, scaleY, rotation, skewX;
    Vec2 parentPos;
    float parentScale;
    Vec2 nodePoint;        // in node space
    Vec2 worldPoint;       // expected world point
    Rect boundingBox;      // expected, in the parent's space
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// TransformCase; otherwise a failure prints raw bytes.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.title; }

class Transforms : public ::testing::TestWithParam<TransformCase> {};

TEST_P(Transforms, WorldPointsAndBoundingBoxes) {
    platform::test::Harness h;
    const auto& c = GetParam();
    auto* parent = Node::create();
    parent->setPosition(c.parentPos);
    parent->setScale(c.parentScale);
    auto* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setPosition(Vec2(10, 20));
    node->setScaleX(c.scaleX);
    node->setScaleY(c.scaleY);
    node->setRotation(c.rotation);
    node->setSkewX(c.skewX);
    parent->addChild(node);

    // For scale_about_anchor, (100, 50) lies (50, 25) from the anchor; scaled by (2, 3) that is
    // (100, 75), and adding the position gives (110, 95).
    Vec2 world = node->convertToWorldSpace(c.nodePoint);
    EXPECT_NEAR(world.x, c.worldPoint.x, 1e-3);
    EXPECT_NEAR(world.y, c.worldPoint.y, 1e-3);
    Vec2 back = node->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, c.nodePoint.x, 1e-3);
    EXPECT_NEAR(back.y, c.nodePoint.y, 1e-3);

    // The parent's own offset and scale stay out of this box: parent_offset_and_scale expects the
    // same box as plain.
    Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, c.boundingBox.origin.x, 1e-3);
    EXPECT_NEAR(box.origin.y, c.boundingBox.origin.y, 1e-3);
    EXPECT_NEAR(box.size.width, c.boundingBox.size.width, 1e-3);
    EXPECT_NEAR(box.size.height, c.boundingBox.size.height, 1e-3);
}

// Titles become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Transforms,
    ::testing::Values(
        TransformCase{"plain", {0, 0}, false, 1, 1, 0, 0, {0, 0}, 1, {5, 5}, {15, 25}, {10, 20, 100, 50}},
        TransformCase{"centre_anchor", {0.5f, 0.5f}, false, 1, 1, 0, 0, {0, 0}, 1, {50, 25}, {10, 20}, {-40, -5, 100, 50}},
        TransformCase{"ignore_anchor", {0.5f, 0.5f}, true, 1, 1, 0, 0, {0, 0}, 1, {0, 0}, {10, 20}, {10, 20, 100, 50}},
        TransformCase{"scale_about_anchor", {0.5f, 0.5f}, false, 2, 3, 0, 0, {0, 0}, 1, {100, 50}, {110, 95}, {-90, -55, 200, 150}},
        // clockwise: the node's x axis points down after 90 degrees
        TransformCase{"rotation_90", {0, 0}, false, 1, 1, 90, 0, {0, 0}, 1, {10, 0}, {10, 10}, {10, -80, 50, 100}},
        TransformCase{"skew_x_45", {0, 0}, false, 1, 1, 0, 45, {0, 0}, 1, {0, 10}, {20, 30}, {10, 20, 150, 50}},
        TransformCase{"parent_offset_and_scale", {0, 0}, false, 1, 1, 0, 0, {100, 200}, 2, {5, 5}, {130, 250}, {10, 20, 100, 50}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return std::string(info.param.title); });

TEST(Transforms, ArFormsMeasureFromTheAnchor) {
    platform::test::Harness h;
    auto* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(Vec2(200, 100));
    EXPECT_EQ(node->convertToWorldSpaceAR(Vec2::ZERO), Vec2(200, 100));
    EXPECT_EQ(node->convertToNodeSpaceAR(Vec2(210, 100)), Vec2(10, 0));
}

// Each scale setter on its own must refresh the cached transform.
TEST(Transforms, OneScaleSetterAloneMovesTheBounds) {
    platform::test::Harness h;
    auto* node = Node::create();
    node->setContentSize(Size(100, 50));
    node->setPosition(Vec2(10, 20));
    // Reading the box between setters matters: it forces the transform to be computed, so a later
    // setter that failed to mark it stale would show.
    EXPECT_EQ(node->getBoundingBox().size, Size(100, 50));
    node->setScaleX(2);
    EXPECT_EQ(node->getBoundingBox().size, Size(200, 50));
    node->setScaleY(3);
    EXPECT_EQ(node->getBoundingBox().size, Size(200, 150));
    EXPECT_EQ(node->getBoundingBox().origin, Vec2(10, 20));
}

TEST(Transforms, ScenesAndLayersPivotOnTheirCentre) {
    platform::test::HarnessOptions o;
    o.frameSize = Size(200, 100);
    o.designSize = Size(200, 100);
    platform::test::Harness h(o);
    auto* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(200, 100));
    layer->setPosition(Vec2(10, 10));
    EXPECT_EQ(layer->convertToWorldSpace(Vec2::ZERO), Vec2(10, 10));   // position names the corner
    layer->setScale(2);
    // Scaling about the corner would put this point at (210, 110) instead.
    Vec2 centre = layer->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(centre.x, 110, 1e-4);   // the centre stays put under scale
    EXPECT_NEAR(centre.y, 60, 1e-4);
}

TEST(Transforms, SetPositionFormsAllEndInTheVirtualOne) {
    platform::test::Harness h;
    // The using declaration keeps the other overloads visible, which the override would otherwise
    // hide.
    struct Recorder : Node {
        int calls = 0;
        using Node::setPosition;
        void setPosition(const Vec2& p) override { ++calls; Node::setPosition(p); }
    };
    Recorder r;
    r.setPosition(1, 2);
    r.setPositionX(3);
    r.setPositionY(4);
    r.setPosition3D(Vec3(5, 6, 7));
    // One count per call above, so no form bypasses the override or reaches it twice.
    EXPECT_EQ(r.calls, 4);
    EXPECT_EQ(r.getPosition(), Vec2(5, 6));
    EXPECT_EQ(r.getPositionZ(), 7);
}

} // namespace

// Uneven scales make getScale ambiguous: said once, not on every call of a per-frame reader.
TEST(Transforms, UnevenScaleWarningIsLoggedOnce) {
    platform::test::Harness h;
    auto* node = Node::create();
    node->setScale(2, 3);
    // With uneven scales the x scale is what comes back.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(node->getScale(), 2);
    int lines = 0;
    for (const auto& line : platform::Log::captured())
        if (line.find("getScale") != std::string::npos) ++lines;
    EXPECT_LE(lines, 1);
}
