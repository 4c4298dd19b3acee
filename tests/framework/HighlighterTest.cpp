// The map highlighter's marks, as the recording renderer sees them drawn into its texture.
#include "framework/widgets/Highlighter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/services/Config.h"
#include "framework/services/CustomShadersCache.h"
#include "renderer/Renderer.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::render::DrawRecord;
using Kind = DrawRecord::Kind;

namespace {

// Puts a highlighter into a running scene with an iso value of 2. The harness is declared before
// the highlighter, so it is built first and destroyed last, and the handle is released while the
// engine still exists.
class HighlighterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Singlton<Config>::shared().set("isometricValue", "2");
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        highlighter = Highlighter::create();
        scene->addChild(highlighter);
        // The scene given to the director is entered on the next frame. One step completes that,
        // so the tests draw on a highlighter that is already on stage.
        harness.step();
    }

    // What one drawing call recorded.
    template <class Draw>
    std::vector<DrawRecord> record(Draw draw) {
        // The marker is taken before the call, so what SetUp and earlier draws recorded is left
        // out.
        size_t mark = platform::render::marker();
        draw();
        return platform::render::since(mark);
    }

    // Drops the target begin and end records and any clears, leaving the shapes in the order they
    // were drawn.
    static std::vector<DrawRecord> primitives(const std::vector<DrawRecord>& records) {
        std::vector<DrawRecord> out;
        for (const DrawRecord& r : records)
            if (r.kind == Kind::Primitive) out.push_back(r);
        return out;
    }

    // The tolerance is absolute because some expected coordinates are 0: the cosine of 90 degrees
    // comes out as a tiny non-zero float, which a comparison by relative precision would reject.
    static void expectNear(const Vec2& expected, const Vec2& actual) {
        EXPECT_NEAR(expected.x, actual.x, 1e-3f);
        EXPECT_NEAR(expected.y, actual.y, 1e-3f);
    }

    platform::test::Harness harness;
    // Not owned here; the director keeps the running scene alive.
    Scene* scene = nullptr;
    IntrusivePtr<Highlighter> highlighter;
    const Color4F red{1, 0, 0, 1};
};

TEST_F(HighlighterTest, NewHighlighterIsHalfOpaqueWithoutTexture) {
    EXPECT_EQ(128, highlighter->getOpacity());
    EXPECT_TRUE(highlighter->isCascadeOpacityEnabled());
    // With default settings the texture is made by the first drawing call, not by creation, by
    // entering the scene or by clear.
    EXPECT_EQ(nullptr, highlighter->getRenderTexture());
    // Nothing to clear yet.
    EXPECT_TRUE(record([&] { highlighter->clear(red); }).empty());
    EXPECT_EQ(nullptr, highlighter->getRenderTexture());
}

TEST_F(HighlighterTest, PolylineDrawsOneSegmentPerPairIntoAQuarterSizeTexture) {
    std::vector<DrawRecord> records =
        record([&] { highlighter->drawPolyline({Vec2(0, 0), Vec2(400, 0), Vec2(400, 200)}, 6.5f, red); });

    RenderTexture* texture = highlighter->getRenderTexture();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ("renderer", texture->getName());
    EXPECT_EQ(highlighter.get(), texture->getParent());
    // The enlargement undoes the reduction in the texture: a point at 400 is stored at 100 and
    // shown at 400 again.
    EXPECT_FLOAT_EQ(4, texture->getScale());
    expectNear(Vec2(683, 384), texture->getPosition());
    EXPECT_TRUE(texture->isCascadeOpacityEnabled());

    // Three points make two segments, and the whole line shares a single target begin and end: 1 +
    // 2 + 1 = 4.
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(Kind::TargetBegin, records.front().kind);
    EXPECT_EQ(Kind::TargetEnd, records.back().kind);
    std::vector<DrawRecord> segments = primitives(records);
    ASSERT_EQ(2u, segments.size());
    for (const DrawRecord& segment : segments) {
        EXPECT_EQ(platform::render::PRIMITIVE_SEGMENT, segment.primitive);
        EXPECT_EQ(texture->getTargetId(), segment.targetId);
        // The width reaches the renderer as it was passed; only the positions are divided by four.
        EXPECT_FLOAT_EQ(6.5f, segment.size);
        EXPECT_EQ(Color3B(255, 0, 0), segment.color);
    }
    // Scaled down by four into the texture.
    ASSERT_EQ(2u, segments[1].points.size());
    expectNear(Vec2(100, 0), segments[1].points[0]);
    expectNear(Vec2(100, 50), segments[1].points[1]);
}

