// The loading bar: images one at a time, the percentage one image ahead, the minimum time,
// atlases registered when their image arrives, the report to the match server, failed images,
// and a loader that goes away while an image is loading.
#include "framework/widgets/LayerLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ProgressTimer.h"
#include "2d/Scene.h"
#include "app/GameTypes.h"
#include "base/Director.h"
#include "framework/loader/NodePath.h"
#include "framework/services/ImageManager.h"
#include "network/HttpClient.h"
#include "online/OnlineConnector.h"
#include "renderer/Texture2D.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

platform::test::HarnessOptions screenOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework/screens"};
    return options;
}

// Four images make each one worth 25 percent of the bar.
const std::vector<std::string> kFourImages = {"images/1.png", "images/2.png", "images/3.png", "images/4.png"};

class LayerLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerGameHandlers();   // reports go to the match server
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }

    // Adds the loader to the running scene so that its update runs, but does not start loading; a
    // test can still set minimumTime or queue atlases before it calls loadNext.
    IntrusivePtr<LayerLoader> start(const std::vector<std::string>& images, bool report = false) {
        IntrusivePtr<LayerLoader> loader = LayerLoader::create(images, [this] { ++finished; }, report);
        scene->addChild(loader);
        return loader;
    }

    // Gives -1 when the timer is not found, a value that cannot be mistaken for a percentage.
    static float bar(LayerLoader* loader) {
        auto* timer = dynamic_cast<ProgressTimer*>(getNodeByPath(loader, "barnode/timer"));
        return timer ? timer->getPercentage() : -1;
    }

    platform::test::Harness harness{screenOptions()};
    // Not owned: the director keeps the running scene alive.
    Scene* scene = nullptr;
    int finished = 0;
};

TEST_F(LayerLoaderTest, BarIsBuiltAndRestyledByItsDescription) {
    IntrusivePtr<LayerLoader> loader = start(kFourImages);
    EXPECT_EQ("loading", loader->getName());
    EXPECT_FLOAT_EQ(683, loader->getPositionX());
    EXPECT_FLOAT_EQ(256, loader->getPositionY());
    Node* barNode = loader->getChildByName("barnode");
    ASSERT_NE(nullptr, barNode);
    EXPECT_EQ(Vec2(100, 50), barNode->getPosition());
    ASSERT_NE(nullptr, barNode->getChildByName("bg"));
    auto* timer = dynamic_cast<ProgressTimer*>(barNode->getChildByName("timer"));
    ASSERT_NE(nullptr, timer);
    EXPECT_EQ(ProgressTimer::Type::BAR, timer->getType());
    // A change rate of (1, 0) lets the bar grow sideways and not in height, and the midpoint at x
    // 0 makes it grow from the left edge.
    EXPECT_EQ(Vec2(1, 0), timer->getBarChangeRate());
    EXPECT_EQ(Vec2(0, 0.5f), timer->getMidpoint());
    EXPECT_EQ(0, barNode->getChildByName("bg")->getLocalZOrder());
    // Above the background at 0, so the filled part is not hidden by it.
    EXPECT_EQ(1, timer->getLocalZOrder());
}

TEST_F(LayerLoaderTest, FourImagesFillTheBarAQuarterAtATimeAndFinishOnce) {
    IntrusivePtr<LayerLoader> loader = start(kFourImages);
    harness.step();
    // Nothing starts before loadNext.
    EXPECT_EQ(0u, loader->getLoadedCount());
    // One image ahead even before loading: (0 + 1) / 4 is 25 percent.
    EXPECT_FLOAT_EQ(25, bar(loader));

    loader->loadNext();
    std::vector<float> bars;
    std::vector<int> finishes;
    // After frame n the bar shows (n + 1) / 4: 50, 75, then 100 with three images in. The fourth
    // frame brings the last image and the finish.
    for (int frame = 0; frame < 6; ++frame) {
        harness.step();
        bars.push_back(bar(loader));
        finishes.push_back(finished);
    }
    // One image per frame; the bar is one image ahead and stops at full.
    EXPECT_EQ((std::vector<float>{50, 75, 100, 100, 100, 100}), bars);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 1}), finishes);
    // The percentage itself is not capped: (4 + 1) / 4 gives 125, while the timer stays at 100.
    EXPECT_FLOAT_EQ(125, loader->getPercentage());
    EXPECT_TRUE(loader->isFinished());
    EXPECT_EQ(4u, loader->getLoadedCount());
}

TEST_F(LayerLoaderTest, FinishComesRightAfterTheLastImageInsideItsCompletion) {
    // Not in a scene: its update does not run, only the completion can finish it.
    int calls = 0;
    IntrusivePtr<LayerLoader> loader = LayerLoader::create({"images/1.png"}, [&] { ++calls; }, false);
    loader->loadNext();
    harness.step();
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(loader->isFinished());
}

