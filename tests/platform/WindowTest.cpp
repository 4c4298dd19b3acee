// The window backend under Xvfb: a known scene drawn with OpenGL and saved as a PNG, SDL input
// reaching menu items and keyboard listeners, and the headless fallback without a display.
#include <algorithm>
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "backend/sdl/FrameCapture.h"
#include "2d/FontMetrics.h"
#include "backend/sdl/GLRenderBackend.h"
#include "backend/sdl/GlyphAtlas.h"
#include "backend/sdl/GlyphRasteriser.h"
#include "backend/sdl/SdlGLView.h"
#include "backend/sdl/SdlKeys.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "cocos2d.h"
#include "spine/spine-cocos2dx.h"
#include "renderer/GLProgramCache.h"
#include "testing/Harness.h"
#include "testing/XvfbDisplay.h"
#include "windows.h"

using namespace cocos2d;
using platform::test::Harness;
using platform::test::HarnessOptions;

namespace {

// Design 640x480 in an 800x480 frame: scale 1 and 80-pixel bars left and right.
constexpr int kFrameW = 800, kFrameH = 480, kBar = 80;

// A saved frame read back into memory. WindowTest::shoot fills the image and both sizes and
// accepts 24-bit images alone, because the lookups below step three bytes per pixel. Coordinates
// are not checked here, so callers must stay within the picture.
struct Picture {
    Image image;
    int width = 0, height = 0;
    // RGB at a design point (bottom-left origin) of the letterboxed design area.
    Color3B at(float x, float y) {
        // Turns the design point into a frame pixel: the left bar is added to x, and y is flipped
        // because image rows run from the top. Design (5, 5) becomes column 85, row 474. This
        // holds for the 800x480 frame at scale 1; tests with another frame size use atFrame.
        int px = kBar + static_cast<int>(x), py = kFrameH - 1 - static_cast<int>(y);
        const unsigned char* p = image.getData() + (static_cast<size_t>(py) * width + px) * 3;
        return Color3B(p[0], p[1], p[2]);
    }
    // Takes raw frame pixels with the origin at the top left, which is what reaches the letterbox
    // bars and frames of other sizes.
    Color3B atFrame(int px, int py) {
        const unsigned char* p = image.getData() + (static_cast<size_t>(py) * width + px) * 3;
        return Color3B(p[0], p[1], p[2]);
    }
};

::testing::AssertionResult near(const Color3B& got, const Color3B& want, int tolerance = 6) {
    // Channels are compared one by one, not as a combined distance. The bytes are promoted to int
    // before subtracting, so a negative difference survives until abs. With tolerance 6, (250, 6,
    // 0) passes for (255, 0, 0), while (248, 0, 0) fails.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts to int make the channels print as numbers; a byte would be streamed as a
    // character.
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                         << ") want (" << int(want.r) << "," << int(want.g) << "," << int(want.b)
                                         << ")";
}

// One probe for expectPixels: a design point, the colour expected there and the words printed on
// failure. The tolerance is narrowed to 3 where a computed shade is tested and widened to 8 for
// the bundled shaders.
struct PixelCase {
    float x, y;
    Color3B want;
    const char* what;
    int tolerance = 6;
};

void expectPixels(Picture& pic, std::initializer_list<PixelCase> cases) {
    // EXPECT rather than ASSERT, so one run reports all the wrong pixels of a picture and not just
    // the first.
    for (const auto& c : cases) EXPECT_TRUE(near(pic.at(c.x, c.y), c.want, c.tolerance)) << c.what;
}

// Pixels of a colour within a design rectangle.
int countNear(Picture& pic, const Rect& box, const Color3B& colour) {
    int n = 0;
    // The bounds are cut to whole pixels and the upper ones are excluded, so a rectangle of height
    // 1 scans exactly one row and an empty one counts 0. The fixed tolerance of 10 lets slightly
    // blended pixels count, but not the half-covered edges of a glyph.
    for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
        for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x)
            if (near(pic.at(static_cast<float>(x), static_cast<float>(y)), colour, 10)) ++n;
    return n;
}

// A 64x64 render texture at `position`, cleared to magenta with a cyan square in its bottom-left
// quarter (queued: drawn at the next render).
RenderTexture* markedTarget(Scene* scene, const Vec2& position) {
    // The sprite of a render texture is centred on its position: at (540, 300) the target covers x
    // 508..572 and y 268..332, with the cyan quarter at 508..540 by 268..300. The probes at (520,
    // 280) and (560, 320) follow from that.
    auto* target = RenderTexture::create(64, 64);
    target->setPosition(position);
    scene->addChild(target);
    auto* mark = LayerColor::create(Color4B(0, 255, 255, 255), 32, 32);
    target->beginWithClear(1, 0, 1, 1);
    // The mark is not a child of the scene. Visiting it between beginWithClear and end is what
    // directs its drawing into the target instead of the window.
    mark->visit();
    target->end();
    return target;
}

// Fixture that gives each test a harness plus a real SDL window made the director's view. Tests
// build a scene, run it, then either call shoot and probe the picture, or push SDL events and poll
// the view. Tests that open a second view hand that one to the director and clear _view when they
// go on to draw with it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& display = platform::test::XvfbDisplay::get();
        // Skipping here leaves SetUp at once and the test body is not run, but TearDown still is,
        // which is why it must cope with a null harness.
        if (!display.available()) GTEST_SKIP() << "no X display: " << display.reason();
        // Mesa's driver stays loaded, so what it keeps for the process is reported by name (and
        // left out) rather than from an unloaded module.
        static void* driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
        (void)driver;
        HarnessOptions o;
        o.frameSize = Size(kFrameW, kFrameH);
        o.designSize = Size(640, 480);
        o.recordDraws = false;
        o.fixedMetrics = false;
        _harness = std::make_unique<Harness>(o);
        // Only the view is the window's: sound, message boxes and URLs stay headless.
        platform::state::forceBackend(platform::Backend::Sdl);
        // The SDL backend is forced for this one call, since the choice between a real window and
        // a headless view is made while the view is created.
        GLView* view = GLViewImpl::createWithRect("window test", Rect(0, 0, kFrameW, kFrameH));
        platform::state::forceBackend(platform::Backend::Headless);
        // Creation can hand back a headless view instead of failing, so the type, not a null check
        // on the result, tells whether a window really opened.
        _view = dynamic_cast<platform::sdl::SdlGLView*>(view);
        ASSERT_NE(_view, nullptr) << "the window did not open";
        Director::getInstance()->setOpenGLView(_view);
        // SHOW_ALL takes the smaller of 800/640 = 1.25 and 480/480 = 1, so the scale is 1 and the
        // remaining 160 columns split into two bars of 80, the value of kBar.
        _view->setDesignResolutionSize(640, 480, ResolutionPolicy::SHOW_ALL);
        // Generated images, fonts and captures go into the harness's writable folder, so the tests
        // add nothing to the source tree.
        _dir = std::filesystem::path(_harness->writablePath());
    }
    // The view pointer is not owned and would dangle once the harness is gone, so it is cleared
    // first. Resetting an already empty harness does nothing, which covers both a skipped test and
    // one that shut the engine down itself.
    void TearDown() override {
        _view = nullptr;
        _harness.reset();
    }

    // Draws `frames` frames, saving the last one, and reads it back.
    bool shoot(Picture* picture, int frames = 3) {
        // With the default of 3 this runs two plain frames and leaves the third for the capture;
        // with 1 it runs none, so the picture is the very next frame. Tests pass 1 when it matters
        // what the first frame after a change shows.
        _harness->steps(frames - 1);
        std::string path = (_dir / "frame.png").string();
        // Armed right before the last step because it applies to the next frame; armed earlier, it
        // would save one of the warm-up frames.
        platform::capture::saveNextFrame(path);
        _harness->step();
        // The same file name is reused by every call, so without this test a failed save could be
        // hidden by reading the picture of an earlier one.
        if (!platform::capture::lastSaveSucceeded()) return false;
        if (!picture->image.initWithFullPath(path)) return false;
        picture->width = picture->image.getWidth();
        picture->height = picture->image.getHeight();
        // Picture reads three bytes per pixel, so any other depth is reported as a failed shot
        // rather than probed with the wrong stride.
        return picture->image.getBitPerPixel() == 24;
    }

    // A 4x4 PNG of one opaque colour.
    std::string solidPng(const char* name, unsigned char r, unsigned char g, unsigned char b) {
        // Sixteen pixels of four bytes each, 64 in all; one row is 4 * 4 = 16 bytes, the stride
        // handed to the PNG writer below.
        unsigned char px[4 * 4 * 4];
        for (int i = 0; i < 16; ++i) {
            px[i * 4] = r;
            px[i * 4 + 1] = g;
            px[i * 4 + 2] = b;
            px[i * 4 + 3] = 255;
        }
        std::string path = (_dir / name).string();
        stbi_write_png(path.c_str(), 4, 4, 4, px, 16);
        // The full path is returned, so it can be given to Sprite::create without a search path.
        // Writing the same name again replaces the file, which the texture upload test relies on.
        return path;
    }

    // Takes the event by value and SDL copies it into its queue, so callers can go on changing and
    // pushing the same variable. Nothing reaches the engine until the view's pollEvents is called.
    void pushSdl(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }

    std::unique_ptr<Harness> _harness;
    // Not owned. It has to be null, or no longer used, once the director has let go of this view.
    platform::sdl::SdlGLView* _view = nullptr;
    std::filesystem::path _dir;
};

