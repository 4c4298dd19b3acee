// Atlases of every format, sprite frames and sprites' sizes, flips, blends and draw records.
#include <gtest/gtest.h>

#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/PlatformLog.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "testing/Harness.h"
#include "testing/RecordingRenderer.h"

using namespace cocos2d;
using platform::render::DrawRecord;

namespace {

// Checks how atlas files become sprite frames, how sprites take size, colour and blend from them,
// and which quads reach the renderer. Each test first builds its own harness on the graphics
// fixtures and then uses the frame, texture and animation caches. Some tests read the sprite's
// properties straight away. Others put a named sprite in a running scene, step one frame and read
// the recorded quads, whose corner 0 is the picture's bottom left and corner 2 its top right.
// Those records change only when a frame is drawn, so a step must follow each change.
platform::test::HarnessOptions graphicsOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

// One plist with what differs between the atlases: the key its texture is cached under and whether
// hero is packed rotated. Everything else the test expects is the same for the four rows.
struct AtlasRow {
    const char* plist;
    const char* texture;
    bool heroRotated;
};

class AtlasFormatTest : public ::testing::TestWithParam<AtlasRow> {};

// Runs once for each row, with a new harness each time, so frames from one plist cannot answer for
// another.
TEST_P(AtlasFormatTest, FramesCarryRectOffsetOriginalSizeAndRotation) {
    platform::test::Harness h(graphicsOptions());
    const AtlasRow& row = GetParam();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(row.plist);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(row.plist));

    SpriteFrame* hero = cache->getSpriteFrameByName("hero");
    ASSERT_NE(nullptr, hero);
    // The rectangle is 10 by 20 whether or not the frame is packed rotated: it gives the upright
    // size, and isRotated() alone tells how the pixels lie in the atlas.
    EXPECT_EQ(Rect(2, 4, 10, 20), hero->getRect());
    EXPECT_EQ(Vec2(1, -2), hero->getOffset());
    EXPECT_EQ(Size(14, 26), hero->getOriginalSize());
    EXPECT_EQ(row.heroRotated, hero->isRotated());
    ASSERT_NE(nullptr, hero->getTexture());
    // Compares pointers, so the frame has to share the texture held in the cache and not load a
    // copy of its own.
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey(row.texture), hero->getTexture());

    SpriteFrame* coin = cache->getSpriteFrameByName("coin");
    ASSERT_NE(nullptr, coin);
    EXPECT_EQ(Rect(20, 0, 8, 8), coin->getRect());
    EXPECT_FALSE(coin->isRotated());
    EXPECT_EQ(Size(8, 8), coin->getOriginalSize());
}

INSTANTIATE_TEST_SUITE_P(Formats, AtlasFormatTest,
                         ::testing::Values(AtlasRow{"atlas0.plist", "atlas.png", false},
                                           AtlasRow{"atlas1.plist", "atlas1.png", false},
                                           AtlasRow{"atlas2.plist", "atlas.png", true},
                                           AtlasRow{"atlas3.plist", "atlas.png", true}));

// Names are shared between the loaded files, so the order of loading decides which frame a name
// gives.
TEST(SpriteFrameCacheTest, FirstFrameOfANameWinsAliasesResolveUnknownNamesLog) {
    platform::test::Harness h(graphicsOptions());
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("atlas2.plist");
    // Kept to compare by pointer later. This hero is rotated and the one in atlas0.plist is not,
    // so the flag also shows which of them survived.
    SpriteFrame* first = cache->getSpriteFrameByName("hero");
    cache->addSpriteFramesWithFile("atlas0.plist");   // hero again, unrotated
    EXPECT_EQ(first, cache->getSpriteFrameByName("hero"));
    EXPECT_TRUE(cache->getSpriteFrameByName("hero")->isRotated());

    // This file brings the alias. It resolves through the name hero, which still belongs to the
    // first file, so the alias gives that first frame too.
    cache->addSpriteFramesWithFile("atlas3.plist");
    EXPECT_EQ(first, cache->getSpriteFrameByName("hero_alias"));

    // Empties the log so that the match below can only come from this lookup.
    platform::Log::clear();
    EXPECT_EQ(nullptr, cache->getSpriteFrameByName("nobody"));
    EXPECT_TRUE(platform::Log::contains("nobody"));

    // Removal goes by the names listed in the file. Coin is gone afterwards although atlas0.plist
    // lists it as well, because only the first file's frame was ever kept.
    cache->removeSpriteFramesFromFile("atlas2.plist");
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("atlas2.plist"));
    platform::Log::clear();
    EXPECT_EQ(nullptr, cache->getSpriteFrameByName("coin"));
}

