// Images and the texture cache: header sizes, decoding, premultiplied alpha, synchronous and
// asynchronous loads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "base/Scheduler.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "testing/Harness.h"
#include "testing/Workers.h"

using namespace cocos2d;

namespace {

platform::test::HarnessOptions graphicsOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/engine/graphics"};
    return o;
}

TEST(ImageTest, SizeComesFromTheHeaderAlone) {
    platform::test::Harness h(graphicsOptions());
    struct Row { const char* file; int w, h; };
    for (const Row& row : {Row{"atlas.png", 64, 32}, Row{"opaque.png", 8, 4}, Row{"bar.png", 200, 20}}) {
        int w = 0, hh = 0;
        ASSERT_TRUE(Image::readSizeFromHeader(row.file, &w, &hh)) << row.file;
        EXPECT_EQ(row.w, w) << row.file;
        EXPECT_EQ(row.h, hh) << row.file;
    }
    int w = -1, hh = -1;
    EXPECT_FALSE(Image::readSizeFromHeader("missing.png", &w, &hh));
    EXPECT_FALSE(Image::readSizeFromHeader("font.fnt", &w, &hh));
}

// Names from data may lead to a folder (an absolute "/" among them): reading one is a failure,
// never a stream exception that ends the program.
TEST(ImageTest, AFolderNamedAsAFileReadsAsMissing) {
    platform::test::Harness h(graphicsOptions());
    const std::string folder = std::filesystem::temp_directory_path().string();
    for (const std::string& name : {std::string("/"), folder}) {
        Image image;
        EXPECT_FALSE(image.initWithImageFile(name)) << name;
        int w = 0, hh = 0;
        EXPECT_FALSE(Image::readSizeFromHeader(name, &w, &hh)) << name;
        EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(name), "") << name;
    }
}

TEST(ImageTest, PngAlphaIsPremultipliedAtLoadAndOpaqueImagesAreNot) {
    platform::test::Harness h(graphicsOptions());
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile("atlas.png"));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    const unsigned char* p = image->getData();
    EXPECT_EQ(100, p[0]);   // 200 x 128 / 255
    EXPECT_EQ(50, p[1]);
    EXPECT_EQ(25, p[2]);
    EXPECT_EQ(128, p[3]);
    image->release();

    Image* opaque = new Image();
    ASSERT_TRUE(opaque->initWithImageFile("opaque.png"));
    EXPECT_FALSE(opaque->hasAlpha());
    EXPECT_FALSE(opaque->hasPremultipliedAlpha());
    EXPECT_EQ(10, opaque->getData()[0]);
    opaque->release();

    Image* corrupt = new Image();
    EXPECT_FALSE(corrupt->initWithImageFile("corrupt.png"));
    corrupt->release();
}

TEST(TextureCacheTest, SyncLoadsAreCachedByFullPathAndFailuresLogged) {
    platform::test::Harness h(graphicsOptions());
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* a = cache->addImage("atlas.png");
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, cache->addImage("atlas.png"));
    EXPECT_EQ(a, cache->getTextureForKey("atlas.png"));
    EXPECT_EQ(Size(64, 32), a->getContentSize());
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    EXPECT_EQ(Texture2D::PixelFormat::RGBA8888, a->getPixelFormat());
    EXPECT_NE(0u, a->getName());

    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    Texture2D* b = cache->addImage("ball.png");
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(Texture2D::PixelFormat::RGBA4444, b->getPixelFormat());
    EXPECT_NE(a->getName(), b->getName());

    platform::Log::clear();
    EXPECT_EQ(nullptr, cache->addImage("corrupt.png"));
    EXPECT_TRUE(platform::Log::contains("corrupt.png"));
    EXPECT_EQ(nullptr, cache->addImage("missing.png"));
    EXPECT_TRUE(platform::Log::contains("missing.png"));
}

TEST(TextureCacheTest, RemoveUnusedKeepsTexturesSomeoneHolds) {
    platform::test::Harness h(graphicsOptions());
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* held = cache->addImage("atlas.png");
    cache->addImage("ball.png");
    held->retain();
    cache->removeUnusedTextures();
    EXPECT_EQ(held, cache->getTextureForKey("atlas.png"));
    EXPECT_EQ(nullptr, cache->getTextureForKey("ball.png"));
    cache->removeTextureForKey("atlas.png");
    EXPECT_EQ(nullptr, cache->getTextureForKey("atlas.png"));
    held->release();
}

