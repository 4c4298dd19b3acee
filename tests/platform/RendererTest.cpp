// The recorded draw list: order, cascaded colour and opacity, render targets, clipping and
// the progress timer's geometry; GL programs.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/ClippingRectangleNode.h"
#include "2d/DrawNode.h"
#include "2d/Layer.h"
#include "2d/ProgressTimer.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "base/PlatformLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLShim.h"
#include "renderer/Renderer.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::render::DrawRecord;
using Kind = DrawRecord::Kind;

namespace {

// The resource root lets the tests name images and shaders by bare relative paths, such as
// "ball.png" and "shaders/tint.vsh".
platform::test::HarnessOptions graphicsOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

// The name is what the draw records are looked up by. The sprite comes back autoreleased, so a
// caller must give it a parent or retain it before the pool is drained. ball.png is 10 pixels wide
// and the sprite is centred on its position, so one at (10, 10) has its bottom-left corner at (5,
// 5).
Sprite* namedSprite(const char* name, const Vec2& position = Vec2::ZERO) {
    Sprite* s = Sprite::create("ball.png");
    s->setName(name);
    s->setPosition(position);
    return s;
}

// Keeps every record in draw order, whatever its kind, so comparing the whole result also catches
// an extra, missing or repeated draw.
std::vector<std::string> names(const std::vector<DrawRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.name);
    return out;
}

// Gives the first record with that name, or null if there is none. The result points into the
// vector passed in, so it must not outlive it or be kept across a change to it.
const DrawRecord* find(const std::vector<DrawRecord>& records, const std::string& name) {
    for (const auto& r : records)
        if (r.name == name) return &r;
    return nullptr;
}

// Compares with a tolerance because the points have gone through float transforms, where exact
// equality could fail on rounding.
void expectNear(const Vec2& expected, const Vec2& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-3f);
    EXPECT_NEAR(expected.y, actual.y, 1e-3f);
}

// Order is decided by global z first, then by the tree with its local z, and tint and opacity
// multiply down from parent to child.
TEST(RendererTest, DrawListFollowsTreeOrderGlobalZAndCascadedColour) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);

    Node* group = Node::create();
    // Cascading is off by default on a plain Node. Without these two calls the children would be
    // drawn with their own colour and opacity, and the group's values would not reach them.
    group->setCascadeOpacityEnabled(true);
    group->setCascadeColorEnabled(true);
    group->setOpacity(128);
    group->setColor(Color3B(255, 0, 0));
    scene->addChild(group);
    group->addChild(namedSprite("behind"), -1);
    group->addChild(namedSprite("front"), 1);
    Sprite* inner = namedSprite("inner");
    // Multiplied by the group's (255, 0, 0), this gives (255, 0, 0): the green of 128 and the blue
    // of 255 both meet a zero. Opacity gives 128 * 128 / 255 = 64.25, recorded as 64.
    inner->setColor(Color3B(255, 128, 255));
    inner->setOpacity(128);
    group->addChild(inner, 0);

    // The local z of overlay (-5) and underlay (5) pull against their global z (1 and -1). The
    // expected order, underlay first and overlay last, can therefore only come from the global
    // value.
    Sprite* last = namedSprite("overlay");
    last->setGlobalZOrder(1);
    scene->addChild(last, -5);
    Sprite* first = namedSprite("underlay");
    first->setGlobalZOrder(-1);
    scene->addChild(first, 5);
    // Local z 2 puts the layer after the whole group, which sits at 0, but still before overlay,
    // since the layer's global z is the default 0.
    auto* layer = LayerColor::create(Color4B(0, 0, 255, 255), 10, 10);
    layer->setName("layer");
    scene->addChild(layer, 2);
    h.step();

    const auto& frame = platform::render::lastFrame();
    EXPECT_EQ((std::vector<std::string>{"underlay", "behind", "inner", "front", "layer", "overlay"}), names(frame));
    const DrawRecord* behind = find(frame, "behind");
    ASSERT_NE(nullptr, behind);
    EXPECT_EQ(Color3B(255, 0, 0), behind->color);
    EXPECT_EQ(128, behind->opacity);
    const DrawRecord* innerRecord = find(frame, "inner");
    EXPECT_EQ(Color3B(255, 0, 0), innerRecord->color);
    EXPECT_EQ(64, innerRecord->opacity);
    EXPECT_EQ(Color3B::WHITE, find(frame, "overlay")->color);
    EXPECT_EQ(255, find(frame, "overlay")->opacity);

    // Changing the parent later reaches the children at the next frame.
    group->setOpacity(255);
    // At a group opacity of 255 the product is each child's own value: 255 for behind, 128 for
    // inner. Had the earlier product of 64 been stored as inner's own opacity, 128 could not come
    // back.
    h.step();
    EXPECT_EQ(255, find(platform::render::lastFrame(), "behind")->opacity);
    EXPECT_EQ(128, find(platform::render::lastFrame(), "inner")->opacity);
}