TEST_F(WindowTest, DrawsAKnownSceneIntoTheWindowAndSavesIt) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    auto* quad = LayerColor::create(Color4B(0, 255, 0, 255), 100, 100);
    // The quad covers 20..120 both ways, so the probe at (70, 70) is its middle and (5, 5) is
    // still background.
    quad->setPosition(20, 20);
    scene->addChild(quad);

    std::string red = solidPng("red.png", 255, 0, 0);
    auto* sprite = Sprite::create(red);
    ASSERT_NE(sprite, nullptr);
    // The 4x4 image times 20 gives x 160..240 and y 60..140; the probe at (200, 150) is 10 above
    // the top edge and must be blue.
    sprite->setScale(20);   // 80x80 around its centre
    sprite->setPosition(200, 100);
    scene->addChild(sprite);

    auto* gray = Sprite::create(red);
    gray->setScale(20);
    gray->setPosition(320, 100);
    // The picture is the same pure red as before, so the grey comes from the program: 255 times
    // the usual red luma weight of 0.299 is about 76, checked with a tolerance of 3.
    gray->setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
    scene->addChild(gray);

    // Only the part of the yellow square inside the 50x50 region shows.
    auto* clip = ClippingRectangleNode::create(Rect(0, 0, 50, 50));
    // The region is in the node's own coordinates, so it shows x 450..500 and y 20..70. The probe
    // at (530, 100) lies within the 100x100 yellow square but outside the region, which tells
    // clipping apart from a square that is merely small.
    clip->setPosition(450, 20);
    clip->addChild(LayerColor::create(Color4B(255, 255, 0, 255), 100, 100));
    scene->addChild(clip);

    auto* label = Label::createWithSystemFont("HHHH", "Arial", 64);
    ASSERT_NE(label, nullptr);
    // With the anchor at the corner, position and content size together give the label's rectangle
    // directly for the pixel counts below.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(40, 300);
    scene->addChild(label);

    markedTarget(scene, Vec2(540, 300));

    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    ASSERT_EQ(pic.width, kFrameW);
    ASSERT_EQ(pic.height, kFrameH);

    // Columns 40 and 760 are the middles of the two bars. They are outside the design area, so the
    // frame lookup is used and black is expected, not the blue background.
    EXPECT_TRUE(near(pic.atFrame(kBar / 2, 240), Color3B(0, 0, 0))) << "letterbox bar";
    EXPECT_TRUE(near(pic.atFrame(kFrameW - kBar / 2, 240), Color3B(0, 0, 0))) << "letterbox bar";
    expectPixels(pic, {{5, 5, Color3B(0, 0, 255), "background"},
                       {70, 70, Color3B(0, 255, 0), "coloured quad"},
                       {200, 100, Color3B(255, 0, 0), "sprite"},
                       {200, 150, Color3B(0, 0, 255), "above the sprite"},
                       {320, 100, Color3B(76, 76, 76), "grayscale sprite", 3},
                       {470, 40, Color3B(255, 255, 0), "inside the clip"},
                       {530, 100, Color3B(0, 0, 255), "clipped away"},
                       {520, 280, Color3B(0, 255, 255), "render texture, its bottom-left quarter"},
                       {560, 320, Color3B(255, 0, 255), "render texture, cleared part"}});

    // The label: white strokes inside its box, none above it.
    Size size = label->getContentSize();
    int white = countNear(pic, Rect(40, 300, size.width, size.height), Color3B(255, 255, 255));
    // A single row 5 above the label's box. White there would mean text drawn too high or larger
    // than its reported size.
    int whiteAbove = countNear(pic, Rect(40, 305 + size.height, size.width, 1), Color3B(255, 255, 255));
    EXPECT_GT(white, 200) << "the label drew no text";
    EXPECT_EQ(whiteAbove, 0);
}

TEST_F(WindowTest, DrawsPrimitivesProgressShadowsCustomProgramsAndTargetsSamplingThemselves) {
    auto* scene = Scene::create();
    auto* draw = DrawNode::create();
    draw->drawSolidRect(Vec2(10, 10), Vec2(60, 60), Color4F(0, 1, 0, 1));
    draw->drawDot(Vec2(100, 35), 20, Color4F(1, 1, 0, 1));
    // A radius of 5 covers y 30..40, so (180, 35) is on the line and (180, 50) is 10 clear of it.
    draw->drawSegment(Vec2(140, 35), Vec2(220, 35), 5, Color4F(1, 0, 0, 1));
    // A clear square with a white border 4 wide.
    Vec2 square[4] = {Vec2(240, 10), Vec2(300, 10), Vec2(300, 60), Vec2(240, 60)};
    // The border width of 2 is laid on both sides of each edge, so the left border covers x
    // 238..242 and the probe at x 240 is in its middle. The fill has alpha 0, so the grey backdrop
    // must show through at (270, 35).
    draw->drawPolygon(square, 4, Color4F(0, 0, 0, 0), 2, Color4F(1, 1, 1, 1));
    scene->addChild(draw);

    // A bar growing from the left, half full: the left half of a 100x40 white sprite.
    auto* barSprite = Sprite::create(solidPng("white.png", 255, 255, 255));
    barSprite->setScale(1);
    auto* bar = ProgressTimer::create(barSprite);
    bar->setType(ProgressTimer::Type::BAR);
    // The midpoint at x 0 pins the left end, and the change rate of (1, 0) lets the percentage act
    // on the width while the height stays whole.
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    // The scaled sprite spans x 250..350, and half of it is 250..300: the probe at 270 is filled
    // and the one at 330 shows the backdrop.
    bar->setScale(25, 10);   // 100x40 around (300, 100)
    bar->setPosition(300, 100);
    scene->addChild(bar);
    // A quarter of a clockwise sweep from 12 o'clock: the top-right quadrant of a 40x40 square.
    auto* radial = ProgressTimer::create(Sprite::create(solidPng("white3.png", 255, 255, 255)));
    radial->setPercentage(25);
    // The square spans x 580..620 and y 80..120. A quarter sweep fills the part above and right of
    // (600, 100), so (610, 110) is white, while (610, 90), next in clockwise order, is still grey.
    radial->setScale(10);
    radial->setPosition(600, 100);
    scene->addChild(radial);

    // A program of the game's own with a uniform of its own.
    const char* vert = "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
                       "varying vec2 v_uv;\n"
                       "void main() { gl_Position = CC_PMatrix * a_position; v_uv = a_texCoord; }\n";
    const char* frag = "#ifdef GL_ES\nprecision mediump float;\n#endif\n"
                       "uniform vec4 u_tint; varying vec2 v_uv;\n"
                       "void main() { gl_FragColor = u_tint * texture2D(CC_Texture0, v_uv).a; }\n";
    // CC_PMatrix and CC_Texture0 are used without being declared, because the engine puts its own
    // declarations in front of the sources. The vertex shader applies the projection alone, as
    // sprite vertices arrive already moved to their place in the scene.
    auto* program = GLProgram::createWithByteArrays(vert, frag);
    ASSERT_NE(program, nullptr);
    auto* tinted = Sprite::create(solidPng("white2.png", 255, 255, 255));
    tinted->setScale(10);
    tinted->setPosition(420, 100);
    tinted->setGLProgram(program);
    // The program has to be set first, since the state fetched here belongs to the sprite's
    // current program. The white image has alpha 1, so the tint (1, 0.5, 0) comes out unchanged as
    // about (255, 128, 0).
    tinted->getGLProgramState()->setUniformVec4("u_tint", Vec4(1, 0.5f, 0, 1));
    scene->addChild(tinted);

    // A second sampler set through the program state: a red sprite shows the green texture.
    const char* secondFrag = "uniform sampler2D u_second; varying vec2 v_uv;\n"
                             "void main() { gl_FragColor = texture2D(u_second, v_uv); }\n";
    auto* second = GLProgram::createWithByteArrays(vert, secondFrag);
    ASSERT_NE(second, nullptr);
    auto* swapped = Sprite::create(solidPng("red2.png", 255, 0, 0));
    swapped->setScale(10);
    swapped->setPosition(480, 100);
    swapped->setGLProgram(second);
    // The fragment shader does not read the sprite's own red texture at all, so green can appear
    // only if this second sampler is bound to its own texture unit.
    swapped->getGLProgramState()->setUniformTexture(
        "u_second", Director::getInstance()->getTextureCache()->addImage(solidPng("green.png", 0, 255, 0)));
    scene->addChild(swapped);

    // A shadowed label: black shadow pixels below-right of white text on grey.
    scene->addChild(LayerColor::create(Color4B(128, 128, 128, 255), 640, 200), -1);
    // The two grey layers cover y 0..200 and 200..480, the whole design area. Their order of -1
    // puts them under nodes added earlier, and mid grey keeps black shadow and white text apart
    // from the background.
    auto* backdrop = LayerColor::create(Color4B(128, 128, 128, 255), 640, 280);
    backdrop->setPosition(0, 200);
    scene->addChild(backdrop, -1);
    auto* label = Label::createWithSystemFont("IIII", "Arial", 64);
    // The offset is 6 to the right and 6 down, so shadow pixels fall outside the text's own box.
    label->enableShadow(Color4B(0, 0, 0, 255), Size(6, -6));
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(40, 300);
    scene->addChild(label);

    // A target drawing its own sprite into itself, shifted right: the copy it reads shows the
    // cyan quarter twice.
    auto* target = markedTarget(scene, Vec2(540, 300));
    // Runs the queued clear and mark now, so that the target already holds its picture when the
    // drawing that samples it is queued.
    Director::getInstance()->getRenderer()->render();
    // Centred at (64, 32), the 64x64 sprite covers x 32..96 of the target, so its left half lands
    // on the target's right half. The copied cyan falls at window x 540..572, where (550, 280)
    // looks for it.
    target->getSprite()->setPosition(32 + 32, 32);
    target->begin();
    target->getSprite()->visit();
    target->end();
    // Back to the centre of the render texture node; otherwise the finished target would show in
    // the window shifted as well.
    target->getSprite()->setPosition(0, 0);

    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    expectPixels(pic, {{35, 35, Color3B(0, 255, 0), "solid rectangle"},
                       {100, 35, Color3B(255, 255, 0), "dot"},
                       {180, 35, Color3B(255, 0, 0), "segment"},
                       {180, 50, Color3B(128, 128, 128), "beside the segment"},
                       {240, 35, Color3B(255, 255, 255), "polygon border"},
                       {270, 35, Color3B(128, 128, 128), "inside the clear polygon"},
                       {270, 100, Color3B(255, 255, 255), "bar, filled half"},
                       {330, 100, Color3B(128, 128, 128), "bar, empty half"},
                       {610, 110, Color3B(255, 255, 255), "radial, swept quadrant"},
                       {590, 90, Color3B(128, 128, 128), "radial, not yet swept"},
                       {610, 90, Color3B(128, 128, 128), "radial, past the sweep"},
                       {420, 100, Color3B(255, 128, 0), "custom program", 3},
                       {480, 100, Color3B(0, 255, 0), "second sampler"},
                       {520, 280, Color3B(0, 255, 255), "target, its own mark"},
                       {550, 280, Color3B(0, 255, 255), "target, the copy drawn into itself"},
                       {550, 320, Color3B(255, 0, 255), "target, cleared part"}});

    Size size = label->getContentSize();
    // Starts 8 below the label's origin and is 8 wider and higher, so it takes in the shadow that
    // falls 6 right and 6 down.
    Rect box(40, 292, size.width + 8, size.height + 8);
    int white = countNear(pic, box, Color3B(255, 255, 255));
    int black = countNear(pic, box, Color3B(0, 0, 0));
    EXPECT_GT(white, 100) << "label text";
    EXPECT_GT(black, 100) << "label shadow";
}

