/*
 * Counts the draw records of single frames to show when a blurred layer captures itself into a
 * texture, when it runs blur passes and when it draws plainly, then checks the shader cache and
 * the factory's ext classes. The layer fixture puts one named colour layer inside a BlurLayer on a
 * running scene. A test switches blur, moves the layer in or out of the running state, and calls
 * frame() to step once and read the counts. The order matters: blur shows in the drawing only
 * after the layer has left the running state. The shader and factory tests build their own harness
 * and use no layer.
 */
#include <gtest/gtest.h>

#include "cocos2d.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodeProperties.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/MenuExt.h"
#include "framework/nodes/SpriteExt.h"
#include "framework/services/CustomShadersCache.h"
#include "testing/Harness.h"

using namespace cocos2d;
using platform::render::DrawRecord;

namespace {

class BlurLayer : public LayerExt, public LayerBlurOps<BlurLayer> {
public:
    static IntrusivePtr<BlurLayer> create() { return make<BlurLayer>(); }
    // Declaring visit here hides the overloads inherited from Node, so the using-declaration below
    // brings them back.
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override {
        visitMaybeBlurred(renderer, transform, flags);
    }
    using Node::visit;
};

struct FrameRecord {
    int targetBegins = 0;
    int clears = 0;
    int layerQuads = 0;      // the layer's own content
};

class LayerBlurTest : public ::testing::Test {
protected:
    // Declared before layer, so it is built first and destroyed last; the reference in layer is
    // released while the harness still exists.
    platform::test::Harness h{[] {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/framework/blur"};
        return o;
    }()};
    IntrusivePtr<BlurLayer> layer;
    // Not owned here: it stays valid as long as layer keeps it as a child.
    LayerColor* content = nullptr;

    void SetUp() override {
        auto* scene = Scene::create();
        layer = BlurLayer::create();
        content = LayerColor::create(Color4B(200, 10, 10, 255), 50, 50);
        content->setName("content");
        layer->addChild(content);
        scene->addChild(layer);
        Director::getInstance()->runWithScene(scene);
        // The scene becomes the running one in this step, so the layer has been entered before a
        // test begins.
        h.step();
    }

    // Takes the marker before the step, so records of earlier frames are left out. The name given
    // in SetUp tells the layer's own quad from quads drawn for the blur.
    FrameRecord frame() {
        size_t mark = platform::render::marker();
        h.step();
        FrameRecord f;
        for (const auto& r : platform::render::since(mark)) {
            if (r.kind == DrawRecord::Kind::TargetBegin) ++f.targetBegins;
            if (r.kind == DrawRecord::Kind::Clear) ++f.clears;
            if (r.kind == DrawRecord::Kind::Quad && r.name == "content") ++f.layerQuads;
        }
        return f;
    }
};

TEST_F(LayerBlurTest, RunningLayerDrawsPlainlyEvenWithBlurOn) {
    layer->setBlur(true);
    FrameRecord f = frame();
    EXPECT_EQ(f.targetBegins, 0);
    EXPECT_EQ(f.layerQuads, 1);
    EXPECT_EQ(layer->getFramesDrawn(), 0);
}

TEST_F(LayerBlurTest, CoveredLayerCapturesThenBlursNineTimesThenOnlyDraws) {
    layer->setBlur(true);
    // The layer stays a child of the scene and is still visited; it just no longer counts as
    // running.
    layer->onExit();   // what an exclusive push above it does
    FrameRecord first = frame();
    EXPECT_EQ(first.targetBegins, 1);
    EXPECT_EQ(first.clears, 1);
    EXPECT_EQ(first.layerQuads, 1);   // captured into the texture
    // Frame 1 captured, frames 2 to 10 are the nine passes, and frame 11 draws the finished
    // texture, which makes the 11 counted below.
    for (int i = 2; i <= 10; ++i) {
        FrameRecord pass = frame();
        EXPECT_EQ(pass.targetBegins, 1) << "pass " << i;
        // A clear here would wipe what the capture and the earlier passes left in the texture.
        EXPECT_EQ(pass.clears, 0) << "pass " << i;
        EXPECT_EQ(pass.layerQuads, 0) << "pass " << i;
    }
    FrameRecord steady = frame();
    EXPECT_EQ(steady.targetBegins, 0);
    EXPECT_EQ(steady.layerQuads, 0);
    EXPECT_EQ(layer->getFramesDrawn(), 11);

    layer->onEnter();   // uncovered: plain again, and the count starts over next time
    FrameRecord plain = frame();
    EXPECT_EQ(plain.layerQuads, 1);
    EXPECT_EQ(layer->getFramesDrawn(), 0);
    layer->onExit();
    // A clear happens in the capture frame alone, so it shows that the layer was captured afresh.
    EXPECT_EQ(frame().clears, 1);
}

TEST_F(LayerBlurTest, BlurOffDropsTheTextureAndDrawsPlainly) {
    layer->setBlur(true);
    // The texture is there as soon as setBlur returns, before a frame is drawn.
    ASSERT_NE(layer->getRenderTexture(), nullptr);
    ASSERT_NE(layer->getRenderTexture()->getSprite(), nullptr);
    EXPECT_EQ(layer->getRenderTexture()->getSprite()->getContentSize(), Director::getInstance()->getWinSize());
    EXPECT_NE(layer->getRenderTexture()->getSprite()->getGLProgram(), nullptr);
    layer->setBlur(false);
    EXPECT_EQ(layer->getRenderTexture(), nullptr);
    layer->onExit();
    FrameRecord f = frame();
    EXPECT_EQ(f.targetBegins, 0);
    EXPECT_EQ(f.layerQuads, 1);
}

TEST_F(LayerBlurTest, UseBlurPropertySwitchesIt) {
    xmlLoader::setProperty(layer, "useblur", "yes");
    EXPECT_TRUE(layer->isBlur());
    xmlLoader::setProperty(layer, "useblur", "no");
    EXPECT_FALSE(layer->isBlur());
}

TEST(CustomShaders, OneNameGivesOneProgramSharedByEveryCall) {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/framework/blur"};
    platform::test::Harness h(o);
    CustomShadersCache& shaders = Singlton<CustomShadersCache>::shared();
    auto a = shaders.create("shaders/bloor");
    // The reference in a keeps the program alive through the loop, so an equal address means the
    // same object and not a new one at a reused address.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(shaders.create("shaders/bloor").get(), a.get());
    // Null would also pass the comparisons above; this shows they were made with a real program.
    ASSERT_TRUE(a);
    EXPECT_EQ(shaders.programCount(), 1u);
    EXPECT_FALSE(shaders.create("shaders/missing"));
    EXPECT_EQ(shaders.programCount(), 1u);
}

TEST(NodeClasses, FactoryMakesEachExtClass) {
    platform::test::Harness h;
    EXPECT_NE(dynamic_cast<SpriteExt*>(Factory::shared().build<Node>("spriteext").get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuExt*>(Factory::shared().build<Node>("menuext").get()), nullptr);
    // Held in a variable because ext points into the same object; the temporaries above last just
    // to the end of their statement.
    auto sprite = Factory::shared().build<Node>("spriteext");
    auto* ext = dynamic_cast<NodeExt*>(sprite.get());
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->asNode(), sprite.get());
    platform::test::drainPool();
}

} // namespace
