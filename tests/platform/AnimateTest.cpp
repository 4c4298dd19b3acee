// Sprite-frame animation and the flip actions.
#include <gtest/gtest.h>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;

namespace {

HarnessOptions graphicsOptions() {
    HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

// Three 8x8 cells of the atlas at x = 0, 8, 16, shown for 1, 2 and 1 units.
Animation* threeCells(float delayPerUnit, unsigned loops) {
    Vector<AnimationFrame*> frames;
    const float units[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        SpriteFrame* cell = SpriteFrame::create("atlas.png", Rect(8.0f * static_cast<float>(i), 0, 8, 8));
        frames.pushBack(AnimationFrame::create(cell, units[i], ValueMap()));
    }
    return Animation::create(frames, delayPerUnit, loops);
}

struct AnimateFixture {
    Harness harness{graphicsOptions()};
    Sprite* sprite = nullptr;
    AnimateFixture() {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();
        sprite = Sprite::create("atlas.png");   // the original frame: the whole 64x32 atlas
        scene->addChild(sprite);
    }
    float shownCell() const { return sprite->getTextureRect().origin.x; }
};

} // namespace

TEST(AnimateTest, FramesShowFromTheirStartInEveryLoopAndTheOriginalComesBack) {
    AnimateFixture f;
    Animation* animation = threeCells(0.25f, 2);   // one loop 1 s, two loops
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    ASSERT_NE(nullptr, animate);
    EXPECT_FLOAT_EQ(2.0f, animate->getDuration());
    EXPECT_EQ(animation, animate->getAnimation());
    f.sprite->runAction(animate);

    // Frames of 0.25 s. The first step counts as t = 0, so after k frames the time is (k - 1) x 0.25.
    struct Row { float time; float cell; };
    const Row rows[] = {
        {0.00f, 0}, {0.25f, 8}, {0.50f, 8}, {0.75f, 16},    // first loop
        {1.00f, 0}, {1.25f, 8}, {1.50f, 8}, {1.75f, 16},    // second loop
    };
    for (const Row& row : rows) {
        f.harness.step(0.25f);
        EXPECT_EQ(row.cell, f.shownCell()) << "at " << row.time << " s";
        EXPECT_EQ(Size(8, 8), f.sprite->getContentSize()) << "at " << row.time << " s";
    }
    f.harness.step(0.25f);   // the end: done and stopped
    EXPECT_EQ(0, f.sprite->getNumberOfRunningActions());
    EXPECT_EQ(Rect(0, 0, 64, 32), f.sprite->getTextureRect());
    EXPECT_EQ(Size(64, 32), f.sprite->getContentSize());
}

TEST(AnimateTest, WithoutRestoreTheLastFrameStays) {
    AnimateFixture f;
    f.sprite->runAction(Animate::create(threeCells(0.1f, 1)));
    f.harness.run(1.0f);
    EXPECT_EQ(0, f.sprite->getNumberOfRunningActions());
    EXPECT_EQ(Rect(16, 0, 8, 8), f.sprite->getTextureRect());
}

TEST(AnimateTest, RetimingThroughItsAnimationChangesTheLengthOfOnePlay) {
    AnimateFixture f;
    Animate* animate = Animate::create(threeCells(0.1f, 1));
    EXPECT_FLOAT_EQ(0.4f, animate->getDuration());
    // The game's way: delay per unit = wanted length / units, then init again with its own animation.
    animate->getAnimation()->setDelayPerUnit(2.0f / 4);
    ASSERT_TRUE(animate->initWithAnimation(animate->getAnimation()));
    EXPECT_FLOAT_EQ(2.0f, animate->getDuration());

    f.sprite->runAction(animate);
    f.harness.step(0.25f);
    EXPECT_EQ(0, f.shownCell());
    f.harness.step(0.25f);   // 0.25 s: still the first unit of 0.5 s
    EXPECT_EQ(0, f.shownCell());
    f.harness.step(0.25f);   // 0.5 s
    EXPECT_EQ(8, f.shownCell());
    f.harness.step(1.0f);    // 1.5 s
    EXPECT_EQ(16, f.shownCell());
    EXPECT_EQ(1, f.sprite->getNumberOfRunningActions());
}

TEST(AnimateTest, CloneAndReverseKeepTheFramesAndTheirOrder) {
    AnimateFixture f;
    Animation* animation = threeCells(0.25f, 1);
    Animate* clone = Animate::create(animation)->clone();
    EXPECT_NE(animation, clone->getAnimation());
    EXPECT_FLOAT_EQ(1.0f, clone->getDuration());
    f.sprite->runAction(Animate::create(animation)->reverse());
    f.harness.step(0.25f);
    EXPECT_EQ(16, f.shownCell());
    f.harness.run(2.0f);
    EXPECT_EQ(0, f.shownCell());
}

TEST(FlipActionsTest, FlipASpriteAndLeaveOtherNodesAlone) {
    AnimateFixture f;
    Node* plain = Node::create();
    f.sprite->getParent()->addChild(plain);
    // Made per row: each frame drains the autorelease pool.
    struct Row { FiniteTimeAction* (*make)(); bool x, y; };
    const Row rows[] = {
        {[]() -> FiniteTimeAction* { return FlipX::create(true); }, true, false},
        {[]() -> FiniteTimeAction* { return FlipY::create(true); }, true, true},
        {[]() -> FiniteTimeAction* { return FlipX::create(true)->reverse(); }, false, true},
        {[]() -> FiniteTimeAction* { return FlipY::create(false); }, false, false},
    };
    for (const Row& row : rows) {
        FiniteTimeAction* action = row.make();
        f.sprite->runAction(action);
        plain->runAction(action->clone());
        f.harness.step();
        EXPECT_EQ(row.x, f.sprite->isFlippedX());
        EXPECT_EQ(row.y, f.sprite->isFlippedY());
    }
    EXPECT_EQ(0, plain->getNumberOfRunningActions());
}