TEST(RendererTest, RenderTextureBracketsWhatIsVisitedBetweenBeginAndEnd) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();

    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(nullptr, rt);
    rt->setName("rt");
    rt->setPosition(200, 100);
    scene->addChild(rt);
    Sprite* a = namedSprite("a", Vec2(10, 10));
    Sprite* b = namedSprite("b", Vec2(30, 10));
    // These sprites get no parent, so only the autorelease pool holds them. The extra references
    // keep them alive through the h.step() below and the later visits, and are given back at the
    // end of the test.
    a->retain();
    b->retain();

    // begin, visit and end only queue work; the records appear when render() runs. The five
    // expected are target begin, clear, a, b and target end.
    rt->beginWithClear(0, 0, 0, 0);
    a->visit();
    b->visit();
    rt->end();
    Director::getInstance()->getRenderer()->render();
    const auto direct = platform::render::lastFrame();
    ASSERT_EQ(5u, direct.size());
    EXPECT_EQ(Kind::TargetBegin, direct[0].kind);
    EXPECT_EQ(Kind::Clear, direct[1].kind);
    EXPECT_EQ("a", direct[2].name);
    EXPECT_EQ("b", direct[3].name);
    EXPECT_EQ(Kind::TargetEnd, direct[4].kind);
    // The bracketing records carry the target's id as well, not just the sprites drawn between
    // them.
    for (const auto& r : direct) EXPECT_EQ(rt->getTargetId(), r.targetId);
    expectNear(Vec2(5, 5), direct[2].corners[0]);   // world points, bottom-left origin

    // Inside a frame: the render texture's own sprite draws on screen, centred on its origin.
    h.step();
    const auto& frame = platform::render::lastFrame();
    // Only the texture's sprite is drawn, as a and b are not in the scene. At (200, 100) with size
    // 64 x 32 it spans x 168 to 232 and y 84 to 116, and the flip puts corner 0 at the top left
    // instead of the bottom left.
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ("rendertarget#" + std::to_string(rt->getTargetId()), frame[0].textureKey);
    EXPECT_EQ(0, frame[0].targetId);
    expectNear(Vec2(168, 116), frame[0].corners[0]);   // flipped vertically: texture bottom at the top
    expectNear(Vec2(232, 84), frame[0].corners[2]);
    EXPECT_EQ(BlendFunc::ALPHA_PREMULTIPLIED, frame[0].blend);

    // One node visited twice before a render (into the target, then moved, on screen) draws twice.
    rt->begin();
    // Each visit must capture the transform of that moment. If the queue read the node's position
    // at render time, both draws would land at (95, 45) instead of the first staying at (5, 5).
    a->visit();
    rt->end();
    a->setPosition(Vec2(100, 50));
    a->visit();
    Director::getInstance()->getRenderer()->render();
    const auto twice = platform::render::lastFrame();
    // begin, a, end, a: without a clear the target's sprite is at index 1 and the on-screen one at
    // index 3.
    ASSERT_EQ(4u, twice.size());
    EXPECT_EQ(rt->getTargetId(), twice[1].targetId);
    expectNear(Vec2(5, 5), twice[1].corners[0]);
    EXPECT_EQ(0, twice[3].targetId);
    expectNear(Vec2(95, 45), twice[3].corners[0]);
    a->release();
    b->release();
}

// A node that dies between its visit and the render takes its draw out of the queue.
TEST(RendererTest, ANodeGoneBeforeTheRenderDrawsNothing) {
    // Two sprites are queued and one is destroyed before the render, so the queue must drop that
    // sprite's draw and keep the other's.
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Sprite* kept = namedSprite("kept", Vec2(10, 10));
    Sprite* gone = namedSprite("gone", Vec2(30, 10));
    kept->retain();
    gone->retain();
    // gone is queued ahead of kept, so taking its draw out must leave a later entry intact.
    gone->visit();
    kept->visit();
    // Gives back the test's own reference, leaving the pool's. kept survives the drain below
    // because its retain is still outstanding.
    gone->release();
    platform::test::drainPool();   // the last reference: gone dies here
    Director::getInstance()->getRenderer()->render();
    const auto frame = platform::render::lastFrame();
    ASSERT_EQ(1u, frame.size());
    EXPECT_EQ("kept", frame[0].name);
    kept->release();
}