// The game's own shaders build with the desktop GLSL the window speaks: a solid sprite blurred or
// glowing stays its colour, and no program is reported as failing.
TEST_F(WindowTest, TheBundledShadersBuildAndDraw) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    std::string red = solidPng("red.png", 255, 0, 0);
    // The shader files are found by relative name, so the game's resource folder has to be on the
    // search path before the programs are created.
    FileUtils::getInstance()->addSearchPath(std::string(SOURCE_ROOT) + "/Resources");
    float x = 100;
    // The second file really is called bloor; the string must match the file name on disk. The
    // sprites go at x 100 and then 300, matching the two probes.
    for (const char* name : {"shaders/bloom", "shaders/bloor"}) {
        auto* program = GLProgram::createWithFilenames(std::string(name) + ".vsh", std::string(name) + ".fsh");
        ASSERT_NE(program, nullptr) << name;
        auto* sprite = Sprite::create(red);
        sprite->setScale(20);
        sprite->setPosition(x, 100);
        sprite->setGLProgram(program);
        scene->addChild(sprite);
        x += 200;
    }
    // Cleared after the programs are created, yet no build message is lost: the window builds a
    // program when it first draws with it, as the test of the broken shader below also relies on.
    platform::Log::clear();
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    // In the middle of a solid sprite the neighbouring samples have the same colour, so a blur or
    // glow with correct weights leaves red. The tolerance of 8 leaves room for weights that do not
    // quite add up to one.
    expectPixels(pic, {{100, 100, Color3B(255, 0, 0), "bloom", 8}, {300, 100, Color3B(255, 0, 0), "blur", 8}});
    for (const auto& line : platform::Log::captured()) EXPECT_EQ(line.find("does not build"), std::string::npos) << line;
}

// A program that does not build is said once and its node draws with the default program; the
// window then closes without touching the failed program.
TEST_F(WindowTest, AShaderThatDoesNotBuildDrawsWithTheDefaultAndShutsDownCleanly) {
    const char* vert = "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
                       "varying vec2 v_uv; varying vec4 v_color;\n"
                       "void main() { gl_Position = CC_PMatrix * a_position; v_uv = a_texCoord; v_color = a_color; }\n";
    // The engine declares CC_Texture0 itself: declaring it again is an error in GLSL.
    const char* broken = "uniform sampler2D CC_Texture0; varying vec2 v_uv;\n"
                         "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) * texture2D(CC_Texture0, v_uv); }\n";
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    std::string red = solidPng("red.png", 255, 0, 0);
    // Two engine programs of the same sources, as two nodes that each made their own.
    for (float x : {100.0f, 300.0f}) {
        // Creation is expected to succeed even for sources that do not compile: the returned
        // object is a description, and the failure comes out when the window draws with it.
        auto* program = GLProgram::createWithByteArrays(vert, broken);
        ASSERT_NE(program, nullptr);
        auto* sprite = Sprite::create(red);
        sprite->setScale(20);
        sprite->setPosition(x, 100);
        sprite->setGLProgram(program);
        scene->addChild(sprite);
    }
    platform::Log::clear();
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    // Five frames instead of three give a repeated build attempt the chance to log again, which
    // the count below would catch.
    ASSERT_TRUE(shoot(&pic, 5));
    // Had the broken program run somehow, green times the red texture would give black, so red
    // proves that the default program drew the sprites.
    expectPixels(pic, {{100, 100, Color3B(255, 0, 0), "first node, default program"},
                       {300, 100, Color3B(255, 0, 0), "second node, default program"}});
    int said = 0;
    for (const auto& line : platform::Log::captured())
        if (line.find("does not build") != std::string::npos) ++said;
    // Two nodes over five frames and a single message: the failure is remembered by the sources,
    // not by the program object or the frame.
    EXPECT_EQ(said, 1);
    // The shutdown the player takes: the window and its backend go with the director.
    _view = nullptr;
    // Done in the body so that a crash while closing counts against this test; the reset in
    // TearDown then finds nothing left.
    _harness.reset();
    // There is no value to compare at this point. Getting here without a crash is the result.
    SUCCEED();
}

TEST_F(WindowTest, BitmapFontLabelsDrawFromTheirPage) {
    // A page whose left half is green: "A" is that 16x16 cell, "B" the transparent right one.
    unsigned char px[32 * 16 * 4] = {};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &px[(y * 32 + x) * 4];
            // Just green and alpha are set, giving opaque green; red and blue stay at the zero
            // they began with.
            p[1] = 255;
            p[3] = 255;
        }
    stbi_write_png((_dir / "page.png").string().c_str(), 32, 16, 4, px, 32 * 4);
    std::FILE* f = std::fopen((_dir / "font.fnt").string().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The page is named without a folder and is found beside the font file. Character 65 is A at x
    // 0 and 66 is B at x 16; both advance 16, so the cells of "ABA" touch without overlapping.
    std::fputs("info face=\"T\" size=16\ncommon lineHeight=16 base=16 scaleW=32 scaleH=16 pages=1\n"
               "page id=0 file=\"page.png\"\n"
               "char id=65 x=0 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=16 page=0\n"
               "char id=66 x=16 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=16 page=0\n",
               f);
    // Closing flushes the buffered text; until then the label could read an empty or partial
    // description.
    std::fclose(f);

    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    auto* label = Label::createWithBMFont((_dir / "font.fnt").string(), "ABA");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    // Each 16-pixel cell becomes 64 wide: 100..164, 164..228 and 228..292. The probes at x 132,
    // 196 and 260 are their middles, and y 180 lies above the line, which ends at 164.
    label->setScale(4);   // three 64x64 cells from (100, 100)
    label->setPosition(100, 100);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    expectPixels(pic, {{132, 132, Color3B(0, 255, 0), "first A"},
                       {196, 132, Color3B(0, 0, 255), "B is transparent"},
                       {260, 132, Color3B(0, 255, 0), "second A"},
                       {132, 180, Color3B(0, 0, 255), "above the line"}});
}