TEST_F(HighlighterTest, FewerThanTwoPointsDrawNoSegment) {
    std::vector<DrawRecord> records = record([&] { highlighter->drawPolyline({Vec2(10, 10)}, 4, red); });
    // Only shapes are checked here, so the call is free to open and close the texture without
    // drawing.
    EXPECT_TRUE(primitives(records).empty());
}

TEST_F(HighlighterTest, CirclesAreEllipsesSquashedByTheIsoValue) {
    std::vector<DrawRecord> circles =
        primitives(record([&] { highlighter->drawCircles({Vec2(100, 100), Vec2(400, 200)}, 40, red); }));
    ASSERT_EQ(2u, circles.size());
    for (const DrawRecord& circle : circles) {
        EXPECT_EQ(platform::render::PRIMITIVE_SOLID_CIRCLE, circle.primitive);
        ASSERT_EQ(36u, circle.points.size());
    }
    // The member pointer picks x or y, so one helper measures both the width and the height of an
    // outline.
    auto extent = [](const std::vector<Vec2>& points, float Vec2::*axis) {
        auto bounds = std::minmax_element(points.begin(), points.end(),
                                          [axis](const Vec2& a, const Vec2& b) { return a.*axis < b.*axis; });
        return (*bounds.second).*axis - (*bounds.first).*axis;
    };
    // Radius 40 across, 40 / iso 2 up, both a quarter in the texture.
    EXPECT_NEAR(20, extent(circles[1].points, &Vec2::x), 1e-3f);
    // The height runs from -20 to 20 around the centre, 40 in all, and a quarter of that is 10.
    EXPECT_NEAR(10, extent(circles[1].points, &Vec2::y), 1e-2f);
    // The centre (400, 200) becomes (100, 50) in the texture, and the radius of 40 adds 10 to the
    // right.
    expectNear(Vec2(110, 50), circles[1].points[0]);   // angle 0 first
}

TEST_F(HighlighterTest, SectorIsTheCentreAndSeventeenArcPoints) {
    // The arguments after the centre are radius 100, middle direction 90 degrees and full width 60
    // degrees, so the arc reaches 30 degrees to either side.
    std::vector<DrawRecord> sectors =
        primitives(record([&] { highlighter->drawSector(Vec2(0, 0), 100, 90, 60, red); }));
    ASSERT_EQ(1u, sectors.size());
    const DrawRecord& sector = sectors[0];
    EXPECT_EQ(platform::render::PRIMITIVE_POLYGON, sector.primitive);
    EXPECT_FLOAT_EQ(2, sector.size);   // the border
    // Sixteen steps of 3.75 degrees cover the 60 and need seventeen arc points; the centre makes
    // eighteen.
    ASSERT_EQ(18u, sector.points.size());
    expectNear(Vec2(0, 0), sector.points[0]);
    // From 60 to 120 degrees in steps of 3.75; the y axis points down the map, squashed by iso.
    for (int i = 0; i <= 16; ++i) {
        float angle = (60 + i * 3.75f) * 3.14159265f / 180;
        // The index is shifted by one because the centre takes the first place.
        expectNear(Vec2(std::cos(angle) * 100 / 4, -std::sin(angle) * 50 / 4), sector.points[i + 1]);
    }
    expectNear(Vec2(0, -12.5f), sector.points[9]);   // 90 degrees: (0, -50) before the quarter scale
}