// A node that has what was queued so far drawn at once, as the game's blur layer does.
class FlushingNode : public Node {
public:
    // Returns an autoreleased node, so the caller must add it to a parent or retain it before the
    // pool is drained.
    static FlushingNode* create() {
        auto* n = new FlushingNode();
        n->init();
        n->autorelease();
        return n;
    }
    // The first render draws what earlier siblings queued; the second draws this node's children
    // before later siblings are visited. The using declaration below keeps the visit() without
    // arguments callable, which this override would otherwise hide.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        renderer->render();
        Node::visit(renderer, parentTransform, parentFlags);
        renderer->render();
    }
    using Node::visit;
};

// Renders in the middle of a frame add to that frame; a render outside any frame is its own.
TEST(RendererTest, ALastFrameHoldsEveryRenderOfTheFrame) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    scene->addChild(namedSprite("before"));
    FlushingNode* flushing = FlushingNode::create();
    flushing->addChild(namedSprite("inside"));
    scene->addChild(flushing);
    scene->addChild(namedSprite("after"));
    h.step();
    // The frame is drawn in several renders: before is flushed on entry to the flushing node,
    // inside on leaving it, and after once the visit has moved on. If each render started a new
    // list, the earlier names would be lost.
    EXPECT_EQ((std::vector<std::string>{"before", "inside", "after"}), names(platform::render::lastFrame()));

    Sprite* alone = namedSprite("alone");
    alone->retain();
    alone->visit();
    // No frame is running here, so this render replaces the list instead of adding to it. The step
    // further down likewise starts afresh, without alone.
    Director::getInstance()->getRenderer()->render();
    EXPECT_EQ((std::vector<std::string>{"alone"}), names(platform::render::lastFrame()));
    alone->release();
    h.step();
    EXPECT_EQ((std::vector<std::string>{"before", "inside", "after"}), names(platform::render::lastFrame()));
}

TEST(RendererTest, ClippingNodesSetTheScissorAroundTheirChildrenAndIntersect) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    // With its position of (50, 50) the outer clip covers world (50, 50) to (150, 150).
    auto* outer = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    outer->setPosition(50, 50);
    scene->addChild(outer);
    outer->addChild(namedSprite("outerChild"));
    auto* inner = ClippingRectangleNode::create(Rect(0, 0, 100, 100));
    inner->setPosition(60, 70);   // world (110, 120)-(210, 220): meets the outer in (110, 120)-(150, 150)
    outer->addChild(inner);
    inner->addChild(namedSprite("innerChild"));
    scene->addChild(namedSprite("after"));
    h.step();

    std::vector<std::string> script;
    std::vector<Rect> boxes;
    for (const auto& r : platform::render::lastFrame()) {
        switch (r.kind) {
        case Kind::ScissorOn: script.push_back("on"); break;
        case Kind::ScissorOff: script.push_back("off"); break;
        // The script and the boxes grow together, so boxes[i] is the rectangle of the i-th "box"
        // in the script.
        case Kind::ScissorBox: script.push_back("box"); boxes.push_back(r.box); break;
        case Kind::Quad: script.push_back(r.name); break;
        default: break;
        }
    }
    // The scissor is switched on and off once, by the outer node. The inner one only narrows the
    // box and afterwards sets the outer box again, so that anything drawn later in the outer node
    // is clipped correctly.
    EXPECT_EQ((std::vector<std::string>{"on", "box", "outerChild", "box", "innerChild", "box", "off", "after"}),
              script);
    ASSERT_EQ(3u, boxes.size());
    EXPECT_EQ(Rect(50, 50, 100, 100), boxes[0]);
    // The overlap of the two clips: 150 - 110 = 40 wide and 150 - 120 = 30 high.
    EXPECT_EQ(Rect(110, 120, 40, 30), boxes[1]);
    EXPECT_EQ(Rect(50, 50, 100, 100), boxes[2]);
    EXPECT_FALSE(Director::getInstance()->getOpenGLView()->isScissorEnabled());
}

TEST(RendererTest, ShimCallsUpdateTheMirror) {
    platform::test::Harness h(graphicsOptions());
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 20, 30, 40);
    GLint box[4] = {};
    // GL returns the box as x, y, width, height, so index 0 is the 10 and index 3 the 40 passed to
    // glScissor.
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(10, box[0]);
    EXPECT_EQ(40, box[3]);
    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_EQ((BlendFunc{GL_ONE, GL_ONE}), gl::currentBlendFunc());
    glDisable(GL_SCISSOR_TEST);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