// The frame must hold the very texture cached under "atlas.png", so the test compares objects and
// not file names.
TEST(SpriteFrameCacheTest, TheTextureFileNameWinsOverTheRealOne) {
    platform::test::Harness h(graphicsOptions());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas_names.plist");
    SpriteFrame* gem = SpriteFrameCache::getInstance()->getSpriteFrameByName("gem");
    ASSERT_NE(nullptr, gem);
    EXPECT_EQ(Director::getInstance()->getTextureCache()->getTextureForKey("atlas.png"), gem->getTexture());
}

// The game derives its own cache and reads the frames map directly.
class OwnFrameCache : public SpriteFrameCache {
public:
    // Counts the frames themselves; an alias would not add to it.
    ssize_t frameCount() const { return _spriteFrames.size(); }
    // Reads the map without alias lookup or logging; a name that is not there gives null.
    SpriteFrame* raw(const std::string& name) const { return _spriteFrames.at(name); }
    // Drops a single frame but leaves the file marked as loaded, the state needed to see whether a
    // second load reads the file again.
    void forget(const std::string& name) { _spriteFrames.erase(name); }
};

TEST(SpriteFrameCacheTest, ALoadedFileIsNotReadAgain) {
    platform::test::Harness h(graphicsOptions());
    // Made with new, so the test holds the one reference and must call init() before use and
    // release() at the end.
    auto* own = new OwnFrameCache();
    ASSERT_TRUE(own->init());
    own->addSpriteFramesWithFile("atlas0.plist");
    own->forget("coin");
    // Reading the file again would put coin back. Its absence, with hero still there, shows that
    // the call stopped at the loaded mark.
    own->addSpriteFramesWithFile("atlas0.plist");
    EXPECT_EQ(nullptr, own->raw("coin"));
    EXPECT_NE(nullptr, own->raw("hero"));
    own->release();
}

TEST(SpriteFrameCacheTest, ASubclassOwnsItsFramesAndReleasesOnlyItsReferences) {
    platform::test::Harness h(graphicsOptions());
    auto* own = new OwnFrameCache();
    ASSERT_TRUE(own->init());
    own->addSpriteFramesWithFile("atlas0.plist");
    EXPECT_EQ(2, own->frameCount());
    SpriteFrame* hero = own->raw("hero");
    ASSERT_NE(nullptr, hero);
    // An extra reference keeps hero alive past the cache, so that its count can be read
    // afterwards.
    hero->retain();
    // The subclass fills its own map, so the shared cache knows nothing of these frames.
    EXPECT_EQ(nullptr, SpriteFrameCache::getInstance()->getSpriteFrameByName("coin"));
    delete own;
    // Objects from the create functions may still have a release waiting in the pool. Draining it
    // first leaves only real owners in the count.
    platform::test::drainPool();
    // The one reference left is the test's own, so the deleted cache gave back exactly what it had
    // taken. The texture stays because the texture cache holds it too.
    EXPECT_EQ(1u, hero->getReferenceCount());
    EXPECT_NE(nullptr, Director::getInstance()->getTextureCache()->getTextureForKey("atlas.png"));
    hero->release();
}