TEST_F(WindowTest, ARendererRestartUploadsAgainAndTellsTheGame) {
    auto* scene = Scene::create();
    auto* sprite = Sprite::create(solidPng("red.png", 255, 0, 0));
    sprite->setScale(10);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    int recreated = 0;
    auto* listener = EventListenerCustom::create(EVENT_RENDERER_RECREATED, [&](EventCustom*) { ++recreated; });
    // A fixed priority ties the listener to no node, so it hears the event whatever scene is
    // running. Priority 0 is reserved for scene graph listeners, hence the 1.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    Director::getInstance()->runWithScene(scene);
    Picture before;
    ASSERT_TRUE(shoot(&before));
    // Makes sure the sprite was visible to begin with, so red after the restart means it was
    // uploaded again.
    ASSERT_TRUE(near(before.at(100, 100), Color3B(255, 0, 0)));

    ASSERT_TRUE(_view->restartRenderer());
    EXPECT_EQ(recreated, 1);
    // Straight after the restart nothing is on the graphics card: textures are uploaded as drawing
    // needs them, not by the restart itself.
    EXPECT_EQ(_view->renderBackend()->uploadedTextures(), 0u);
    Picture after;
    // One frame must be enough for the sprite to return. The scene has a single texture, so the
    // count goes from 0 to 1 in that frame.
    ASSERT_TRUE(shoot(&after, 1));
    EXPECT_TRUE(near(after.at(100, 100), Color3B(255, 0, 0)));
    EXPECT_EQ(_view->renderBackend()->uploadedTextures(), 1u);
}

TEST_F(WindowTest, SkeletonRegionsDrawFromTheirAtlasPage) {
    solidPng("skeleton.png", 0, 255, 0);
    // The stream is a temporary, closed at the end of the statement, so the atlas is complete on
    // disk before the skeleton is loaded. The page is named relative to the atlas's folder.
    std::ofstream(_dir / "skeleton.atlas") << "skeleton.png\nsize: 4,4\na\n  xy: 0, 0\n  size: 4, 4\n";
    std::ofstream(_dir / "skeleton.json")
        << R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root","attachment":"a"}],)"
        << R"("skins":{"default":{"s":{"a":{"width":80,"height":80}}}},"animations":{"x":{}}})";
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    // The attachment is 80x80 although its region is 4x4, so the region is stretched to x 260..340
    // and y 200..280 around the bone. The probe at y 300 is 20 beyond its top.
    auto* skeleton = spine::SkeletonAnimation::createWithJsonFile((_dir / "skeleton.json").string(),
                                                                  (_dir / "skeleton.atlas").string());
    ASSERT_TRUE(skeleton && skeleton->isLoaded());
    skeleton->setPosition(300, 240);
    scene->addChild(skeleton);
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    expectPixels(pic, {{300, 240, Color3B(0, 255, 0), "the region, centred on the bone"},
                       {300, 300, Color3B(0, 0, 255), "beyond the region"}});
}

TEST_F(WindowTest, ABitmapFontPageNamedOutsideItsFolderIsNotLoaded) {
    // The image exists and is readable where the font's relative path leads, so an empty picture
    // shows that the page was refused and not that it was missing.
    solidPng("outside.png", 0, 255, 0);
    std::filesystem::create_directories(_dir / "fonts");
    std::ofstream(_dir / "fonts" / "font.fnt")
        << "info face=\"T\" size=16\ncommon lineHeight=16 base=16 scaleW=4 scaleH=4 pages=1\n"
           "page id=0 file=\"../outside.png\"\n"
           "char id=65 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=16 page=0\n";
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    auto* label = Label::createWithBMFont((_dir / "fonts" / "font.fnt").string(), "A");
    // The refusal affects the page alone; the label itself is still created, so a caller gets a
    // node that draws nothing.
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setScale(10);
    label->setPosition(100, 100);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    // The probe sits where the glyph would be. Scaled by 10, the line is 160 high and tops out at
    // 260, and the 4x4 glyph hangs from there over x 100..140 and y 220..260, with (120, 240) at
    // its middle.
    expectPixels(pic, {{120, 240, Color3B(0, 0, 255), "nothing drawn from outside the font's folder"}});
    EXPECT_TRUE(platform::Log::contains("names a page outside its folder"));
}

TEST_F(WindowTest, LabelOutlinesAndGlowsAreDrawnAroundTheText) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    auto* outlined = Label::createWithSystemFont("IIII", "Arial", 64);
    // Red for the outline and green for the glow, both absent from the white text and the blue
    // background, let the counts below tell the effects apart.
    outlined->enableOutline(Color4B(255, 0, 0, 255), 3);
    outlined->setAnchorPoint(Vec2::ZERO);
    outlined->setPosition(40, 300);
    scene->addChild(outlined);
    auto* glowing = Label::createWithSystemFont("IIII", "Arial", 64);
    glowing->enableGlow(Color4B(0, 255, 0, 255));
    glowing->setAnchorPoint(Vec2::ZERO);
    glowing->setPosition(40, 100);
    scene->addChild(glowing);
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    Size size = outlined->getContentSize();
    // Both boxes start 4 left of and below the label and are 8 larger than its content size, which
    // leaves room on all sides for what is drawn around the letters.
    Rect top(36, 296, size.width + 8, size.height + 8), bottom(36, 96, size.width + 8, size.height + 8);
    EXPECT_GT(countNear(pic, top, Color3B(255, 255, 255)), 100) << "outlined text";
    EXPECT_GT(countNear(pic, top, Color3B(255, 0, 0)), 100) << "outline";
    EXPECT_GT(countNear(pic, bottom, Color3B(255, 255, 255)), 100) << "glowing text";
    // Green laid over the blue around the strokes.
    int glow = 0;
    for (int y = 96; y < 96 + static_cast<int>(size.height) + 8; ++y)
        for (int x = 36; x < 36 + static_cast<int>(size.width) + 8; ++x) {
            Color3B c = pic.at(static_cast<float>(x), static_cast<float>(y));
            // A glow is blended, so no exact colour can be asked for. Low red rules out white
            // text, and green above 60 rules out the plain blue background, which has none.
            glow += c.r < 40 && c.g > 60;
        }
    EXPECT_GT(glow, 50) << "glow";
}

// Glyphs reach their atlas page before any draw samples them: on the first frame, at several
// sizes, and when a later frame brings letters new to a page already drawn with.
TEST_F(WindowTest, TextInSeveralSizesAndNewLettersLaterAllShow) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    // One label of the test: its text on the first pictures, the text that replaces it, its size
    // and its corner. The later letters are richer in strokes than the first, which is what makes
    // the final comparison meaningful.
    struct Case {
        const char* first;
        const char* later;
        float size;
        Vec2 at;
    };
    const Case cases[] = {
        {"IIII", "HHHH", 64, Vec2(40, 300)},
        {"IIII", "EFEF", 32, Vec2(40, 200)},
        {"LLLL", "EEEE", 48, Vec2(340, 300)},
    };
    std::vector<Label*> labels;
    for (const Case& c : cases) {
        auto* label = Label::createWithSystemFont(c.first, "Arial", c.size);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(c.at);
        scene->addChild(label);
        labels.push_back(label);
    }
    Director::getInstance()->runWithScene(scene);
    // Counts the white pixels in a label's box. The content size is read at the time of the call,
    // so after setString the box is that of the new text.
    auto ink = [&](Picture& pic, size_t i) {
        Size size = labels[i]->getContentSize();
        return countNear(pic, Rect(cases[i].at.x, cases[i].at.y, size.width, size.height), Color3B(255, 255, 255));
    };
    Picture first;
    ASSERT_TRUE(shoot(&first));
    for (size_t i = 0; i < labels.size(); ++i) EXPECT_GT(ink(first, i), 40) << cases[i].first << " at " << cases[i].size;
    for (size_t i = 0; i < labels.size(); ++i) labels[i]->setString(cases[i].later);
    Picture later;
    // A single frame, because the new letters must be on their page in the same frame that first
    // draws them. A longer run would hide a glyph that arrives one frame late.
    ASSERT_TRUE(shoot(&later, 1));
    for (size_t i = 0; i < labels.size(); ++i) {
        // More strokes than the letters before: the new letters were drawn, not blanks.
        EXPECT_GT(ink(later, i), ink(first, i)) << cases[i].later << " at " << cases[i].size;
    }
}