struct BarRow {
    Vec2 midpoint;
    Vec2 rate;
    float percentage;
    Rect visible;   // 0..1 of the sprite
};

// On an axis with rate 1 the visible length is the percentage, and with rate 0 it is the full
// side. The origin is midpoint * (1 - length): midpoint x 1 at 25 % gives 1 * 0.75 = 0.75, and
// midpoint 0.5 at 50 % gives 0.25.
TEST(ProgressTimerTest, BarShowsTheRectangleGrownFromTheMidpoint) {
    platform::test::Harness h(graphicsOptions());
    const BarRow rows[] = {
        {Vec2(0, 0.5f), Vec2(1, 0), 30, Rect(0, 0, 0.3f, 1)},
        {Vec2(1, 0.5f), Vec2(1, 0), 25, Rect(0.75f, 0, 0.25f, 1)},
        {Vec2(0.5f, 0.5f), Vec2(1, 1), 50, Rect(0.25f, 0.25f, 0.5f, 0.5f)},
        {Vec2(0.5f, 0), Vec2(0, 1), 100, Rect(0, 0, 1, 1)},
        {Vec2(0.5f, 0), Vec2(0, 1), 40, Rect(0, 0, 1, 0.4f)},
    };
    // The percentage differs in each row, so printing it on failure is enough to identify the row.
    for (const BarRow& row : rows) {
        ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
        p->setType(ProgressTimer::Type::BAR);
        p->setMidpoint(row.midpoint);
        p->setBarChangeRate(row.rate);
        p->setPercentage(row.percentage);
        Rect r = p->barRect();
        EXPECT_NEAR(row.visible.origin.x, r.origin.x, 1e-5f) << row.percentage;
        EXPECT_NEAR(row.visible.origin.y, r.origin.y, 1e-5f) << row.percentage;
        EXPECT_NEAR(row.visible.size.width, r.size.width, 1e-5f) << row.percentage;
        EXPECT_NEAR(row.visible.size.height, r.size.height, 1e-5f) << row.percentage;
    }
}

TEST(ProgressTimerTest, PercentageAndMidpointAreClampedAndRecordsCarryTheGeometry) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));   // 200 x 20
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(ProgressTimer::Type::RADIAL, p->getType());
    EXPECT_EQ(0, p->getPercentage());
    EXPECT_EQ(Size(200, 20), p->getContentSize());
    p->setPercentage(150);
    EXPECT_EQ(100, p->getPercentage());
    p->setPercentage(-3);
    EXPECT_EQ(0, p->getPercentage());
    p->setMidpoint(Vec2(2, -1));
    EXPECT_EQ(Vec2(1, 0), p->getMidpoint());
    // Back to the centre, since the radial points expected below fan out from (100, 10), the
    // middle of the 200 x 20 sprite.
    p->setMidpoint(Vec2(0.5f, 0.5f));

    // With the anchor and position at zero, the sprite's local points are also its world points,
    // from (0, 0) to (200, 20).
    p->setAnchorPoint(Vec2::ZERO);
    p->setName("timer");
    scene->addChild(p);
    h.step();
    EXPECT_TRUE(platform::render::lastFrame().empty()) << "nothing shows at 0 %";

    p->setPercentage(25);   // radial: top centre, the top-right corner, the right edge's middle
    h.step();
    ASSERT_EQ(1u, platform::render::lastFrame().size());
    const DrawRecord& radial = platform::render::lastFrame()[0];
    EXPECT_EQ(Kind::Triangles, radial.kind);
    EXPECT_EQ(0, radial.progressType);
    EXPECT_FLOAT_EQ(25, radial.percentage);
    ASSERT_EQ(4u, radial.points.size());
    expectNear(Vec2(100, 10), radial.points[0]);
    expectNear(Vec2(100, 20), radial.points[1]);
    expectNear(Vec2(200, 20), radial.points[2]);
    expectNear(Vec2(200, 10), radial.points[3]);

    p->setReverseDirection(true);   // counter-clockwise: the top-left corner instead
    h.step();
    const DrawRecord& reversed = platform::render::lastFrame()[0];
    // A quarter turn the other way still takes four points; the first two, centre and top centre,
    // are shared by both directions.
    ASSERT_EQ(4u, reversed.points.size());
    expectNear(Vec2(0, 20), reversed.points[2]);
    expectNear(Vec2(0, 10), reversed.points[3]);

    p->setReverseDirection(false);
    p->setType(ProgressTimer::Type::BAR);
    p->setMidpoint(Vec2(0, 0.5f));
    p->setBarChangeRate(Vec2(1, 0));
    p->setPercentage(30);
    h.step();
    const DrawRecord& bar = platform::render::lastFrame()[0];
    EXPECT_EQ(1, bar.progressType);
    EXPECT_EQ(Vec2(0, 0.5f), bar.midpoint);
    EXPECT_EQ(Vec2(1, 0), bar.barChangeRate);
    // 30 % of the 200 pixel width is 60. The texture rectangle narrows to 60 as well, so the image
    // is cropped and not squeezed.
    expectNear(Vec2(0, 0), bar.corners[0]);
    expectNear(Vec2(60, 20), bar.corners[2]);
    EXPECT_NEAR(60, bar.textureRect.size.width, 1e-3f);
}