TEST(SpriteTest, ContentSizeFollowsTheFrameAndTheTextureRect) {
    platform::test::Harness h(graphicsOptions());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas2.plist");

    Sprite* empty = Sprite::create();
    ASSERT_NE(nullptr, empty);
    // A sprite without a picture is valid and has no size, whereas a named file that cannot be
    // loaded gives null instead of an empty sprite.
    EXPECT_EQ(Size::ZERO, empty->getContentSize());
    EXPECT_EQ(nullptr, Sprite::create("missing.png"));

    Sprite* whole = Sprite::create("atlas.png");
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(Size(64, 32), whole->getContentSize());
    EXPECT_EQ(Vec2(0.5f, 0.5f), whole->getAnchorPoint());
    // The content size follows the new rectangle, not the texture's 64 by 32.
    whole->setTextureRect(Rect(4, 4, 6, 5));
    EXPECT_EQ(Size(6, 5), whole->getContentSize());

    Sprite* hero = Sprite::createWithSpriteFrameName("hero");
    ASSERT_NE(nullptr, hero);
    // The size is the untrimmed 14 by 26, while the quad is the trimmed 10 by 20, centred and then
    // moved by the offset (1, -2): x = (14 - 10) / 2 + 1 = 3 and y = (26 - 20) / 2 - 2 = 1.
    EXPECT_EQ(Size(14, 26), hero->getContentSize());
    EXPECT_TRUE(hero->isTextureRectRotated());
    // Trimmed: the quad sits inside the original size, moved by the offset.
    EXPECT_EQ(Rect(3, 1, 10, 20), hero->getQuadRect());

    // Changing the frame replaces size, rectangle and rotation together. A rotation left over from
    // hero would draw coin with the wrong texture corners.
    hero->setSpriteFrame("coin");
    EXPECT_EQ(Size(8, 8), hero->getContentSize());
    EXPECT_EQ(Rect(20, 0, 8, 8), hero->getTextureRect());
    EXPECT_FALSE(hero->isTextureRectRotated());
    EXPECT_TRUE(hero->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("coin")));

    // A whole file after a trimmed frame fills its content size again.
    Sprite* trimmed = Sprite::createWithSpriteFrameName("hero");
    // Loading by file name drops the old frame's rectangle, offset and rotation. With the old
    // offset kept, the quad would not start at (0, 0).
    trimmed->setTexture("ball.png");
    EXPECT_EQ(Size(10, 10), trimmed->getContentSize());
    EXPECT_EQ(Rect(0, 0, 10, 10), trimmed->getQuadRect());
    EXPECT_FALSE(trimmed->isTextureRectRotated());

    Sprite* rect = Sprite::create("atlas.png", Rect(0, 0, 16, 8));
    ASSERT_NE(nullptr, rect);
    EXPECT_EQ(Size(16, 8), rect->getContentSize());
    // The 16 by 8 rectangle belonged to the old picture; the new one is shown whole, at 8 by 4.
    rect->setTexture("opaque.png");
    EXPECT_EQ(Size(8, 4), rect->getContentSize());
}

// A picture scaled unevenly and anchored at its corner is drawn at its whole scaled size from
// its position, whether the anchor came before or after the picture (a world map is placed so).
TEST(SpriteTest, AScaledPictureAnchoredAtItsCornerCoversItsWholeScaledSize) {
    for (bool anchorFirst : {true, false}) {
        SCOPED_TRACE(anchorFirst ? "anchor before the picture" : "anchor after the picture");
        // Built inside the loop, so each order starts with a new Director and an empty scene.
        platform::test::Harness h(graphicsOptions());
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        Sprite* picture = Sprite::create();
        if (anchorFirst) picture->setAnchorPoint(Vec2::ZERO);
        picture->setTexture("atlas.png");
        picture->setTextureRect(Rect(0, 0, 64, 32));
        if (!anchorFirst) picture->setAnchorPoint(Vec2::ZERO);
        // Different factors for x and y, so mixing up the axes would show in the far corner.
        picture->setScale(17.75f, 13.34f);
        picture->setName("picture");
        scene->addChild(picture);
        h.step();
        // Points into the last frame's records, so it is good only until the next step; none
        // follows before it is read.
        const platform::render::DrawRecord* drawn = nullptr;
        for (const auto& record : platform::render::lastFrame())
            if (record.name == "picture") drawn = &record;
        ASSERT_NE(drawn, nullptr);
        // With the default centre anchor this corner would lie at half the scaled size to the left
        // and below, about (-568, -213).
        EXPECT_NEAR(drawn->corners[0].x, 0, 0.01f);
        EXPECT_NEAR(drawn->corners[0].y, 0, 0.01f);
        // 64 * 17.75 = 1136 and 32 * 13.34 = 426.88. The tolerance is wider than at the origin
        // because rounding grows with the size of the numbers.
        EXPECT_NEAR(drawn->corners[2].x, 64 * 17.75f, 0.05f);
        EXPECT_NEAR(drawn->corners[2].y, 32 * 13.34f, 0.05f);
    }
}

