#pragma once
// Shared set-up of the card screen tests: one run of the program over the card-screen fixtures,
// a smart scene with a main layer to put widgets on, and the recording event command.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/cards/CardsTestUtil.h"
#include "base/Director.h"
#include "base/Input.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameScene.h"
#include "framework/factory/Factory.h"
#include "framework/nodes/LayerExt.h"
#include "framework/widgets/SmartScene.h"
#include "tests/profile/AppTestUtil.h"
#include "tests/framework/LoaderTestUtil.h"

namespace cardscreens {

using namespace cocos2d;

inline const char* fixtureRoot() { return "tests/fixtures/cards/screens"; }

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        Factory::shared().registerType<loadertest::RecordCommand>("record");
        // Registered by the start-up in the program.
        Factory::shared().registerType<Unit>("unit");
        records().clear();
    }
    void TearDown() override {
        main.reset();
        scene.reset();
        run.reset();
        records().clear();
    }

    // Starts the program at the given time; a profile given here is written first.
    void start(const std::map<std::string, std::string>& profile = {}, int64_t wallSeconds = apptest::GameRun::kNoon) {
        main.reset();
        scene.reset();
        run.reset();
        if (!profile.empty()) folder.write("xmlfile_pugi.xml", cardstest::profileWith(profile));
        startRun(wallSeconds);
    }
    // Quits (nothing saved) and starts again over the same profile folder.
    void restart(int64_t wallSeconds) {
        main.reset();
        scene.reset();
        run.reset();
        startRun(wallSeconds);
    }

    // The resource root of the run; a test family with its own files names them here.
    virtual const char* root() const { return fixtureRoot(); }

    static std::vector<std::string>& records() { return loadertest::records(); }
    static int count(const std::string& record) {
        return static_cast<int>(std::count(records().begin(), records().end(), record));
    }
    void frame(float dt = 1.0f / 60) { run->h().step(dt); }
    void setNow(int64_t wallSeconds) { run->h().clock().setWallSeconds(wallSeconds); }

    CardsController& cards() { return CardsController::shared(); }

    apptest::ProfileFolder folder;
    std::unique_ptr<apptest::GameRun> run;
    IntrusivePtr<SmartScene> scene;
    IntrusivePtr<LayerExt> main;

private:
    void startRun(int64_t wallSeconds) {
        run = std::make_unique<apptest::GameRun>(folder, root(), wallSeconds);
        main = LayerExt::create();
        scene = SmartScene::create(main);
        Director::getInstance()->replaceScene(scene.get());
        frame();
    }
};

// The deck screens read only the level and the mode of their battle scene: a bare one, without
// the battle it would build.
inline cocos2d::IntrusivePtr<cocos2d::GameScene> bareBattleScene(int level, int mode) {
    auto scene = cocos2d::makeIntrusive<cocos2d::GameScene>();
    scene->cocos2d::SmartScene::init(cocos2d::IntrusivePtr<cocos2d::Layer>());
    scene->level = level;
    scene->mode = mode;
    return scene;
}

} // namespace cardscreens
