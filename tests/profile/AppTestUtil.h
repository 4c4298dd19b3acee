#pragma once
// Shared set-up of the application-shell tests: a harness over the app fixtures with a profile
// folder that outlives one harness, so a test can quit and start the program again.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/services/MainThreadFunc.h"
#include "profile/DetachedThread.h"
#include "testing/Harness.h"
#include "testing/Workers.h"

namespace apptest {

// Waits for the service threads (purchases, sign-in, the video emulation) as for the engine's.
inline void waitForServiceThreads() {
    static const int handle = platform::test::registerWorker([] { return cocos2d::runningDetachedThreads() == 0; });
    (void)handle;
    platform::test::waitForWorkers();
}

// A folder that survives restarts within one test.
class ProfileFolder {
public:
    ProfileFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "app-profile-XXXXXX").string();
        path_ = tmpl;
        if (mkdtemp(path_.data())) path_ += "/";
    }
    ~ProfileFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

private:
    std::string path_;
};

// One run of the program: quit by destroying it (nothing is saved then), start again with a new.
class GameRun {
public:
    GameRun(const ProfileFolder& folder, const std::string& root = "tests/fixtures/app/base", int64_t wallSeconds = kNoon,
            unsigned int seed = 1) {
        platform::test::HarnessOptions options;
        options.resourceRoots = {root};
        options.writablePath = folder.path();
        options.seed = seed;
        harness_ = std::make_unique<platform::test::Harness>(options);
        harness_->clock().setWallSeconds(wallSeconds);
        cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
        cocos2d::MainThreadFunc::shared();   // made early in the start-up, as in the program
        harness_->step(0);   // a new timer starts counting on its first frame
    }
    ~GameRun() { waitForServiceThreads(); }
    platform::test::Harness& h() { return *harness_; }
    // One updater period of the once-a-second services.
    void second() { harness_->step(1.0f); }
    void seconds(int n) {
        for (int i = 0; i < n; ++i) second();
    }

    // 2024-06-10 12:00:00 UTC, far from a day's end in any time zone's day.
    static constexpr int64_t kNoon = 1718020800;

private:
    std::unique_ptr<platform::test::Harness> harness_;
};

} // namespace apptest
