// The property rows of sprites, progress timers, shaders, the loading stack's callbacks and the
// loader's hand-over of what the table declines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "framework/factory/Factory.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/services/ImageManager.h"
#include "LoaderTestUtil.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// The harness member is built before the constructor body runs, so loadPlist already finds the two
// fixture roots; the frames are then asked for with the "ui::" prefix. The macro table is shared
// by the whole process. It is emptied in the destructor so that a macro set by one test cannot
// change how a value is read in the next.
class NodePropertyRowsTest : public ::testing::Test {
protected:
    NodePropertyRowsTest() : harness(withRoots({"tests/fixtures/framework/actions", "tests/fixtures/framework/blur"})) {
        ImageManager::shared().loadPlist("fx/frames.plist", "ui");
    }
    ~NodePropertyRowsTest() override { xmlLoader::macroses().clear(); }
    platform::test::Harness harness;
};

// The result says whether the row was handled, not whether anything changed: a row can answer true
// and leave the node as it was, while false means the node's kind declined it.
bool set(Node* node, const char* name, const std::string& value) { return xmlLoader::setProperty(node, name, value); }

TEST_F(NodePropertyRowsTest, SpriteRows) {
    IntrusivePtr<Sprite> sprite(Sprite::create());
    EXPECT_TRUE(set(sprite, "image", "ui::star"));
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::star"), sprite->getSpriteFrame());

    // The macro is expanded before the image is looked up, so "##img##" becomes "fx/spark1.png".
    // That value has no "ui::" prefix and is loaded as a file instead of a frame.
    xmlLoader::setMacro("img", "fx/spark1.png");
    EXPECT_TRUE(set(sprite, "image", "##img##"));
    ASSERT_TRUE(sprite->getTexture());
    EXPECT_NE(std::string::npos, sprite->getTexture()->getPath().find("fx/spark1.png"));
    // A plain file is no frame that went missing: nothing to report.
    EXPECT_FALSE(logged("SpriteFrameCache"));

    EXPECT_TRUE(set(sprite, "blending", "additive"));
    EXPECT_EQ(GLenum(GL_SRC_ALPHA), sprite->getBlendFunc().src);
    EXPECT_EQ(GLenum(GL_ONE), sprite->getBlendFunc().dst);

    // The value is a position, a comma and a size, each pair split at the "x": "0x0,1x2" gives
    // origin (0, 0), width 1 and height 2.
    EXPECT_TRUE(set(sprite, "texturerect", "0x0,1x2"));
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(0, 0, 1, 2)));

    // This is a copy, not a reference, so it still holds the old values after the texture changes.
    // "clamp" is answered with true but must leave the wrap mode as it was.
    const Texture2D::TexParams before = sprite->getTexture()->getTexParameters();
    EXPECT_TRUE(set(sprite, "textureparameter", "clamp"));
    EXPECT_EQ(before.wrapS, sprite->getTexture()->getTexParameters().wrapS);
    // "repeat" switches both wrap directions and also sets both filters to nearest. The parameters
    // belong to the texture, so other sprites that draw from the same texture are affected too.
    EXPECT_TRUE(set(sprite, "textureparameter", "repeat"));
    const Texture2D::TexParams repeat = sprite->getTexture()->getTexParameters();
    EXPECT_EQ(GLuint(GL_NEAREST), repeat.minFilter);
    EXPECT_EQ(GLuint(GL_NEAREST), repeat.magFilter);
    EXPECT_EQ(GLuint(GL_REPEAT), repeat.wrapS);
    EXPECT_EQ(GLuint(GL_REPEAT), repeat.wrapT);
}