// A glyph's rectangle on its page holds its coverage (white, premultiplied), whether the glyph
// went to the atlas's first page, short as it is, or to a whole page after it.
TEST_F(WindowTest, GlyphsHoldTheirCoverageOnEveryAtlasPage) {
    const float em = 64;
    auto atlas = platform::sdl::GlyphAtlas::create(FontMetrics::SYSTEM_FONT_FILE, em);
    auto rasteriser = platform::sdl::GlyphRasteriser::fromFile(FontMetrics::SYSTEM_FONT_FILE, em);
    ASSERT_TRUE(atlas && rasteriser);
    std::vector<uint32_t> placed;
    // Places glyphs from "!" upwards until one lands beyond page 0, or the range ends. Code points
    // answered with a negative page have no place in the atlas and are left out of the list.
    for (uint32_t cp = 33; cp < 0x250 && (placed.empty() || atlas->glyph(placed.back()).page < 1); ++cp)
        if (atlas->glyph(cp).page >= 0) placed.push_back(cp);
    // Without a glyph on a second page, the comparison would cover the first page alone and say
    // nothing about the pages that follow it.
    ASSERT_GE(atlas->glyph(placed.back()).page, 1) << "the glyphs never left the first page";
    // Placing a glyph is not enough for the texture read below to contain it; the pending glyphs
    // have to be committed first.
    atlas->commit();
    std::vector<std::vector<unsigned char>> pages(2);
    int sizes[2][2] = {};
    for (int page = 0; page < 2; ++page) {
        glBindTexture(GL_TEXTURE_2D, atlas->pageTexture(page));
        // The size is asked of GL for each page because the first page can be shorter than the
        // next, and the glyph coordinates are fractions of their own page.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &sizes[page][0]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &sizes[page][1]);
        // Two bytes per texel, one for luminance and one for alpha, matching the format requested
        // from glGetTexImage.
        pages[page].resize(static_cast<size_t>(sizes[page][0]) * sizes[page][1] * 2);
        // GL pads rows to four bytes by default. Without an alignment of 1, a page with an odd
        // width would come back with gaps and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, pages[page].data());
    }
    platform::sdl::GlyphRasteriser::Bitmap bitmap;
    for (uint32_t cp : placed) {
        const auto& g = atlas->glyph(cp);
        ASSERT_TRUE(rasteriser->rasterise(cp, &bitmap));
        // Asserted rather than expected: the loops below walk the page with the bitmap's size, so
        // a mismatch would make every later index wrong.
        ASSERT_EQ(g.width, bitmap.width);
        ASSERT_EQ(g.height, bitmap.height);
        const int pageW = sizes[g.page][0];
        const int pageH = sizes[g.page][1];
        // Texture coordinates times the page size give texels. Rounding absorbs float error, where
        // a cast alone could turn 12.9999 into 12.
        const int left = static_cast<int>(std::lround(g.u0 * pageW));
        const int top = static_cast<int>(std::lround(g.v0 * pageH));
        EXPECT_EQ(std::lround(g.u1 * pageW) - left, bitmap.width) << "glyph " << cp;
        EXPECT_EQ(std::lround(g.v1 * pageH) - top, bitmap.height) << "glyph " << cp;
        int wrong = 0;
        for (int row = 0; row < bitmap.height; ++row)
            for (int col = 0; col < bitmap.width; ++col) {
                // Steps down from the glyph's top row and right from its left column. The stride
                // is the page's width, not the glyph's.
                const unsigned char* texel = &pages[g.page][(static_cast<size_t>(top + row) * pageW + left + col) * 2];
                unsigned char want = bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col];
                // White premultiplied by its coverage has the same value in both bytes: a coverage
                // of 128 must be stored as (128, 128), not (255, 128).
                wrong += texel[0] != want || texel[1] != want;
            }
        EXPECT_EQ(wrong, 0) << "glyph " << cp << " on page " << g.page;
    }
}

TEST_F(WindowTest, QuadsSharingTextureAndBlendGoOutInOneDrawCall) {
    auto* scene = Scene::create();
    std::string red = solidPng("red.png", 255, 0, 0);
    for (int i = 0; i < 50; ++i) {
        auto* s = Sprite::create(red);
        // The sprites are 4 wide and stand 12 apart, from x 10 to 598, so all fifty are inside the
        // 640-wide design area and none overlap.
        s->setPosition(10.0f + 12 * i, 240);
        scene->addChild(s);
    }
    // Wholly outside the view: never drawn.
    for (int i = 0; i < 10; ++i) {
        auto* s = Sprite::create(red);
        // From x -100 to -190. The left bar reaches down to design x -80, so these are outside the
        // window's frame as well as outside the design area.
        s->setPosition(-100.0f - 10 * i, 240);
        scene->addChild(s);
    }
    Director::getInstance()->runWithScene(scene);
    _harness->steps(2);
    // Sixty sprites are in the scene and fifty are counted, so the culled ones are not sent at
    // all.
    EXPECT_EQ(_view->renderBackend()->lastQuads(), 50);
    // All the sprites come from one path and so share one cached texture. With equal blending too,
    // nothing forces the batch to be split.
    EXPECT_EQ(_view->renderBackend()->lastDrawCalls(), 1);
}

// An idle screen costs no drawing: a frame whose commands are those of the frame shown is left
// as shown; any change, a capture or a custom program with the time draws again.
TEST_F(WindowTest, AnUnchangedFrameIsNotDrawnAgain) {
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 640, 480));
    auto* sprite = Sprite::create(solidPng("white.png", 255, 255, 255));
    sprite->setScale(10);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    auto* label = Label::createWithSystemFont("A", "Arial", 32);
    label->setPosition(300, 300);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    auto* backend = _view->renderBackend();
    _harness->step();
    EXPECT_FALSE(backend->lastFrameSkipped()) << "the first frame";
    // Nothing was touched since the first frame, so the second one issues the same commands and
    // must be skipped.
    _harness->step();
    EXPECT_TRUE(backend->lastFrameSkipped());
    // The changes run in this order on the same two nodes and are not undone, so the later ones
    // and the capture see their sum.
    struct Change {
        const char* what;
        std::function<void()> apply;
    } changes[] = {
        {"moved", [&] { sprite->setPosition(200, 100); }},
        {"recoloured", [&] { sprite->setColor(Color3B(0, 255, 0)); }},
        {"new text", [&] { label->setString("B"); }},
        {"outlined", [&] { label->enableOutline(Color4B(0, 0, 0, 255), 2); }},
    };
    for (const auto& change : changes) {
        change.apply();
        // The first step after a change must draw. The second must be skipped, which shows that
        // the changed frame became the new one to compare with.
        _harness->step();
        EXPECT_FALSE(backend->lastFrameSkipped()) << change.what;
        _harness->step();
        EXPECT_TRUE(backend->lastFrameSkipped()) << change.what << ", then nothing";
    }
    // A capture of an unchanged screen still draws it.
    Picture pic;
    // One frame only, since the screen has already settled: were the capture skipped like an
    // ordinary frame, there would be nothing to save.
    ASSERT_TRUE(shoot(&pic, 1));
    EXPECT_FALSE(backend->lastFrameSkipped());
    expectPixels(pic, {{200, 100, Color3B(0, 255, 0), "the moved, recoloured sprite"},
                       {100, 100, Color3B(0, 0, 255), "where it was"}});

    // The time uniform changes what a program draws with nothing else changing.
    const char* vert = "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
                       "void main() { gl_Position = CC_PMatrix * a_position; }\n";
    const char* frag = "void main() { gl_FragColor = vec4(fract(CC_Time.y), 0.0, 0.0, 1.0); }\n";
    sprite->setGLProgram(GLProgram::createWithByteArrays(vert, frag));
    // Giving the sprite a new program is itself a change and would explain one drawn frame. The
    // third is drawn because the program reads the time.
    _harness->steps(3);
    EXPECT_FALSE(backend->lastFrameSkipped());
}

TEST_F(WindowTest, TexturesAndTargetsTheEngineDropsLeaveTheBackendToo) {
    auto* scene = Scene::create();
    auto* sprite = Sprite::create(solidPng("red.png", 255, 0, 0));
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    auto* target = RenderTexture::create(16, 16);
    target->setPosition(200, 100);
    // The clear gives the target something to draw, so the backend has to create its render target
    // and not just know of the node.
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    scene->addChild(target);
    Director::getInstance()->runWithScene(scene);
    _harness->steps(2);
    // Kept as a starting value, because the backend may hold other textures too; the check
    // afterwards is on the difference.
    size_t before = _view->renderBackend()->uploadedTextures();
    EXPECT_GE(before, 2u);
    sprite->removeFromParent();
    target->removeFromParent();
    // Taking the nodes out of the scene is not enough, as the cache keeps its own reference to the
    // sprite's texture.
    Director::getInstance()->getTextureCache()->removeAllTextures();
    // Runs well past the release, so the backend may drop its copies some frames later rather than
    // at once.
    _harness->steps(61);
    // Two fewer than before: the sprite's texture and the one behind the render texture.
    EXPECT_EQ(_view->renderBackend()->uploadedTextures(), before - 2);
    EXPECT_EQ(_view->renderBackend()->renderTargets(), 0u);
}

TEST_F(WindowTest, TexturesNobodyDrawsBecomeUnusedForTheCache) {
    auto* scene = Scene::create();
    std::string path = solidPng("red.png", 255, 0, 0);
    auto* sprite = Sprite::create(path);
    scene->addChild(sprite);
    Director::getInstance()->runWithScene(scene);
    _harness->steps(2);
    auto* cache = Director::getInstance()->getTextureCache();
    sprite->removeFromParent();
    // The sprite is gone but the texture is still cached. These frames without a draw give the
    // renderer time to let go of any reference of its own.
    _harness->steps(200);
    cache->removeUnusedTextures();
    // The cache drops textures that nobody else holds, so a reference left anywhere in the
    // renderer would keep this one and fail the check.
    EXPECT_EQ(cache->getTextureForKey(path), nullptr);
    // Drawn again, it loads and uploads again.
    auto* again = Sprite::create(path);
    // The path is the same as before, but the cache no longer knows it, so the picture has to come
    // from the file again.
    again->setScale(10);
    again->setPosition(100, 100);
    scene->addChild(again);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    expectPixels(pic, {{100, 100, Color3B(255, 0, 0), "drawn again"}});
}

