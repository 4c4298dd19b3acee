/*
 * Builds a fresh, repeatable engine environment for one test and takes it down again. The
 * constructor resets platform state, installs the manual clock and recording backends, seeds both
 * random generators, opens a headless view and points file access at the chosen folders, then runs
 * the set-up hooks. Tests drive frames through step(), which moves the clock and the director
 * together. The destructor purges the director, rebuilds services, runs the reset hooks and then
 * hands back the clock and backends. Because all of this is process-wide state, harnesses must
 * follow one another and not overlap.
 */
#include "testing/Harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "2d/Scene.h"
#include "base/Application.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "base/Random.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/Services.h"
#include "audio/include/AudioEngine.h"
#include "base/Input.h"
#include "network/HttpClient.h"
#include "renderer/TextureCache.h"
#include "steam/steam_api.h"
#include "compat_crt.h"

namespace platform::test {
namespace {
// The lists live inside functions so that a hook registered during static initialisation in
// another source file finds its vector already built.
std::vector<std::function<void()>>& resetHooks() { static std::vector<std::function<void()>> v; return v; }
std::vector<std::function<void()>>& setupHooks() { static std::vector<std::function<void()>> v; return v; }
bool g_active = false;
// By index: a hook may make a module that registers hooks of its own (they run this time too).
void runHooks(std::vector<std::function<void()>>& hooks) {
    for (size_t i = 0; i < hooks.size(); ++i) {
        // The copy matters: if the hook registers another one, push_back may reallocate the vector
        // and destroy the stored function while it is still running.
        auto hook = hooks[i];
        hook();
    }
}
std::string g_sourceRoot;
} // namespace

void addResetHook(const std::function<void()>& hook) { resetHooks().push_back(hook); }
void addSetupHook(const std::function<void()>& hook) { setupHooks().push_back(hook); }
void drainPool() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
void seedRandomHelper(unsigned int seed) { cocos2d::RandomHelper::getEngine().seed(seed); }
bool active() { return g_active; }
bool fixedMetrics() { return platform::state::fixedMetrics(); }

std::string sourceRoot() {
    if (!g_sourceRoot.empty()) return g_sourceRoot;
    // The environment variable wins over the path compiled in through the macro, so a built test
    // can be pointed at another tree. Without either, the current directory is used, or "." if it
    // cannot be read.
    if (const char* env = std::getenv("SOURCE_ROOT")) return env;
#ifdef SOURCE_ROOT
    return SOURCE_ROOT;
#else
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : ".";
#endif
}

Harness::Harness(const HarnessOptions& options) : _options(options) {
    using namespace cocos2d;
    state::forceBackend(Backend::Headless);
    state::reset();
    Log::setEcho(std::getenv("PLATFORM_TEST_ECHO") != nullptr);
    Log::clear();
    Clock::installManual();
    // With the manual clock, time moves only when a test advances it, so sleeps are switched to
    // immediate as well.
    setSleepImmediate(true);
    // Two separate generators are in use, and both take the same seed so that a run repeats
    // whichever one the code draws from.
    compat::srand(options.seed);
    seedRandomHelper(options.seed);
    platform::state::setFixedMetrics(options.fixedMetrics);
    platform::state::setDecodeOnMainThread(true);
    // Cleared even when draws are not recorded, so lastFrame() and since() cannot return an
    // earlier test's records. A null backend selects the one that draws nothing.
    platform::render::recordingBackend().clear();
    platform::render::setBackend(options.recordDraws ? &platform::render::recordingBackend() : nullptr);

    if (options.writablePath.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "platform-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // buffer rather than the string's own constant data. If it fails, the path stays empty and
        // nothing is marked as owned.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            _writablePath = std::string(buf.data()) + "/";
            _ownsWritable = true;
        }
    } else {
        // A folder given by the caller is used exactly as written, with no slash appended, and is
        // not deleted afterwards.
        _writablePath = options.writablePath;
    }

    Director* director = Director::getInstance();
    director->restart();
    GLView* view = GLViewImpl::createWithRect("test", Rect(0, 0, options.frameSize.width, options.frameSize.height));
    director->setOpenGLView(view);
    view->setDesignResolutionSize(options.designSize.width, options.designSize.height, options.policy);

    FileUtils* files = FileUtils::getInstance();
    files->reset();
    std::vector<std::string> roots;
    for (const auto& root : options.resourceRoots) {
        // With a source root of "/src", "fixtures/a" becomes "/src/fixtures/a", while "/data/b" is
        // kept as it is.
        if (!root.empty() && root[0] == '/') roots.push_back(root);
        else roots.push_back(sourceRoot() + "/" + root);
    }
    if (!roots.empty()) files->setSearchPaths(roots);
    files->setWritablePath(_writablePath);

    // Selections a test run makes, and what a test that stopped half-way may have left behind.
    Director::getInstance()->getTextureCache()->dropRequests();
    platform::audio::setBackend(&platform::audio::recordingBackend());
    platform::audio::reset();
    platform::audio::clearCalls();
    platform::http::useScripted();
    steam_standin::reset();
    platform::input::installKeyStateQuery();

    g_active = true;
    // Runs last, so set-up hooks find the view, search paths and backends in place and active()
    // already true.
    runHooks(setupHooks());
}

Harness::~Harness() {
    using namespace cocos2d;
    Director* director = Director::getInstance();
    // end() only asks for the purge and the next mainLoop() performs it, so restart() has to come
    // after that frame.
    director->end();
    director->mainLoop(0);   // carries out the purge
    director->restart();
    platform::services::rebuildAll();
    // Hooks run after the services are rebuilt but while the manual clock and test backends are
    // still installed. The pool is drained next, to release what the purge and the hooks left in
    // it.
    runHooks(resetHooks());
    drainPool();
    director->getScheduler()->setTimeScale(1.0f);
    FileUtils::getInstance()->reset();
    GLContextAttrs defaultAttrs;
    GLView::setGLContextAttrs(defaultAttrs);
    platform::render::setBackend(nullptr);
    platform::audio::setBackend(nullptr);
    platform::audio::clearCalls();
    Clock::uninstallManual();
    setSleepImmediate(false);
    state::reset();
    g_active = false;
    if (_ownsWritable && !_writablePath.empty()) {
        // The error code overload keeps a failed deletion from throwing out of the destructor; the
        // result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(_writablePath, ec);
    }
}

void Harness::step(float dt) {
    // The clock moves first so the frame already sees its new time. The conversion truncates to
    // whole microseconds: 1/60 s gives 16666.
    Clock::advanceUs(static_cast<int64_t>(dt * 1000000.0f));
    cocos2d::Director::getInstance()->mainLoop(dt);
}

void Harness::steps(int frames, float dt) {
    for (int i = 0; i < frames; ++i) step(dt);
}

void Harness::run(float seconds, float dt) {
    float passed = 0;
    // The half-frame margin rounds to the nearest number of frames and absorbs float error in the
    // sum. With dt 0.25, 1.0 s runs four frames, 0.3 s runs one and 0.4 s runs two. dt must be
    // above zero or the loop never ends.
    while (passed + dt * 0.5f < seconds) {
        step(dt);
        passed += dt;
    }
}

// Moves time without running a frame.
void Harness::advanceClockMs(int64_t ms) { Clock::advanceMs(ms); }
void ManualClock::advance(int64_t ms) const { Clock::advanceMs(ms); }
void ManualClock::setWallSeconds(int64_t seconds) const { Clock::setWallSeconds(seconds); }

} // namespace platform::test