TEST(DrawNodeTest, PrimitivesAreRecordedInWorldPoints) {
    platform::test::Harness h(graphicsOptions());
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    DrawNode* d = DrawNode::create();
    d->setPosition(10, 20);
    // Points are given relative to the node, so the position (10, 20) turns this into (10, 20) to
    // (15, 20). The alpha of 0.5 * 255 = 127.5 is recorded as 127, truncated.
    d->drawSegment(Vec2(0, 0), Vec2(5, 0), 3, Color4F(1, 0, 0, 0.5f));
    d->drawSolidRect(Vec2(0, 0), Vec2(4, 2), Color4F::GREEN);
    scene->addChild(d);
    h.step();
    const auto& frame = platform::render::lastFrame();
    ASSERT_EQ(2u, frame.size());
    EXPECT_EQ(platform::render::PRIMITIVE_SEGMENT, frame[0].primitive);
    EXPECT_FLOAT_EQ(3, frame[0].size);
    EXPECT_EQ(Color3B(255, 0, 0), frame[0].color);
    EXPECT_EQ(127, frame[0].opacity);
    EXPECT_EQ((std::vector<Vec2>{Vec2(10, 20), Vec2(15, 20)}), frame[0].points);
    // The rectangle's third point is its far corner: (4, 2) moved by (10, 20).
    EXPECT_EQ(Vec2(14, 22), frame[1].points[2]);
    // Drawn primitives stay with the node from frame to frame until cleared, so the next frame is
    // empty only because of this call.
    d->clear();
    h.step();
    EXPECT_TRUE(platform::render::lastFrame().empty());
}

TEST(GLProgramTest, MissingOrEmptyShaderFilesGiveNoProgramAndALogLine) {
    platform::test::Harness h(graphicsOptions());
    // Emptied before each attempt, so that a match can only come from the call that follows.
    platform::Log::clear();
    EXPECT_EQ(nullptr, GLProgram::createWithFilenames("shaders/none.vsh", "shaders/tint.fsh"));
    EXPECT_TRUE(platform::Log::contains("shaders/none.vsh"));
    platform::Log::clear();
    EXPECT_EQ(nullptr, GLProgram::createWithFilenames("shaders/blank.vsh", "shaders/blank.fsh"));
    EXPECT_TRUE(platform::Log::contains("shaders/blank.fsh"));

    GLProgram* tint = GLProgram::createWithFilenames("shaders/tint.vsh", "shaders/tint.fsh");
    ASSERT_NE(nullptr, tint);
    EXPECT_NE(0u, tint->getProgram());
    // Must come before the lookup by name below, which finds the program through this cache entry.
    GLProgramCache::getInstance()->addGLProgram(tint, "tint");
    EXPECT_EQ(tint, GLProgramCache::getInstance()->getGLProgram("tint"));

    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName("tint");
    ASSERT_NE(nullptr, state);
    // Asking by name or by program gives the same state object, so uniforms set through one are
    // seen through the other.
    EXPECT_EQ(state, GLProgramState::getOrCreateWithGLProgram(tint));
    state->setUniformFloat("u_amount", 0.25f);
    state->setUniformVec2("u_dir", Vec2(1, 2));
    EXPECT_FLOAT_EQ(0.25f, state->getUniformValue("u_amount")->v[0]);
    EXPECT_FLOAT_EQ(2, state->getUniformValue("u_dir")->v[1]);

    // A node drawn with it names the program in its record.
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* s = namedSprite("s");
    // A new sprite starts with the stock program, which shows that the "tint" in the record comes
    // from the state set next.
    EXPECT_EQ(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, s->getGLProgram()->getDebugName());
    s->setGLProgramState(state);
    scene->addChild(s);
    h.step();
    EXPECT_EQ("tint", platform::render::lastFrame()[0].program);
    // This program was not added by the test: the cache supplies the built-in ones itself.
    EXPECT_NE(nullptr, GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
}

} // namespace