// A texture the cache makes goes up with the pixels decoded to make it when it is drawn in the
// frame it was made in (the file is not decoded twice); otherwise those pixels are let go with
// that frame, and its file is decoded when it is drawn.
TEST_F(WindowTest, ATextureUploadsThePixelsDecodedInItsFrameOrReadsItsFileAgain) {
    std::string drawnAtOnce = solidPng("at-once.png", 255, 0, 0);
    std::string drawnLater = solidPng("later.png", 255, 0, 0);
    auto* scene = Scene::create();
    // Decodes its file here, and being in the scene it is drawn in the very next frame, so those
    // pixels can still be used for the upload.
    auto* first = Sprite::create(drawnAtOnce);
    first->setScale(10);
    first->setPosition(100, 100);
    scene->addChild(first);
    // Cached, but with no node showing it, so the first frame passes without drawing this texture.
    Texture2D* later = Director::getInstance()->getTextureCache()->addImage(drawnLater);
    ASSERT_NE(later, nullptr);
    // Both files change before anything is drawn.
    solidPng("at-once.png", 0, 0, 255);
    // Both textures were made from red files and the files are now blue, so the colour on screen
    // tells which source was uploaded: red for the pixels decoded earlier, blue for the file read
    // again.
    solidPng("later.png", 0, 0, 255);
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    // One frame, the one in which the textures were made. It draws the first texture and lets the
    // second one's pixels go.
    ASSERT_TRUE(shoot(&pic, 1));
    expectPixels(pic, {{100, 100, Color3B(255, 0, 0), "the pixels decoded when it was made"}});
    // Uses the texture object from before instead of its path, so no new texture is created and
    // the upload has to find the pixels itself.
    auto* second = Sprite::createWithTexture(later);
    second->setScale(10);
    second->setPosition(300, 100);
    scene->addChild(second);
    ASSERT_TRUE(shoot(&pic, 1));
    expectPixels(pic, {{300, 100, Color3B(0, 0, 255), "its file, decoded when drawn"}});
}

TEST_F(WindowTest, AnSdlMouseClickActivatesAMenuItem) {
    auto* scene = Scene::create();
    int activated = 0;
    auto* item = MenuItemSprite::create(Sprite::create(solidPng("red.png", 255, 0, 0)), nullptr, nullptr,
                                        [&](Ref*) { ++activated; });
    ASSERT_NE(item, nullptr);
    // The 4x4 picture becomes 40x40, so the item covers x 280..320 and y 180..220 around the click
    // point.
    item->setScale(10);
    auto* menu = Menu::create(item, nullptr);
    menu->setPosition(300, 200);   // the item's centre
    scene->addChild(menu);
    Director::getInstance()->runWithScene(scene);
    // The scene has to be running before its menu can receive a touch, so the frames come before
    // the events.
    _harness->steps(2);

    // Design (300, 200) is frame pixel (80 + 300, 480 - 200), top-left origin.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    // The event has to name this view's window; other windows may exist in the same process.
    e.button.windowID = SDL_GetWindowID(_view->window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = kBar + 300;
    e.button.y = kFrameH - 200;
    pushSdl(e);
    // The release keeps the position of the press, so the pair is a click on the spot and not a
    // drag.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    pushSdl(e);
    _view->pollEvents();
    _harness->step();
    EXPECT_EQ(activated, 1);

    // A click in the letterbox bar is no touch.
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.state = SDL_PRESSED;
    // Column 10 is within the left bar of 80, while y still matches the item's height. Such a
    // press lies outside the design area and is dropped, so the count stays at 1.
    e.button.x = 10;
    pushSdl(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    pushSdl(e);
    _view->pollEvents();
    EXPECT_EQ(activated, 1);
}

TEST_F(WindowTest, SdlButtonsAndTheWheelBecomeMouseEvents) {
    auto* scene = Scene::create();
    std::vector<std::string> log;
    auto* mouse = EventListenerMouse::create();
    mouse->onMouseDown = [&](EventMouse* e) { log.push_back("down " + std::to_string(int(e->getMouseButton()))); };
    mouse->onMouseUp = [&](EventMouse* e) { log.push_back("up " + std::to_string(int(e->getMouseButton()))); };
    mouse->onMouseScroll = [&](EventMouse* e) { log.push_back("scroll " + std::to_string(int(e->getScrollY()))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(mouse, scene);
    Director::getInstance()->runWithScene(scene);
    _harness->steps(2);

    SDL_Event e{};
    // The window and position are filled in before the type. SDL_Event is a union whose first
    // member is the type, so setting it later leaves these fields alone.
    e.button.windowID = SDL_GetWindowID(_view->window());
    e.button.x = kBar + 100;
    e.button.y = 100;
    // The left button is not in this list; the previous test covers it as a touch.
    for (Uint8 button : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE)}) {
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = button;
        e.button.state = SDL_PRESSED;
        pushSdl(e);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        pushSdl(e);
    }
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Read from the button event, which still holds the window's id after the loop.
    wheel.wheel.windowID = e.button.windowID;
    wheel.wheel.y = 2;   // away from the user
    pushSdl(wheel);
    _view->pollEvents();
    // The engine numbers right 1 and middle 2; a wheel turned away scrolls negative.
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "up 1", "down 2", "up 2", "scroll -2"}));
}

TEST_F(WindowTest, SdlKeysReachAKeyboardListenerOncePerPress) {
    auto* scene = Scene::create();
    std::vector<std::string> log;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [&](EventKeyboard::KeyCode k, Event*) { log.push_back("down " + std::to_string(int(k))); };
    listener->onKeyReleased = [&](EventKeyboard::KeyCode k, Event*) { log.push_back("up " + std::to_string(int(k))); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    Director::getInstance()->runWithScene(scene);
    _harness->steps(2);

    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(_view->window());
    e.key.state = SDL_PRESSED;
    // Keys are identified by scancode, the physical position, which is the field that
    // keyFromScancode maps.
    e.key.keysym.scancode = SDL_SCANCODE_A;
    pushSdl(e);
    // A second key-down with the repeat flag set. It must add nothing to the log, or holding a key
    // would act like pressing it again and again.
    e.key.repeat = 1;   // the OS repeating the held key
    pushSdl(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.repeat = 0;
    pushSdl(e);
    // Return goes down without coming up, so the log ends with a lone press and shows that a press
    // is reported without waiting for its release.
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    pushSdl(e);
    _view->pollEvents();
    // The expected strings are built from the enum, so the test keeps working if the engine's key
    // numbers differ.
    int a = static_cast<int>(EventKeyboard::KeyCode::KEY_A);
    int enter = static_cast<int>(EventKeyboard::KeyCode::KEY_ENTER);
    EXPECT_EQ(log, (std::vector<std::string>{"down " + std::to_string(a), "up " + std::to_string(a),
                                             "down " + std::to_string(enter)}));
}

TEST_F(WindowTest, WindowEventsReachFocusHandlersAndClosing) {
    Director::getInstance()->runWithScene(Scene::create());
    _harness->step();
    // What the X server said about the new window (mapping, focus) is taken in first.
    for (int i = 0; i < 5; ++i) {
        // Five polls 20 ms apart. A real focus event arriving later could otherwise undo the state
        // that the pushed events set below.
        SDL_Delay(20);
        _view->pollEvents();
    }
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(_view->window());
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    pushSdl(e);
    _view->pollEvents();
    EXPECT_TRUE(platform::input::inBackground());
    // The same event variable with the kind changed; the window id stays, so it goes to the same
    // view.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    pushSdl(e);
    _view->pollEvents();
    EXPECT_FALSE(platform::input::inBackground());

    // Checked before the event is pushed, so the true below can be put down to the close event.
    EXPECT_FALSE(_view->windowShouldClose());
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    pushSdl(e);
    _view->pollEvents();
    EXPECT_TRUE(_view->windowShouldClose());
}

TEST_F(WindowTest, TheWindowsStandInSeesTheRealWindow) {
    int x = 0, y = 0;
    SDL_GetWindowPosition(_view->window(), &x, &y);
    RECT rect{};
    // The handle goes to a Windows-style call that the platform layer provides, and the rectangle
    // it returns must agree with what SDL says of the window.
    ASSERT_TRUE(GetWindowRect(static_cast<GLViewImpl*>(_view)->getWin32Window(), &rect));
    EXPECT_EQ(rect.left, x);
    EXPECT_EQ(rect.top, y);
    EXPECT_EQ(rect.right - rect.left, kFrameW);

    // This rectangle is in screen coordinates while SDL keeps its own relative to the window.
    // Taking off the window's corner leaves x 10 and y 20, with a width of 110 - 10 = 100 and a
    // height of 220 - 20 = 200.
    RECT clip{rect.left + 10, rect.top + 20, rect.left + 110, rect.top + 220};
    ClipCursor(&clip);
    // The confinement is handed to the SDL window by the time events have been polled, so the poll
    // comes before the reading.
    _view->pollEvents();
    const SDL_Rect* confined = SDL_GetWindowMouseRect(_view->window());
    ASSERT_NE(confined, nullptr);
    EXPECT_EQ(confined->x, 10);
    EXPECT_EQ(confined->y, 20);
    EXPECT_EQ(confined->w, 100);
    EXPECT_EQ(confined->h, 200);
    // A null rectangle lifts the confinement, which SDL reports as a null pointer after the next
    // poll.
    ClipCursor(nullptr);
    _view->pollEvents();
    EXPECT_EQ(SDL_GetWindowMouseRect(_view->window()), nullptr);
}

TEST_F(WindowTest, AResizedWindowKeepsTheDesignLetterboxed) {
    SDL_SetWindowSize(_view->window(), 1000, 480);
    // The window manager-less server answers with a size-changed event.
    for (int i = 0; i < 20 && _view->getFrameSize().width != 1000; ++i) {
        // Waits up to 20 times 20 ms, leaving as soon as the view has taken the new size. A
        // timeout is caught by the assertion after the loop.
        SDL_Delay(20);
        _view->pollEvents();
    }
    ASSERT_EQ(_view->getFrameSize().width, 1000);
    // The scale stays at the smaller of 1000/640 and 480/480, which is 1, so (1000 - 640) / 2 =
    // 180 columns are left on each side. The design width of 640 must not move.
    EXPECT_EQ(_view->getViewPortRect().origin.x, 180);
    EXPECT_EQ(Director::getInstance()->getWinSize().width, 640);

    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 640, 480));
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    ASSERT_EQ(pic.width, 1000);
    // The design area now covers columns 180..820. The three probes lie 10 pixels to either side
    // of its borders, and use frame pixels because Picture::at assumes bars of 80.
    EXPECT_TRUE(near(pic.atFrame(170, 240), Color3B(0, 0, 0))) << "left bar";
    EXPECT_TRUE(near(pic.atFrame(190, 240), Color3B(255, 0, 0))) << "design area";
    EXPECT_TRUE(near(pic.atFrame(830, 240), Color3B(0, 0, 0))) << "right bar";
}