TEST(SpriteTest, BlendFollowsPremultipliedTexturesAndOpacityScalesTheirColour) {
    platform::test::Harness h(graphicsOptions());
    Sprite* alpha = Sprite::create("atlas.png");
    Sprite* opaque = Sprite::create("opaque.png");
    ASSERT_TRUE(alpha && opaque);
    // The default blend follows the texture: atlas.png is held premultiplied and opaque.png is
    // not.
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, alpha->getBlendFunc());
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, opaque->getBlendFunc());
    alpha->setColor(Color3B(200, 100, 50));
    alpha->setOpacity(128);
    opaque->setColor(Color3B(200, 100, 50));
    opaque->setOpacity(128);
    // Premultiplied colour has to be scaled by the opacity as well: 200 * 128 / 255 = 100.4,
    // stored as 100, and likewise 50 and 25. The other sprite keeps its colour and carries the
    // opacity in alpha alone.
    EXPECT_EQ(Color4B(100, 50, 25, 128), alpha->getQuadColor());
    EXPECT_EQ(Color4B(200, 100, 50, 128), opaque->getQuadColor());
}

// A chosen blend stays while the picture stays; a new texture brings its own default back.
TEST(SpriteTest, AChosenBlendLastsUntilTheTextureChanges) {
    platform::test::Harness h(graphicsOptions());
    Sprite* s = Sprite::create("atlas.png");
    ASSERT_NE(nullptr, s);
    s->setBlendFunc(BlendFunc::ADDITIVE);
    // Setting the texture already in use is no change, and neither is naming its file below, since
    // the cache returns the same object for that name.
    s->setTexture(s->getTexture());
    EXPECT_EQ(BlendFunc::ADDITIVE, s->getBlendFunc());
    s->setTexture("atlas.png");
    EXPECT_EQ(BlendFunc::ADDITIVE, s->getBlendFunc());
    s->setTexture("opaque.png");
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, s->getBlendFunc());

    // With no texture to follow, the default is the blend for colour that is not premultiplied.
    Sprite* empty = Sprite::create();
    EXPECT_EQ(BlendFunc::ALPHA_NON_PREMULTIPLIED, empty->getBlendFunc());
}

TEST(SpriteTest, DrawRecordsTheQuadInWorldPointsWithFlipsSwappingCorners) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* s = Sprite::create("atlas.png", Rect(0, 0, 10, 20));
    s->setName("s");
    s->setPosition(100, 50);   // anchor (0.5, 0.5): quad from (95, 40) to (105, 60)
    scene->addChild(s);
    h.step();
    const auto& frame = platform::render::lastFrame();
    // The scene draws nothing of its own, so the sprite's quad is the only record and index 0 is
    // sure to be it.
    ASSERT_EQ(1u, frame.size());
    const DrawRecord& r = frame[0];
    EXPECT_EQ(DrawRecord::Kind::Quad, r.kind);
    EXPECT_EQ("s", r.name);
    EXPECT_NE(std::string::npos, r.textureKey.find("atlas.png"));
    EXPECT_EQ(Rect(0, 0, 10, 20), r.textureRect);
    EXPECT_EQ(Vec2(95, 40), r.corners[0]);
    EXPECT_EQ(Vec2(105, 60), r.corners[2]);
    EXPECT_FALSE(r.program.empty());

    // The flip swaps the corners' x and leaves the area covered alone: corner 0 goes from 95 to
    // 105 and corner 2 from 105 to 95.
    s->setFlippedX(true);
    h.step();
    EXPECT_EQ(Vec2(105, 40), platform::render::lastFrame()[0].corners[0]);
    EXPECT_EQ(Vec2(95, 60), platform::render::lastFrame()[0].corners[2]);
}