TEST_F(HighlighterTest, MarksAddUpUntilCleared) {
    highlighter->drawPolyline({Vec2(0, 0), Vec2(10, 0)}, 2, red);
    RenderTexture* texture = highlighter->getRenderTexture();
    std::vector<DrawRecord> second = record([&] { highlighter->drawPolyline({Vec2(0, 5), Vec2(10, 5)}, 2, red); });
    // The second call must draw into the same texture, since a new one would lose the first mark.
    EXPECT_EQ(texture, highlighter->getRenderTexture());
    for (const DrawRecord& r : second) EXPECT_NE(Kind::Clear, r.kind);

    std::vector<DrawRecord> cleared = record([&] {
        highlighter->clear(Color4F(0, 0, 0, 0));
        // The renderer is run inside the recorded call, so a clear that waits in its queue is
        // captured too.
        Director::getInstance()->getRenderer()->render();
    });
    ASSERT_EQ(1, std::count_if(cleared.begin(), cleared.end(), [](const DrawRecord& r) { return r.kind == Kind::Clear; }));
}

TEST_F(HighlighterTest, FullResolutionCanvasRebuiltOnEntry) {
    IntrusivePtr<Highlighter> map = Highlighter::create();
    // Both settings come before addChild, because entering the running scene is what builds the
    // texture here.
    map->setDownscale(1);
    map->setRebuildOnEnter(true);
    scene->addChild(map);
    // Holding the first texture matters for the later comparison: if it were freed, its
    // replacement could be given the same address and look unchanged. It also shows that the
    // texture exists before anything is drawn.
    IntrusivePtr<RenderTexture> first(map->getRenderTexture());
    ASSERT_NE(nullptr, first);
    EXPECT_FLOAT_EQ(1, first->getScale());
    std::vector<DrawRecord> segments =
        primitives(record([&] { map->drawPolyline({Vec2(0, 0), Vec2(400, 200)}, 2, red); }));
    ASSERT_EQ(1u, segments.size());
    // With a downscale of 1 the coordinates go through unchanged.
    expectNear(Vec2(400, 200), segments[0].points[1]);

    map->removeFromParent();
    // Adding the node again is a second entry, which must build a fresh texture. The map handle
    // keeps the node alive while it has no parent.
    scene->addChild(map);
    EXPECT_NE(first.get(), map->getRenderTexture());
    // One child means that the old texture was taken out, not left beneath the new one.
    EXPECT_EQ(1u, map->getChildren().size());
    EXPECT_EQ("renderer", map->getChildren().front()->getName());
}


// The marks show through the texture's sprite at the highlighter's half opacity, and clearing
// again and again reuses the one bloom program.
TEST(HighlighterShown, MarksAreDrawnAtHalfOpacityAndClearsShareOneProgram) {
    // Uses a harness of its own instead of the fixture, because the shader files have to be found
    // under a resource root.
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    platform::test::Harness harness(options);
    Singlton<Config>::shared().set("isometricValue", "1");
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    IntrusivePtr<Highlighter> highlighter = Highlighter::create();
    scene->addChild(highlighter);
    harness.step();
    highlighter->drawCircles({Vec2(300, 300)}, 40, Color4F(1, 1, 1, 1));
    // The first step enters the scene; this one renders a frame with the mark in it, which is the
    // frame inspected below.
    harness.step();
    RenderTexture* texture = highlighter->getRenderTexture();
    ASSERT_TRUE(texture);
    // The sprite that shows the texture is recognised by the render target's id, so other records
    // of the frame are passed over.
    const std::string key = "rendertarget#" + std::to_string(texture->getTargetId());
    int shown = 0;
    for (const DrawRecord& r : platform::render::lastFrame()) {
        if (r.textureKey != key) continue;
        ++shown;
        // The highlighter's 128 reaches the sprite by cascading through the texture node, so both
        // need cascading switched on.
        EXPECT_EQ(r.opacity, 128);
        EXPECT_EQ(r.program, "shaders/bloom.vsh+shaders/bloom.fsh");
    }
    EXPECT_EQ(shown, 1);

    const size_t programs = CustomShadersCache::shared().programCount();
    EXPECT_EQ(programs, 1u);
    for (int i = 0; i < 200; ++i) highlighter->clear(Color4F(0, 0, 0, 0));
    // A program built per clear would push the count up to 200 higher; it must stay at the one
    // counted before the loop.
    EXPECT_EQ(CustomShadersCache::shared().programCount(), programs);
}

} // namespace