TEST_F(LayerLoaderTest, MinimumTimeHoldsTheBarAndTheFinish) {
    IntrusivePtr<LayerLoader> loader = start({"images/1.png", "images/2.png"});
    loader->minimumTime = 3;
    loader->loadNext();
    std::vector<float> bars;
    std::vector<int> finishes;
    // With one image in after the first second, the images alone would give (1 + 1) / 2, a full
    // bar. The time gives 1 / 3, and the lower of the two is shown.
    for (int second = 0; second < 4; ++second) {
        harness.step(1.0f);
        bars.push_back(bar(loader));
        finishes.push_back(finished);
    }
    // Both images are there after two frames; the bar follows elapsed / 3 and the finish waits.
    ASSERT_EQ(4u, bars.size());
    EXPECT_NEAR(100.f / 3, bars[0], 1e-3f);
    EXPECT_NEAR(200.f / 3, bars[1], 1e-3f);
    EXPECT_FLOAT_EQ(100, bars[2]);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), finishes);
}

TEST_F(LayerLoaderTest, FinishSetsTheDefaultPixelFormat) {
    // Set to a different format first, so that the change made by the finish can be seen.
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    IntrusivePtr<LayerLoader> loader = start({"images/1.png"});
    loader->loadNext();
    harness.step();
    EXPECT_EQ(Texture2D::PixelFormat::RGBA8888, Texture2D::getDefaultAlphaPixelFormat());
}

TEST_F(LayerLoaderTest, AtlasesQueueTheirImageAndRegisterWhenItArrives) {
    IntrusivePtr<LayerLoader> loader = start({});
    // An empty name makes the plist path the atlas name, while a given one such as level takes its
    // place. The image path is the plist path with its ending changed to png, and an entry that is
    // no plist is skipped.
    loader->addAtlases({{"atlas/a.plist", ""}, {"atlas/b.plist", "level"}, {"atlas/readme.txt", "x"}});
    EXPECT_EQ((std::vector<LayerLoader::Entry>{{"atlas/a.plist", "atlas/a.png"}, {"level", "atlas/b.png"}}),
              loader->getTextureQueue());

    ImageManager& images = ImageManager::shared();
    loader->loadNext();
    harness.step();
    // The first image is in: its atlas only.
    EXPECT_NE(nullptr, images.getSpriteFrame("atlas/a.plist::hero"));
    // Asked by file path, whereas the frames are looked up by atlas name, as in level::gem.
    EXPECT_FALSE(images.isAtlasLoaded("atlas/b.plist"));
    EXPECT_EQ(0, finished);
    harness.step();
    EXPECT_NE(nullptr, images.getSpriteFrame("level::gem"));
    EXPECT_EQ(1, finished);
}

TEST_F(LayerLoaderTest, AFailedImageCountsAsLoaded) {
    IntrusivePtr<LayerLoader> loader = start({"images/missing.png", "images/1.png"});
    loader->loadNext();
    // One step for each image. If the missing one did not count, the loader would wait for it and
    // not finish.
    harness.steps(2);
    EXPECT_EQ(2u, loader->getLoadedCount());
    EXPECT_EQ(1, finished);
}

TEST_F(LayerLoaderTest, ReportGoesEveryHalfSecondTruncatedAndCappedAt100) {
    OnlineConnector::shared().player.id = 7;   // logged in
    IntrusivePtr<LayerLoader> loader = start({"images/1.png"}, true);
    loader->minimumTime = 4;
    loader->loadNext();
    // Twenty quarter seconds make 5 s. A quarter is exact in binary, so the sums carry no rounding
    // error that could shift a report to another frame or change a truncated value.
    for (int frame = 0; frame < 20; ++frame) harness.step(0.25f);
    std::vector<int> reports;
    const std::string key = "loading_percent=";
    for (const auto& request : platform::http::sentRequests()) {
        std::string body(request.body.begin(), request.body.end());
        if (request.url.find("/loadingreport.php") != std::string::npos)
            reports.push_back(std::stoi(body.substr(body.find(key) + key.size())));
    }
    // Reports at 0.75, 1.25, ... s: elapsed / 4 truncated, then 100 once time and images are done
    // (the percentage itself runs on to 200).
    EXPECT_EQ((std::vector<int>{18, 31, 43, 56, 68, 81, 93, 100, 100}), reports);
}

TEST_F(LayerLoaderTest, NoReportWithoutTheFlag) {
    // Logged in as in the test above, so the missing flag is what keeps the report back.
    OnlineConnector::shared().player.id = 7;
    IntrusivePtr<LayerLoader> loader = start({"images/1.png"}, false);
    loader->loadNext();
    harness.run(3, 0.25f);
    EXPECT_TRUE(platform::http::sentRequests().empty());
}

TEST_F(LayerLoaderTest, ALoaderGoneWhileAnImageLoadsHearsNothing) {
    {
        IntrusivePtr<LayerLoader> loader = start(kFourImages);
        loader->loadNext();
        // Drops the scene's reference, and the local one ends with the block, so nothing owns the
        // loader when its image arrives.
        loader->removeFromParent();
    }
    // The completion arrives for a loader that no longer exists.
    harness.steps(5);
    // The finish callback must not run either, although an image was already on its way.
    EXPECT_EQ(0, finished);
}

TEST_F(LayerLoaderTest, AnEmptyQueueFinishesAtOnceWithAFullBar) {
    IntrusivePtr<LayerLoader> loader = start({});
    loader->loadNext();
    harness.step();
    EXPECT_EQ(1, finished);
    // With no images there is no share to work out, so an empty queue counts as full.
    EXPECT_FLOAT_EQ(100, bar(loader));
}

} // namespace