// The records of the last frame drawn by the nodes of one name.
std::vector<DrawRecord> drawnBy(const std::string& name) {
    // Returns copies in drawing order, so callers can index the slices and keep the result across
    // later steps.
    std::vector<DrawRecord> drawn;
    for (const DrawRecord& record : platform::render::lastFrame())
        if (record.name == name) drawn.push_back(record);
    return drawn;
}

// A nine-sliced picture of 24x12 (corners of 4 left and right, 3 at top and bottom) drawn at
// 100x30: each slice is one quad; corners keep their size, edges stretch along themselves only.
TEST(SpriteTest, ANineSlicedPictureKeepsItsCornersAndStretchesItsEdgesAndCentre) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* panel = Sprite::create("atlas.png", Rect(8, 4, 24, 12));
    ASSERT_NE(nullptr, panel);
    panel->setName("panel");
    panel->setAnchorPoint(Vec2::ZERO);
    panel->setPosition(10, 20);
    // Given in the picture's own points from its top left. The margins are what is left around it:
    // 4 on the left, 24 - 4 - 16 = 4 on the right, 3 at the top and 12 - 3 - 6 = 3 at the bottom.
    panel->setCenterRect(Rect(4, 3, 16, 6));
    // The fixed corners take 8 of the width and 6 of the height, so the centre stretches to 92 by
    // 24.
    panel->setContentSize(Size(100, 30));
    scene->addChild(panel);
    h.step();

    // Pairs the source of a slice with its place on screen. The two y axes run opposite ways, so
    // the bottom row has the largest texture y, 4 + 12 - 3 = 13, and the smallest drawn y, 20.
    struct Slice {
        Rect texture;   // in the atlas, y down
        Rect drawn;     // in the world, y up
    };
    // Listed in the order the slices are drawn: rows from bottom to top, each from left to right.
    // The loop matches them by index, so this order is part of what is tested.
    const Slice expected[] = {
        {Rect(8, 13, 4, 3), Rect(10, 20, 4, 3)},        // bottom-left corner
        {Rect(12, 13, 16, 3), Rect(14, 20, 92, 3)},     // bottom edge
        {Rect(28, 13, 4, 3), Rect(106, 20, 4, 3)},      // bottom-right corner
        {Rect(8, 7, 4, 6), Rect(10, 23, 4, 24)},        // left edge
        {Rect(12, 7, 16, 6), Rect(14, 23, 92, 24)},     // centre
        {Rect(28, 7, 4, 6), Rect(106, 23, 4, 24)},      // right edge
        {Rect(8, 4, 4, 3), Rect(10, 47, 4, 3)},         // top-left corner
        {Rect(12, 4, 16, 3), Rect(14, 47, 92, 3)},      // top edge
        {Rect(28, 4, 4, 3), Rect(106, 47, 4, 3)},       // top-right corner
    };
    std::vector<DrawRecord> drawn = drawnBy("panel");
    ASSERT_EQ(9u, drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        const DrawRecord& r = drawn[i];
        EXPECT_EQ(expected[i].texture, r.textureRect);
        // Two opposite corners are enough to fix an upright rectangle, so the other two are not
        // compared.
        EXPECT_EQ(expected[i].drawn.origin, r.corners[0]);
        EXPECT_EQ(Vec2(expected[i].drawn.getMaxX(), expected[i].drawn.getMaxY()), r.corners[2]);
    }

    // Smaller than its corners: the corners shrink alike and nothing overlaps.
    panel->setContentSize(Size(4, 3));
    // The corners need 8 by 6 but only 4 by 3 is there, so they are halved to 2 by 1.5. Nothing is
    // left for the edges and centre, and those five empty slices are not drawn.
    h.step();
    drawn = drawnBy("panel");
    ASSERT_EQ(4u, drawn.size());
    EXPECT_EQ(Vec2(10, 20), drawn[0].corners[0]);
    EXPECT_EQ(Vec2(12, 21.5f), drawn[0].corners[2]);
    // The last of the four is the top-right corner, which ends exactly at the panel's far edge: 10
    // + 4 and 20 + 3.
    EXPECT_EQ(Vec2(14, 23), drawn[3].corners[2]);

    // No centre rectangle: one quad over the picture's own size, as before.
    panel->setCenterRect(Rect());
    // The content size was still 4 by 3 from the step before, so it is set back to the picture's
    // own.
    panel->setContentSize(Size(24, 12));
    h.step();
    drawn = drawnBy("panel");
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(Rect(8, 4, 24, 12), drawn[0].textureRect);
}