TEST_F(NodePropertyRowsTest, ProgressTimerRows) {
    IntrusivePtr<ProgressTimer> timer = Factory::shared().build<ProgressTimer>("progresstimer");
    ASSERT_TRUE(timer);
    // An image that cannot be found still counts as handled; the timer simply stays without a
    // sprite. This has to come before the valid image, while there is no sprite yet.
    EXPECT_TRUE(set(timer, "image", "nosuchimage.png"));
    EXPECT_EQ(nullptr, timer->getSprite());
    EXPECT_TRUE(set(timer, "image", "ui::star"));
    ASSERT_TRUE(timer->getSprite());
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::star"), timer->getSprite()->getSpriteFrame());
    // The blend function is read back from the timer's inner sprite, which exists only because the
    // image row above supplied one.
    EXPECT_TRUE(set(timer, "blending", "additive"));
    EXPECT_EQ(GLenum(GL_ONE), timer->getSprite()->getBlendFunc().dst);

    EXPECT_TRUE(set(timer, "progresstype", "bar"));
    EXPECT_EQ(ProgressTimer::Type::BAR, timer->getType());
    EXPECT_TRUE(set(timer, "progresstype", "radial"));
    EXPECT_EQ(ProgressTimer::Type::RADIAL, timer->getType());
    // Words are matched with their case, and an unknown word falls back to the bar type. The timer
    // is radial at this point, so ending as a bar shows a real fallback and not a value left
    // untouched.
    EXPECT_TRUE(set(timer, "progresstype", "Radial"));
    EXPECT_EQ(ProgressTimer::Type::BAR, timer->getType());
    EXPECT_TRUE(set(timer, "percent", "50.7"));
    EXPECT_FLOAT_EQ(50.7f, timer->getPercentage());
    // The "x" separates two numbers and is no hexadecimal prefix: "0x0.5" must give 0 and 0.5.
    // Reading the whole string as a single number could take it for a hexadecimal fraction.
    EXPECT_TRUE(set(timer, "midpoint", "0x0.5"));
    EXPECT_EQ(Vec2(0, 0.5f), timer->getMidpoint());
    EXPECT_TRUE(set(timer, "barchangerate", "1x0"));
    EXPECT_EQ(Vec2(1, 0), timer->getBarChangeRate());

    // The same rows on a plain node say "not mine"; the sprite rows do nothing there.
    IntrusivePtr<Node> plain(Node::create());
    // These rows need the right kind of node and answer false elsewhere, which lets the caller
    // look for another taker.
    for (const char* name : {"progresstype", "percent", "midpoint", "barchangerate", "enabled"})
        EXPECT_FALSE(set(plain, name, "1")) << name;
    // These rows answer true on a plain node even though it has no picture, so a true result is no
    // proof of an effect. Nothing is logged for the declined names above either: setProperty only
    // returns false, and the loader does the reporting.
    for (const char* name : {"image", "blending", "textureparameter", "texturerect", "progressimage"})
        EXPECT_TRUE(set(plain, name, "fx/spark1.png")) << name;
    EXPECT_FALSE(logged("not dispathed"));
}

TEST_F(NodePropertyRowsTest, ShaderProgramsByName) {
    GLProgramCache* programs = GLProgramCache::getInstance();
    IntrusivePtr<Sprite> sprite(Sprite::create());
    // The two built-in names select programs the cache already holds, so comparing pointers is
    // enough to tell that no second copy was made.
    EXPECT_TRUE(set(sprite, "shaderprogram", "grayscale"));
    EXPECT_EQ(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE), sprite->getGLProgram());
    EXPECT_TRUE(set(sprite, "shaderprogram", "default"));
    EXPECT_EQ(programs->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP), sprite->getGLProgram());

    // Any other name is the program of its two files, built once and shared by every node.
    IntrusivePtr<Node> plain(Node::create());
    EXPECT_TRUE(set(plain, "shaderprogram", "shaders/bloor"));
    GLProgram* custom = plain->getGLProgram();
    ASSERT_TRUE(custom);
    IntrusivePtr<Node> other(Node::create());
    EXPECT_TRUE(set(other, "shaderprogram", "shaders/bloor"));
    EXPECT_EQ(custom, other->getGLProgram());
    EXPECT_TRUE(set(plain, "shaderprogram", "shaders/bloor"));
    EXPECT_EQ(custom, plain->getGLProgram());

    // A program that cannot be built leaves the node's own, and says so every time.
    GLProgram* kept = plain->getGLProgram();
    // The same bad name is given twice on purpose. Two log lines are expected, so a failed build
    // must be neither remembered silently nor replace the program set before.
    EXPECT_TRUE(set(plain, "shaderprogram", "shaders/missing"));
    EXPECT_TRUE(set(plain, "shaderprogram", "shaders/missing"));
    EXPECT_EQ(kept, plain->getGLProgram());
    EXPECT_EQ(2, loggedLines("cannot create GL shader program by name or path: [shaders/missing]"));
}