TEST_F(WindowTest, AFractionalFrameSizeSurvivesTheWindowsWholePixels) {
    _view->setDesignResolutionSize(1365.33f, 768, ResolutionPolicy::SHOW_ALL);
    _view->setFrameSize(1365.33f, 768);
    // Leaves time for the window's own size event. It can speak of 1365 whole pixels only, and
    // must not overwrite the 1365.33 that was asked for.
    for (int i = 0; i < 10; ++i) {
        SDL_Delay(20);
        _view->pollEvents();
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(_view->window(), &w, &h);
    EXPECT_EQ(w, 1365);
    EXPECT_FLOAT_EQ(_view->getFrameSize().width, 1365.33f);
    // If the frame had been cut to 1365, the scale would be about 0.9998, far enough from 1 for
    // this comparison to fail.
    EXPECT_FLOAT_EQ(_view->getScaleX(), 1.0f);
}

TEST_F(WindowTest, FullScreenTakesTheDesktop) {
    platform::state::forceBackend(platform::Backend::Sdl);
    GLView* view = GLViewImpl::createWithFullScreen("full screen");
    platform::state::forceBackend(platform::Backend::Headless);
    // Full screen can fall back to a headless view just as a window can, so the type is checked
    // before any size.
    ASSERT_NE(dynamic_cast<platform::sdl::SdlGLView*>(view), nullptr);
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    EXPECT_EQ(view->getFrameSize().width, mode.w);
    EXPECT_EQ(view->getFrameSize().height, mode.h);
    EXPECT_EQ(platform::state::desktopSize().width, mode.w);

    // What is drawn reaches every corner of the screen, not just the size the window was asked for.
    Director::getInstance()->setOpenGLView(view);
    // The director now holds the new view, so the fixture's pointer to the old one must no longer
    // be used.
    _view = nullptr;
    // The design area is 16:9. SHOW_ALL fills the screen to its corners only if the desktop has
    // that shape too, which the corner probes below depend on.
    view->setDesignResolutionSize(640, 360, ResolutionPolicy::SHOW_ALL);
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 640, 360));
    Director::getInstance()->runWithScene(scene);
    Picture pic;
    ASSERT_TRUE(shoot(&pic));
    ASSERT_EQ(pic.width, mode.w);
    ASSERT_EQ(pic.height, mode.h);
    // The centre and four points two pixels in from the corners, which keeps them off the
    // outermost edge.
    const int points[][2] = {
        {mode.w / 2, mode.h / 2}, {2, 2}, {mode.w - 3, 2}, {2, mode.h - 3}, {mode.w - 3, mode.h - 3}};
    for (const auto& c : points)
        EXPECT_TRUE(near(pic.atFrame(c[0], c[1]), Color3B(255, 0, 0))) << "pixel " << c[0] << "," << c[1];

    // The game asks for its design size as the frame (as it does for a window); full screen keeps
    // the desktop's, so a click maps through the viewport the picture really has.
    view->setFrameSize(640, 360);
    EXPECT_EQ(view->getFrameSize().width, mode.w);
    EXPECT_EQ(view->getFrameSize().height, mode.h);
    const Rect& viewport = view->getViewPortRect();
    // Worked out the way SHOW_ALL does it: a 1280x720 desktop gives the smaller of 2 and 2, and a
    // viewport 1280 wide.
    const float scale = std::min(mode.w / 640.0f, mode.h / 360.0f);
    EXPECT_NEAR(viewport.size.width, 640 * scale, 1.0f);
    // For a centred viewport the left and right margins are equal, so its two x bounds add up to
    // the screen's width.
    EXPECT_NEAR(viewport.getMaxX() + viewport.getMinX(), mode.w, 1.0f) << "the picture stays centred";
}

// The EWMH announcement of a window manager on the root window of SDL's display, set and taken
// away for a test (Xlib through SDL's copy, which the game does not link itself).
class WindowManagerAnnouncement {
public:
    // Collects the Xlib functions and opens a connection of its own, apart from SDL's. On any
    // failure _display stays null and usable() answers false, so callers must ask it before
    // calling present or set.
    WindowManagerAnnouncement() {
        // RTLD_NOLOAD returns a handle only if the library is already in the process, so an SDL
        // window must have been opened first.
        void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!xlib) return;
        _open = reinterpret_cast<decltype(_open)>(dlsym(xlib, "XOpenDisplay"));
        _close = reinterpret_cast<decltype(_close)>(dlsym(xlib, "XCloseDisplay"));
        _intern = reinterpret_cast<decltype(_intern)>(dlsym(xlib, "XInternAtom"));
        _root = reinterpret_cast<decltype(_root)>(dlsym(xlib, "XDefaultRootWindow"));
        _change = reinterpret_cast<decltype(_change)>(dlsym(xlib, "XChangeProperty"));
        _delete = reinterpret_cast<decltype(_delete)>(dlsym(xlib, "XDeleteProperty"));
        _get = reinterpret_cast<decltype(_get)>(dlsym(xlib, "XGetWindowProperty"));
        _free = reinterpret_cast<decltype(_free)>(dlsym(xlib, "XFree"));
        _sync = reinterpret_cast<decltype(_sync)>(dlsym(xlib, "XSync"));
        // Gives back just the reference taken above. SDL still holds the library, so the function
        // pointers stay valid.
        dlclose(xlib);
        // One missing function is enough to leave the object unusable, so the other methods need
        // not test their pointers one by one.
        if (_open && _close && _intern && _root && _change && _delete && _get && _free && _sync) _display = _open(nullptr);
        // The last argument of 0 asks the server to create the atom if it does not exist, so the
        // name is known even where no window manager has run.
        if (_display) _atom = _intern(_display, "_NET_SUPPORTING_WM_CHECK", 0);
    }
    ~WindowManagerAnnouncement() {
        if (_display) _close(_display);
    }
    bool usable() const { return _display != nullptr; }
    // Asks for at most one item of the property and judges by the count returned; a missing
    // property gives 0. The data belongs to Xlib and has to be freed with its own function.
    bool present() {
        unsigned long type = 0, count = 0, left = 0;
        int format = 0;
        unsigned char* data = nullptr;
        _get(_display, _root(_display), _atom, 0, 1, 0, kAtomWindow, &type, &format, &count, &left, &data);
        if (data) _free(data);
        return count > 0;
    }
    void set(bool on) {
        unsigned long root = _root(_display);
        // Replaces the property with a single window id, the root's own. Xlib takes items of
        // format 32 as unsigned long, so the address of that variable can be passed as it is.
        if (on) _change(_display, root, _atom, kAtomWindow, 32, 0, reinterpret_cast<unsigned char*>(&root), 1);
        else _delete(_display, root, _atom);
        // Waits until the server has handled the change. SDL asks over a different connection and
        // could otherwise still see the old state.
        _sync(_display, 0);
    }