// A flipped panel mirrors its slices: the left corner's picture is drawn at the right.
TEST(SpriteTest, AFlippedNineSlicedPictureMirrorsItsSlices) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* panel = Sprite::create("atlas.png", Rect(0, 0, 24, 12));
    panel->setName("panel");
    panel->setAnchorPoint(Vec2::ZERO);
    panel->setCenterRect(Rect(4, 3, 16, 6));
    panel->setContentSize(Size(100, 30));
    panel->setFlippedX(true);
    scene->addChild(panel);
    h.step();
    const std::vector<DrawRecord> drawn = drawnBy("panel");
    ASSERT_EQ(9u, drawn.size());
    // The first slice still takes the bottom-left part of the texture, y = 12 - 3 = 9. The flip
    // changes where a slice lands, not the order of drawing.
    EXPECT_EQ(Rect(0, 9, 4, 3), drawn[0].textureRect);
    // Its bottom-left texture corner lands at the panel's right edge.
    EXPECT_EQ(Vec2(100, 0), drawn[0].corners[0]);
    // Mirroring turns x into 100 - x, so the slice that ran from 0 to 4 now runs from 100 to 96.
    EXPECT_EQ(Vec2(96, 3), drawn[0].corners[2]);
}

TEST(AnimationTest, DurationIsUnitsTimesDelayAndTheCacheHoldsByName) {
    platform::test::Harness h(graphicsOptions());
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas3.plist");
    Vector<SpriteFrame*> frames;
    frames.pushBack(SpriteFrameCache::getInstance()->getSpriteFrameByName("hero"));
    frames.pushBack(SpriteFrameCache::getInstance()->getSpriteFrameByName("coin"));
    // Two frames of one delay unit at 0.25 s each give 0.5 s. The three loops are kept apart and
    // do not lengthen the duration.
    Animation* a = Animation::createWithSpriteFrames(frames, 0.25f, 3);
    EXPECT_FLOAT_EQ(0.5f, a->getDuration());
    EXPECT_EQ(3u, a->getLoops());
    a->getFrames().at(1)->setDelayUnits(3);
    // Handing the same frames back makes the animation add up its units again: (1 + 3) * 0.25 =
    // 1.0 s.
    a->setFrames(a->getFrames());
    EXPECT_FLOAT_EQ(1.0f, a->getDuration());

    AnimationCache::getInstance()->addAnimation(a, "walk");
    // The cache gives back the same object, not a copy, so a later change to the animation is seen
    // by everyone who looks it up.
    EXPECT_EQ(a, AnimationCache::getInstance()->getAnimation("walk"));
    AnimationCache::getInstance()->removeAnimation("walk");
    EXPECT_EQ(nullptr, AnimationCache::getInstance()->getAnimation("walk"));
}

} // namespace
