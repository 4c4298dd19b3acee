// Atlas frames under aliases, sprites from frames or files, unloading by alias, and custom
// shader programs rebuilt when the renderer comes back.
#include "framework/services/ImageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/PlatformLog.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/CustomShadersCache.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Paths such as "images/a.plist" are relative to these two roots.
platform::test::HarnessOptions imageOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework/images", "tests/fixtures/framework/blur"};
    return options;
}

// The harness is declared first, so the engine is up before the shared manager is fetched. The
// tests compare total frame counts, so each needs a manager that starts empty.
class ImageManagerTest : public ::testing::Test {
protected:
    platform::test::Harness harness{imageOptions()};
    ImageManager& images = ImageManager::shared();
};

TEST_F(ImageManagerTest, FramesGoUnderTheAliasOrThePath) {
    images.loadPlist("images/a.plist", "a");
    images.loadPlist("images/b.plist", "");
    EXPECT_NE(nullptr, images.getSpriteFrame("a::hero"));
    EXPECT_NE(nullptr, images.getSpriteFrame("a::coin"));
    EXPECT_NE(nullptr, images.getSpriteFrame("images/b.plist::gem"));
    EXPECT_EQ(nullptr, images.getSpriteFrame("hero"));
    // The file's base name is no alias: loaded without one, the atlas answers only to its full
    // path.
    EXPECT_EQ(nullptr, images.getSpriteFrame("b::gem"));
    // Atlas a brings hero and coin, and b brings coin and gem. The two coins have different
    // prefixes, so all four stay.
    EXPECT_EQ(4u, images.frameCount());
    EXPECT_TRUE(images.isAtlasLoaded("images/a.plist"));
}

TEST_F(ImageManagerTest, AliasAndPathTakeMacros) {
    xmlLoader::setMacro("atlasdir", "images");
    // Both arguments are expanded before use, giving path "images/a.plist" and alias "images"; the
    // checks below use the expanded forms.
    images.loadPlist("##atlasdir##/a.plist", "##atlasdir##");
    EXPECT_NE(nullptr, images.getSpriteFrame("images::hero"));
    EXPECT_TRUE(images.isAtlasLoaded("images/a.plist"));
    // Macros are set through free functions and are not tied to the fixture, so the test takes its
    // own away again.
    xmlLoader::removeMacro("atlasdir");
}

TEST_F(ImageManagerTest, TheSameAtlasIsLoadedOnce) {
    images.loadPlist("images/a.plist", "a");
    // A repeat is recognised by path alone, so the new alias is ignored and the two frames stay
    // under "a".
    images.loadPlist("images/a.plist", "other");
    EXPECT_EQ(nullptr, images.getSpriteFrame("other::hero"));
    EXPECT_EQ(2u, images.frameCount());
}

TEST_F(ImageManagerTest, TheFirstAtlasKeepsAKeyBothBring) {
    images.loadPlist("images/a.plist", "x");
    images.loadPlist("images/b.plist", "x");
    SpriteFrame* coin = images.getSpriteFrame("x::coin");
    ASSERT_NE(nullptr, coin);
    // This is the size of a's coin. The clash is settled frame by frame: b's coin is dropped, but
    // its gem still goes in under the shared alias.
    EXPECT_EQ(Size(8, 8), coin->getRect().size);
    EXPECT_NE(nullptr, images.getSpriteFrame("x::gem"));
}

TEST_F(ImageManagerTest, TheEngineFrameCacheStaysUntouched) {
    images.loadPlist("images/a.plist", "a");
    platform::Log::clear();
    EXPECT_EQ(nullptr, SpriteFrameCache::getInstance()->getSpriteFrameByName("hero"));
}

TEST_F(ImageManagerTest, SpritesComeFromFramesElseFromFiles) {
    images.loadPlist("images/a.plist", "a");
    Sprite* fromFrame = images.createSprite("a::hero");
    ASSERT_NE(nullptr, fromFrame);
    EXPECT_EQ(Size(10, 20), fromFrame->getContentSize());
    // The sprite uses the frame's own texture instead of loading another.
    EXPECT_EQ(images.getSpriteFrame("a::hero")->getTexture(), fromFrame->getTexture());

    // No frame has this key, so the name is taken as an image path.
    Sprite* fromFile = images.createSprite("images/cursor.png");
    ASSERT_NE(nullptr, fromFile);
    EXPECT_EQ(Size(12, 16), fromFile->getContentSize());

    // Neither a frame nor a file matches, and the caller gets null, so the result has to be
    // checked before use.
    EXPECT_EQ(nullptr, images.createSprite("a::missing"));
}