// A name asked for again is answered from what it was found as; a texture that went, or a
// search path that changed what the name means, sends the next request to the files again.
TEST(TextureCacheTest, NamesAskedAgainFollowRemovalsAndSearchPathChanges) {
    platform::test::Harness h(graphicsOptions());
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* first = cache->addImage("ball.png");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, cache->addImage("ball.png"));
    cache->removeUnusedTextures();
    EXPECT_EQ(nullptr, cache->getTextureForKey("ball.png"));
    Texture2D* again = cache->addImage("ball.png");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(again, cache->getTextureForKey("ball.png")) << "a texture the cache holds, not the one that went";
    EXPECT_EQ(Size(again->getContentSize()), cache->addImage("ball.png")->getContentSize());

    // The same name in a folder searched first now means another picture.
    const std::string folder = h.writablePath() + "front/";
    FileUtils::getInstance()->createDirectory(folder);
    std::filesystem::copy_file(FileUtils::getInstance()->fullPathForFilename("atlas.png"), folder + "ball.png");
    FileUtils::getInstance()->addSearchPath(folder, true);
    Texture2D* moved = cache->addImage("ball.png");
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(Size(64, 32), moved->getContentSize());
}

// A cache of one's own, gone before the shared one is first asked for, leaves nothing behind
// for the harness's tear-down to reach.
TEST(TextureCacheTest, AnOwnCacheGoneBeforeTheSharedOneLeavesNothingBehind) {
    auto* own = new TextureCache();
    own->release();
    platform::test::Harness h(graphicsOptions());
    EXPECT_NE(nullptr, Director::getInstance()->getTextureCache()->addImage("ball.png"));
}

// Requests: a fresh file, a missing one, a corrupt one, a second fresh one, the first again.
TEST(TextureCacheTest, AsyncCallbacksComeOnALaterFrameInRequestOrderWithFailures) {
    platform::test::Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    TextureCache* cache = Director::getInstance()->getTextureCache();
    std::vector<std::pair<std::string, bool>> calls;
    for (const char* file : {"atlas.png", "missing.png", "corrupt.png", "ball.png", "atlas.png"}) {
        std::string name = file;
        cache->addImageAsync(name, [&calls, name](Texture2D* t) { calls.emplace_back(name, t != nullptr); });
    }
    EXPECT_TRUE(calls.empty()) << "never inside the call";
    h.step();
    std::vector<std::pair<std::string, bool>> expected = {
        {"atlas.png", true}, {"missing.png", false}, {"corrupt.png", false}, {"ball.png", true}, {"atlas.png", true}};
    EXPECT_EQ(expected, calls);
    EXPECT_NE(nullptr, cache->getTextureForKey("ball.png"));

    // Cached files are deferred too.
    calls.clear();
    cache->addImageAsync("ball.png", [&calls](Texture2D* t) { calls.emplace_back("ball.png", t != nullptr); });
    EXPECT_TRUE(calls.empty());
    h.step();
    EXPECT_EQ(1u, calls.size());

    // A texture cached when asked for but dropped before the delivery is loaded again.
    calls.clear();
    cache->addImageAsync("ball.png", [&calls](Texture2D* t) { calls.emplace_back("ball.png", t != nullptr); });
    cache->removeUnusedTextures();
    h.step();
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{{"ball.png", true}}), calls);
    EXPECT_NE(nullptr, cache->getTextureForKey("ball.png"));
}

// The game switches the default format around its loads; an asynchronous texture keeps the
// format in force when it was asked for.
TEST(TextureCacheTest, AsyncTexturesTakeTheDefaultFormatOfTheirRequest) {
    platform::test::Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    TextureCache* cache = Director::getInstance()->getTextureCache();
    std::vector<Texture2D::PixelFormat> formats;
    auto record = [&formats](Texture2D* t) { formats.push_back(t ? t->getPixelFormat() : Texture2D::PixelFormat::NONE); };
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    cache->addImageAsync("atlas.png", record);
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    cache->addImageAsync("ball.png", record);
    h.step();
    EXPECT_EQ((std::vector<Texture2D::PixelFormat>{Texture2D::PixelFormat::RGBA4444, Texture2D::PixelFormat::RGBA8888}),
              formats);
}

// A request made while a pass delivers waits for the next pass, as the decoder would make it.
TEST(TextureCacheTest, ARequestMadeInACallbackCompletesAtTheNextPass) {
    platform::test::Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    TextureCache* cache = Director::getInstance()->getTextureCache();
    std::vector<std::string> calls;
    for (const char* file : {"atlas.png", "ball.png"}) {
        cache->addImageAsync(file, [&calls, cache, file](Texture2D*) {
            calls.push_back(file);
            cache->addImageAsync(file, [&calls, file](Texture2D*) { calls.push_back(std::string(file) + " again"); });
        });
    }
    h.step();
    EXPECT_EQ((std::vector<std::string>{"atlas.png", "ball.png"}), calls);
    h.step();
    EXPECT_EQ((std::vector<std::string>{"atlas.png", "ball.png", "atlas.png again", "ball.png again"}), calls);
}