// Answers callback descriptions that begin with its name and a colon, and notes every question.
class Answering : public NodeExt_ {
public:
    static IntrusivePtr<Answering> create() { return make<Answering>(); }
    // The name is noted before the description is examined, so nodes that decline are listed as
    // well. The search from position 0 accepts only a prefix: "inner:go" matches the node "inner",
    // and everything else goes on to the base class.
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override {
        asked().push_back(getName());
        if (description.rfind(getName() + ":", 0) == 0) return [](Ref*) {};
        return NodeExt_::getCallbackByDescription(description);
    }
    // The loader creates the nodes itself, so the test has no handle on them while they are being
    // asked. A list shared by all instances gets round that, but it has to be cleared before each
    // run.
    static std::vector<std::string>& asked() {
        static std::vector<std::string> names;
        return names;
    }
};

TEST_F(NodePropertyRowsTest, CallbackAsksTheLoadingStackFromTheInside) {
    Factory::shared().registerType<Answering>("answering");
    struct Row {
        const char* description;
        std::vector<std::string> asked;
    };
    // The innermost open element is asked first and the walk ends at the first callback returned.
    // "inner:go" therefore never reaches the outer node, while "runevent:nobody" gets no callback
    // from either and passes both.
    const Row rows[] = {
        {"inner:go", {"inner"}},
        {"outer:go", {"inner", "outer"}},
        {"runevent:nobody", {"inner", "outer"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.description);
        Answering::asked().clear();
        // The plain node carrying the callback sits inside "inner", which sits inside "outer", so
        // both are still being loaded when the attribute is applied.
        const std::string text = std::string(R"(<a type="answering" name="outer"><children>)") +
                                 R"(<node type="answering" name="inner"><children>)" +
                                 R"(<node type="node" callback=")" + row.description + R"("/>)" +
                                 "</children></node></children></a>";
        pugi::xml_document doc;
        // The names are set by the time the inner element is applied.
        IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, text.c_str()));
        ASSERT_TRUE(node);
        // Comparing the whole list checks the order of the questions and also that no node is
        // asked twice.
        EXPECT_EQ(row.asked, Answering::asked());
    }
    // Outside a load nobody is asked.
    Answering::asked().clear();
    IntrusivePtr<Node> plain(Node::create());
    // The row is still handled without a load in progress; there is just no stack to walk, so the
    // list stays empty.
    EXPECT_TRUE(set(plain, "callback", "inner:go"));
    EXPECT_TRUE(Answering::asked().empty());
}

TEST_F(NodePropertyRowsTest, LoaderAppliesEveryAttributeOnceWithTheNodesKinds) {
    pugi::xml_document doc;
    IntrusivePtr<Node> node = xmlLoader::loadNode(parse(doc, R"(
        <s type="spriteext" name="spr" image="ui::star" scale="2x3" opacity="300" enabled="yes" own="v"
           shaderprogram="grayscale"/>)"));
    auto* sprite = dynamic_cast<Sprite*>(node.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(ImageManager::shared().getSpriteFrame("ui::star"), sprite->getSpriteFrame());
    EXPECT_FLOAT_EQ(2.f, sprite->getScaleX());
    EXPECT_FLOAT_EQ(3.f, sprite->getScaleY());
    // The opacity is kept in one byte, so 300 wraps round to 300 - 256 = 44 instead of stopping at
    // 255.
    EXPECT_EQ(44, sprite->getOpacity());
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE),
              sprite->getGLProgram());
    // "enabled" is declined on a sprite and offered by name; "own" is no property at all.
    EXPECT_EQ(1, loggedLines("property with name[own] not dispathed"));
    EXPECT_FALSE(logged("property with name[enabled]"));
}

} // namespace

