// Frames per second of one screen, drawn into a window under Xvfb (Mesa's software renderer)
// and headless: 1000 sprites from one atlas and 100 labels. Headless shows the cost of visiting
// and queuing alone, with the null backend a production headless run has and with the recording
// one tests use. Run: cmake -DBUILD_BENCH=ON, then build/bench_window (it starts Xvfb itself
// when DISPLAY is not set).
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <string>
#include <vector>

#include "backend/sdl/GLRenderBackend.h"
#include "backend/sdl/SdlGLView.h"
#include "base/PlatformState.h"
#include "cocos2d.h"
#include "testing/Harness.h"
#include "testing/XvfbDisplay.h"

using namespace cocos2d;

namespace {

// The two headless modes differ only in whether draws are recorded, so the gap between their times
// is the cost of recording.
enum class Mode { Window, HeadlessNull, HeadlessRecording };

// A 256x256 atlas of 16 coloured 64x64 cells.
std::string writeAtlas(const std::string& folder) {
    std::vector<unsigned char> px(256 * 256 * 4);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Cells count row by row from the top left: the pixel x=70, y=130 lies in column 1 of
            // row 2, which is cell 9.
            int cell = (y / 64) * 4 + x / 64;
            unsigned char* p = &px[(static_cast<size_t>(y) * 256 + x) * 4];
            // The highest cell is 15, so red ends at 240 and green at 75: both stay inside a byte
            // without wrapping.
            p[0] = static_cast<unsigned char>(cell * 16);
            p[1] = static_cast<unsigned char>(255 - cell * 12);
            p[2] = static_cast<unsigned char>((x + y) & 255);
            p[3] = 255;
        }
    std::string path = folder + "/atlas.png";
    stbi_write_png(path.c_str(), 256, 256, 4, px.data(), 256 * 4);
    return path;
}

// Shared body of the three benchmarks. The display check comes first, then the harness, the
// optional window and the scene; only the stepping loop at the end is timed.
void frames(benchmark::State& state, Mode mode) {
    if (mode == Mode::Window && !platform::test::XvfbDisplay::get().available()) {
        state.SkipWithError(platform::test::XvfbDisplay::get().reason().c_str());
        return;
    }
    platform::test::HarnessOptions o;
    o.recordDraws = mode == Mode::HeadlessRecording;
    o.fixedMetrics = mode != Mode::Window;
    platform::test::Harness h(o);
    platform::sdl::SdlGLView* window = nullptr;
    if (mode == Mode::Window) {
        // The backend is switched to SDL just for this one creation and set back at once, before
        // the result is checked, so the early return below cannot leave it switched.
        platform::state::forceBackend(platform::Backend::Sdl);
        GLView* view = GLViewImpl::createWithRect("bench", Rect(0, 0, 1366, 768));
        platform::state::forceBackend(platform::Backend::Headless);
        // The cast gives null both for a missing view and for a view of another type, so one check
        // covers both.
        window = dynamic_cast<platform::sdl::SdlGLView*>(view);
        if (!window) {
            state.SkipWithError("the window did not open");
            return;
        }
        Director::getInstance()->setOpenGLView(window);
        window->setDesignResolutionSize(1366, 768, ResolutionPolicy::SHOW_ALL);
    }
    std::string atlas = writeAtlas(h.writablePath());
    auto* scene = Scene::create();
    for (int i = 0; i < 1000; ++i) {
        // Sprites take the cells in turn: i=21 gives cell 5, column 1 of row 1, a rectangle
        // starting at (64, 64).
        int cell = i % 16;
        Rect cellRect(static_cast<float>(cell % 4 * 64), static_cast<float>(cell / 4 * 64), 64, 64);
        auto* s = Sprite::create(atlas, cellRect);
        // Multiplying and wrapping scatters the sprites the same way in each run, so the modes
        // draw an equal scene: i=100 lands at (968, 692).
        s->setPosition(static_cast<float>((i * 37) % 1366), static_cast<float>((i * 53) % 768));
        s->setScale(0.5f);
        s->setRotation(static_cast<float>(i % 360));
        scene->addChild(s);
    }
    for (int i = 0; i < 100; ++i) {
        auto* l = Label::createWithSystemFont("Label " + std::to_string(i), "Arial", 18);
        // The offsets keep label positions between 30 and 1329 across and between 14 and 753 up,
        // inside the 1366x768 design area.
        l->setPosition(static_cast<float>((i * 131) % 1300 + 30), static_cast<float>((i * 71) % 740 + 14));
        scene->addChild(l);
    }
    Director::getInstance()->runWithScene(scene);
    // Work that only the first frames do stays out of the measurement.
    h.steps(3);
    for (auto _ : state) h.step();
    // A rate counter divides the iterations by the elapsed time, which is wall time here because
    // the benchmarks are registered with UseRealTime.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The pointer is null in both headless modes, which therefore report no draw figures. The
    // figures describe the last frame, not a sum over the run.
    if (window) {
        state.counters["drawCalls"] = window->renderBackend()->lastDrawCalls();
        state.counters["quads"] = window->renderBackend()->lastQuads();
    }
}

} // namespace

static void BM_WindowFrame(benchmark::State& state) { frames(state, Mode::Window); }
static void BM_HeadlessFrame(benchmark::State& state) { frames(state, Mode::HeadlessNull); }
static void BM_HeadlessRecordingFrame(benchmark::State& state) { frames(state, Mode::HeadlessRecording); }
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessRecordingFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