private:
    static constexpr unsigned long kAtomWindow = 33;   // XA_WINDOW
    // Left incomplete, since pointers to it are merely passed along; this spares the test the Xlib
    // headers.
    struct Display;
    Display* (*_open)(const char*) = nullptr;
    int (*_close)(Display*) = nullptr;
    unsigned long (*_intern)(Display*, const char*, int) = nullptr;
    unsigned long (*_root)(Display*) = nullptr;
    int (*_change)(Display*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int) = nullptr;
    int (*_delete)(Display*, unsigned long, unsigned long) = nullptr;
    int (*_get)(Display*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*, int*,
                unsigned long*, unsigned long*, unsigned char**) = nullptr;
    int (*_free)(void*) = nullptr;
    int (*_sync)(Display*, int) = nullptr;
    Display* _display = nullptr;
    // Meaningful only while _display is not null.
    unsigned long _atom = 0;
};

// A full-screen start covers the desktop from its corner either way; SDL is asked for full screen
// only where a window manager could answer it (without one, SDL would wait for an answer first).
TEST_F(WindowTest, FullScreenCoversTheDesktopWithOrWithoutAWindowManager) {
    // Created after SetUp has opened a window, which is what brings Xlib into the process.
    WindowManagerAnnouncement wm;
    ASSERT_TRUE(wm.usable());
    // A real desktop's window manager is not to be unannounced by a test.
    if (wm.present()) GTEST_SKIP() << "a window manager runs on this display";
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
    for (bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "window manager announced" : "no window manager");
        wm.set(announced);
        platform::state::forceBackend(platform::Backend::Sdl);
        GLView* view = GLViewImpl::createWithFullScreen("full screen");
        platform::state::forceBackend(platform::Backend::Headless);
        // Withdrawn as soon as the view exists and before any assertion, so a failure cannot leave
        // a false window manager announced for later tests.
        wm.set(false);
        auto* sdlView = dynamic_cast<platform::sdl::SdlGLView*>(view);
        ASSERT_NE(sdlView, nullptr);
        EXPECT_TRUE(view->isFullScreen());
        // The desktop flag is made of several bits and includes the plain full-screen one.
        // Comparing against the whole mask keeps ordinary full screen from passing as desktop full
        // screen.
        EXPECT_EQ((SDL_GetWindowFlags(sdlView->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP,
                  announced);
        // The position starts at -1 because 0 is the expected answer; a call that filled in
        // nothing would then fail the checks.
        int x = -1, y = -1, w = 0, h = 0;
        SDL_GetWindowPosition(sdlView->window(), &x, &y);
        SDL_GetWindowSize(sdlView->window(), &w, &h);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(w, mode.w);
        EXPECT_EQ(h, mode.h);
        // The game's own frame request leaves it the desktop's size.
        view->setFrameSize(640, 360);
        EXPECT_EQ(view->getFrameSize().width, mode.w);
        EXPECT_EQ(view->getFrameSize().height, mode.h);
    }
}

TEST_F(WindowTest, FullScreenSwitchesWhileTheWindowIsOpen) {
    EXPECT_FALSE(_view->isFullScreen());
    _view->setFullScreen(true);
    EXPECT_TRUE(_view->isFullScreen());
    // Any full-screen bit will do here, as the test is about switching and not about which kind
    // SDL was asked for.
    EXPECT_NE(SDL_GetWindowFlags(_view->window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    // Takes in the events caused by the first switch before the second is made.
    _view->pollEvents();
    _view->setFullScreen(false);
    EXPECT_FALSE(_view->isFullScreen());
    EXPECT_EQ(SDL_GetWindowFlags(_view->window()) & SDL_WINDOW_FULLSCREEN, 0u);
}

TEST_F(WindowTest, TitleAndCursorVisibilityReachTheWindow) {
    _view->setViewName("Tower test");
    EXPECT_STREQ(SDL_GetWindowTitle(_view->window()), "Tower test");
    _view->setCursorVisible(false);
    // SDL_QUERY asks for the cursor's state without changing it, so the check does not disturb
    // what it measures.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    _view->setCursorVisible(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, ScreenshotSwitchSavesFrameNAndEndsTheRun) {
    std::string path = (_dir / "shot.png").string();
    // The switch is read when a window opens: open a second view with it set.
    setenv("PLATFORM_SCREENSHOT", path.c_str(), 1);
    // Frame 2 is requested, so the file must be missing after the first step and present after the
    // second.
    setenv("PLATFORM_SCREENSHOT_FRAME", "2", 1);
    platform::state::forceBackend(platform::Backend::Sdl);
    GLView* view = GLViewImpl::createWithRect("shot", Rect(0, 0, 320, 240));
    platform::state::forceBackend(platform::Backend::Headless);
    // Removed again right after the view was created, so windows opened by later tests do not save
    // a picture and end their run.
    unsetenv("PLATFORM_SCREENSHOT");
    unsetenv("PLATFORM_SCREENSHOT_FRAME");
    ASSERT_NE(dynamic_cast<platform::sdl::SdlGLView*>(view), nullptr);
    Director::getInstance()->setOpenGLView(view);
    _view = nullptr;
    auto* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 320, 240));
    Director::getInstance()->runWithScene(scene);
    _harness->step();
    EXPECT_FALSE(std::filesystem::exists(path));
    _harness->step();
    EXPECT_TRUE(std::filesystem::exists(path));
    // Saving the frame also asks the director to end. The request is pending at this point, which
    // is why the harness can still be torn down normally.
    EXPECT_TRUE(Director::getInstance()->isPurgePending());
}

// The desktop keyboard mapping, without a window.
TEST(SdlKeys, ScancodesMapToTheEngineKeyCodes) {
    using K = EventKeyboard::KeyCode;
    // Chosen as the ends of each range plus the special cases. Keypad digits share the codes of
    // the digit row, keypad Enter has its own, and a key without a counterpart gives KEY_NONE.
    const struct {
        SDL_Scancode scancode;
        K code;
    } rows[] = {
        {SDL_SCANCODE_A, K::KEY_A},         {SDL_SCANCODE_Z, K::KEY_Z},
        {SDL_SCANCODE_0, K::KEY_0},         {SDL_SCANCODE_9, K::KEY_9},
        {SDL_SCANCODE_KP_0, K::KEY_0},      {SDL_SCANCODE_KP_7, K::KEY_7},
        {SDL_SCANCODE_F1, K::KEY_F1},       {SDL_SCANCODE_F12, K::KEY_F12},
        {SDL_SCANCODE_RETURN, K::KEY_ENTER}, {SDL_SCANCODE_KP_ENTER, K::KEY_KP_ENTER},
        {SDL_SCANCODE_ESCAPE, K::KEY_ESCAPE}, {SDL_SCANCODE_SPACE, K::KEY_SPACE},
        {SDL_SCANCODE_LSHIFT, K::KEY_LEFT_SHIFT}, {SDL_SCANCODE_RCTRL, K::KEY_RIGHT_CTRL},
        {SDL_SCANCODE_LGUI, K::KEY_HYPER},  {SDL_SCANCODE_PRINTSCREEN, K::KEY_PRINT},
        {SDL_SCANCODE_MINUS, K::KEY_MINUS}, {SDL_SCANCODE_SLASH, K::KEY_SLASH},
        {SDL_SCANCODE_PAGEDOWN, K::KEY_PG_DOWN}, {SDL_SCANCODE_UP, K::KEY_UP_ARROW},
        {SDL_SCANCODE_VOLUMEUP, K::KEY_NONE},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::sdl::keyFromScancode(row.scancode), row.code) << SDL_GetScancodeName(row.scancode);
}

// Without a display the view falls back to headless, saying so once: with nothing named, and
// with a display named that no server answers (SDL would settle for its offscreen driver).
TEST(WindowFallback, NoDisplayMeansHeadlessWithOneLogLine) {
    // Copied into a string because the pointer from getenv may no longer be valid once the
    // variable is changed below.
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    std::string savedWayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    for (const char* display : {"", ":987"}) {
        SCOPED_TRACE(display);
        // A harness for each round, so the headless state and the log of the first do not carry
        // over into the second.
        Harness harness;
        // SDL could otherwise open its window on a Wayland desktop, and there would be a display
        // after all.
        unsetenv("WAYLAND_DISPLAY");
        if (*display) setenv("DISPLAY", display, 1);
        else unsetenv("DISPLAY");
        platform::Log::clear();
        platform::state::forceBackend(platform::Backend::Sdl);
        GLView* view = GLViewImpl::createWithRect("no display", Rect(0, 0, 320, 240));
        // Noted before the environment is put back, and asserted on afterwards: an assertion
        // leaves the function at once and would otherwise skip the restoring.
        bool headless = platform::state::headless();
        if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
        else unsetenv("DISPLAY");
        if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(dynamic_cast<platform::sdl::SdlGLView*>(view), nullptr);
        EXPECT_TRUE(headless);
        int lines = 0;
        // Other messages may be logged too, so just the lines that mention the fallback are
        // counted, and there must be exactly one per view.
        for (const auto& line : platform::Log::captured())
            if (line.find("running headless") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1);
        // The headless view still takes the size that was asked for, so code that lays itself out
        // by the frame works without a window.
        EXPECT_EQ(view->getFrameSize().width, 320);
    }
}

} // namespace