namespace {

TEST_F(NodePropertyRowsTest, LabelAlignmentAndEffects) {
    IntrusivePtr<Label> label(Label::create());
    // Effects are applied here by property id on the label itself, without going through
    // setProperty and its lookup by name.
    auto apply = [&label](int id, const char* value) { return xmlLoader::setLabelEffectProperty(label, id, value); };

    // An empty value means the defaults: offset (2, -2), no blur and opaque black.
    EXPECT_TRUE(apply(xmlLoader::kPropertyEnableShadow, ""));
    EXPECT_TRUE(label->isShadowEnabled());
    EXPECT_TRUE(label->getShadowOffset().equals(Size(2, -2)));
    EXPECT_EQ(0, label->getShadowBlurRadius());
    EXPECT_EQ(Color4B(0, 0, 0, 255), Color4B(label->getShadowColor()));
    // The parts are named and separated by commas. The colour is red, green, blue, alpha in
    // hexadecimal, so FF000080 gives 255, 0, 0 and an alpha of 0x80 = 128.
    EXPECT_TRUE(apply(xmlLoader::kPropertyEnableShadow, "color:FF000080,offset:3x4,blurradius:2"));
    EXPECT_TRUE(label->getShadowOffset().equals(Size(3, 4)));
    EXPECT_EQ(2, label->getShadowBlurRadius());
    EXPECT_EQ(Color4B(255, 0, 0, 128), Color4B(label->getShadowColor()));
    // Switching an effect off ignores the value, so any text will do.
    EXPECT_TRUE(apply(xmlLoader::kPropertyDisableShadow, "anything"));
    EXPECT_FALSE(label->isShadowEnabled());

    EXPECT_TRUE(apply(xmlLoader::kPropertyEnableOutline, ""));
    EXPECT_EQ(LabelEffect::OUTLINE, label->getLabelEffectType());
    EXPECT_EQ(1, label->getOutlineSize());
    EXPECT_EQ(Color4B(0, 0, 0, 255), Color4B(label->getEffectColor()));
    // Outline and glow are read from the same effect type, so switching either one off brings the
    // label back to NORMAL.
    EXPECT_TRUE(apply(xmlLoader::kPropertyDisableOutline, ""));
    EXPECT_EQ(LabelEffect::NORMAL, label->getLabelEffectType());
    EXPECT_TRUE(apply(xmlLoader::kPropertyEnableGlow, "00FF00FF"));
    EXPECT_EQ(LabelEffect::GLOW, label->getLabelEffectType());
    EXPECT_TRUE(apply(xmlLoader::kPropertyDisableGlow, ""));
    EXPECT_EQ(LabelEffect::NORMAL, label->getLabelEffectType());

    struct Align {
        const char* word;
        TextHAlignment alignment;
    };
    // The order matters: "Center" comes after "right", so ending at LEFT shows that an unmatched
    // word resets the alignment instead of keeping the last one.
    for (const Align& row : {Align{"center", TextHAlignment::CENTER}, Align{"right", TextHAlignment::RIGHT},
                             Align{"Center", TextHAlignment::LEFT}, Align{"left", TextHAlignment::LEFT}}) {
        EXPECT_TRUE(apply(xmlLoader::kPropertyTextAlign, row.word));
        EXPECT_EQ(row.alignment, label->getHorizontalAlignment()) << row.word;
    }
    // An id that is no effect or alignment is declined, and so is a null label, without being
    // dereferenced.
    EXPECT_FALSE(apply(xmlLoader::kPropertyText, "x"));
    EXPECT_FALSE(xmlLoader::setLabelEffectProperty(nullptr, xmlLoader::kPropertyTextAlign, "center"));
}

} // namespace