TEST(TextureCacheTest, UnboundRequestsAreDroppedButStillCached) {
    platform::test::Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    TextureCache* cache = Director::getInstance()->getTextureCache();
    std::vector<std::string> calls;
    cache->addImageAsync("atlas.png", [&calls](Texture2D*) { calls.push_back("atlas"); });
    cache->addImageAsync("ball.png", [&calls](Texture2D*) { calls.push_back("ball"); });
    cache->addImageAsync("bar.png", [&calls](Texture2D*) { calls.push_back("bar"); });
    cache->unbindImageAsync("ball.png");
    h.step();
    EXPECT_EQ((std::vector<std::string>{"atlas", "bar"}), calls);
    EXPECT_NE(nullptr, cache->getTextureForKey("ball.png"));

    calls.clear();
    cache->addImageAsync("opaque.png", [&calls](Texture2D*) { calls.push_back("opaque"); });
    cache->unbindAllImageAsync();
    h.steps(2);
    EXPECT_TRUE(calls.empty());
}

} // namespace

namespace {

// Outside the harness the decoder thread does the work; delivery still waits for a scheduler
// pass on the main thread and keeps request order.
TEST(TextureCacheWorkerTest, DecoderThreadResultsArriveInOrderAtTheNextPass) {
    const std::string root = std::string(FIXTURES_ROOT) + "/engine/graphics/";
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<std::pair<std::string, bool>> calls;
    for (const char* file : {"bar.png", "missing.png", "corrupt.png", "atlas.png"}) {
        std::string name = file;
        cache->addImageAsync(root + name, [&calls, name](Texture2D* t) { calls.emplace_back(name, t != nullptr); });
    }
    EXPECT_TRUE(calls.empty());
    cache->waitForAsyncIdle();
    EXPECT_TRUE(calls.empty()) << "only a scheduler pass delivers";
    scheduler->update(0);
    std::vector<std::pair<std::string, bool>> expected = {
        {"bar.png", true}, {"missing.png", false}, {"corrupt.png", false}, {"atlas.png", true}};
    EXPECT_EQ(expected, calls);
    ASSERT_NE(nullptr, cache->getTextureForKey(root + "atlas.png"));
    EXPECT_EQ(Size(64, 32), cache->getTextureForKey(root + "atlas.png")->getContentSize());
    cache->reset();
}

// Whatever a request holds (its callback and what that captures) is main-thread property: a
// harness that drops requests while the decoder still reads a file lets go of them there and
// then, not later on the decoder thread. A FIFO stands in for a slow disk so the decoder is
// caught mid-read.
TEST(TextureCacheWorkerTest, ARequestDroppedMidDecodeIsReleasedOnTheMainThread) {
    namespace fs = std::filesystem;
    const std::string root = std::string(FIXTURES_ROOT) + "/engine/graphics/";
    std::string dir = (fs::temp_directory_path() / ("texture-fifo-" + std::to_string(getpid()))).string();
    fs::create_directories(dir);
    const std::string fifo = dir + "/slow.png";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));

    struct Probe {
        std::thread::id* diedOn;
        explicit Probe(std::thread::id* where) : diedOn(where) {}
        ~Probe() { *diedOn = std::this_thread::get_id(); }
    };
    std::thread::id diedOn;
    TextureCache* cache = Director::getInstance()->getTextureCache();
    {
        auto probe = std::make_shared<Probe>(&diedOn);
        cache->addImageAsync(fifo, [probe](Texture2D*) { ADD_FAILURE() << "a dropped request called back"; });
    }

    // Opening the write end succeeds once the decoder has opened the read end.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 20000; ++tries) {
        fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(fd, 0) << "the decoder never opened the file";

    { platform::test::Harness h(graphicsOptions()); }   // drops the request
    EXPECT_EQ(std::this_thread::get_id(), diedOn) << "the request's callback must go on the main thread";

    // Let the decoder finish its read; its result has nobody left to go to.
    std::ifstream in(root + "ball.png", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fd, bytes.data(), bytes.size()));
    close(fd);
    ASSERT_TRUE(platform::test::waitForWorkers());
    Director::getInstance()->getScheduler()->update(0);
    EXPECT_EQ(nullptr, cache->getTextureForKey(fifo));
    cache->reset();
    fs::remove_all(dir);
}

// Requests left over from before a harness (a test that stopped half-way) never reach into it.
TEST(TextureCacheWorkerTest, RequestsFromBeforeAHarnessAreDroppedWhenItStarts) {
    const std::string root = std::string(FIXTURES_ROOT) + "/engine/graphics/";
    TextureCache* cache = Director::getInstance()->getTextureCache();
    int calls = 0;
    cache->addImageAsync(root + "bar.png", [&calls](Texture2D*) { ++calls; });
    ASSERT_TRUE(platform::test::waitForWorkers());
    platform::test::Harness h(graphicsOptions());
    Director::getInstance()->runWithScene(Scene::create());
    h.steps(2);
    EXPECT_EQ(0, calls);
}

} // namespace