TEST_F(ImageManagerTest, AMissingAtlasAddsNothingAndIsTriedAgain) {
    // Emptied right before the call, so any captured line would come from the failed load, which
    // is expected to be silent.
    platform::Log::clear();
    images.loadPlist("images/missing.plist", "m");
    EXPECT_TRUE(platform::Log::captured().empty());
    EXPECT_EQ(0u, images.frameCount());
    // Marking the failed path as loaded would turn a later attempt into a skipped repeat.
    EXPECT_FALSE(images.isAtlasLoaded("images/missing.plist"));
}

TEST_F(ImageManagerTest, UnloadDropsOnlyThatAliasAndLetsTheAtlasLoadAgain) {
    images.loadPlist("images/a.plist", "u");
    // The alias "ux" begins with "u", so matching keys on the bare alias without the "::" would
    // drop these frames as well.
    images.loadPlist("images/b.plist", "ux");
    images.unloadable.insert("u");
    images.unloadAll();
    EXPECT_EQ(nullptr, images.getSpriteFrame("u::hero"));
    EXPECT_EQ(nullptr, images.getSpriteFrame("u::coin"));
    EXPECT_NE(nullptr, images.getSpriteFrame("ux::coin"));
    EXPECT_NE(nullptr, images.getSpriteFrame("ux::gem"));
    // The pending aliases are used up by unloadAll, so a later call does not unload them again.
    EXPECT_TRUE(images.unloadable.empty());
    EXPECT_FALSE(images.isAtlasLoaded("images/a.plist"));
    EXPECT_TRUE(images.isAtlasLoaded("images/b.plist"));

    // Works only because the unload also forgot the path; otherwise this would count as a repeat
    // and add nothing.
    images.loadPlist("images/a.plist", "u");
    EXPECT_NE(nullptr, images.getSpriteFrame("u::hero"));
}

TEST_F(ImageManagerTest, UnloadAllTakesPathsOfAtlasesLoadedWithoutAlias) {
    images.loadPlist("images/b.plist", "");
    // An atlas without an alias is filed under its path, so the path is what has to be listed.
    images.unloadable.insert("images/b.plist");
    images.unloadAll();
    EXPECT_EQ(0u, images.frameCount());
    EXPECT_FALSE(images.isAtlasLoaded("images/b.plist"));
}

TEST_F(ImageManagerTest, UnloadOfAnUnknownAliasChangesNothing) {
    images.loadPlist("images/a.plist", "a");
    images.unload("b");
    // The empty string is a prefix of any key, so it must not be treated as matching them all.
    images.unload("");
    EXPECT_EQ(2u, images.frameCount());
    EXPECT_TRUE(images.isAtlasLoaded("images/a.plist"));
}

TEST_F(ImageManagerTest, AFrameOutlivesAnUnloadWhileASpriteShowsIt) {
    images.loadPlist("images/a.plist", "a");
    // The handle keeps the sprite past the pool drain below, which would otherwise destroy it.
    IntrusivePtr<Sprite> sprite(images.createSprite("a::hero"));
    images.unload("a");
    // Releases left to the pool happen here, so the checks see what survives the end of a frame.
    platform::test::drainPool();
    ASSERT_NE(nullptr, sprite->getTexture());
    EXPECT_EQ(Size(10, 20), sprite->getContentSize());
}

// Picks the rebuild messages out of the captured log. Their number stands for the number of
// programs rebuilt, so changing the message text in the cache breaks the tests that count them.
std::vector<std::string> reloadLines() {
    std::vector<std::string> lines;
    for (const std::string& line : platform::Log::captured()) {
        if (line.find("CustomShadersCache: reload custom shader: [") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST_F(ImageManagerTest, AShaderAskedForTwiceIsRebuiltOnceOnTheRendererEvent) {
    CustomShadersCache& shaders = CustomShadersCache::shared();
    auto a = shaders.create("shaders/bloor");
    auto b = shaders.create("shaders/bloor");
    ASSERT_TRUE(a && b);
    // Asking twice for one path gives the same program object, which is why a single rebuild
    // serves both handles.
    ASSERT_EQ(a.get(), b.get());
    platform::Log::clear();

    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");

    std::vector<std::string> lines = reloadLines();
    ASSERT_EQ(1u, lines.size());
    // The id is read after the event, so the logged number must be the one the existing handle
    // reports once rebuilt.
    EXPECT_NE(std::string::npos, lines[0].find("[shaders/bloor:" + std::to_string(a->getProgram()) + "]"));
}

TEST_F(ImageManagerTest, AProgramThatCannotBeBuiltIsNotKeptForTheRebuild) {
    CustomShadersCache& shaders = CustomShadersCache::shared();
    EXPECT_FALSE(shaders.create("shaders/missing"));
    // A failed build must leave no entry behind, or the renderer event would try to build it
    // again.
    EXPECT_EQ(0u, shaders.programCount());
    platform::Log::clear();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    EXPECT_TRUE(reloadLines().empty());
}

} // namespace
