// Frame costs of the engine stand-in: a scene of many nodes with running actions, and the
// scheduler with many keyed timers, drawn through the null render backend that a production
// headless run uses. Run: cmake -DBUILD_BENCH=ON, then build/bench_engine.
#include <benchmark/benchmark.h>

#include "profile/AdsPlugin.h"
#include "cocos2d.h"
#include "support/BenchSupport.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {
platform::test::HarnessOptions productionOptions() {
    platform::test::HarnessOptions o;
    o.recordDraws = false;
    return o;
}
} // namespace

static void BM_FrameWithMovingNodes(benchmark::State& state) {
    platform::test::Harness h(productionOptions());
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < state.range(0); ++i) {
        auto* node = LayerColor::create(Color4B(10, 20, 30, 255), 8, 8);
        node->setPosition(Vec2(static_cast<float>(i % 100), static_cast<float>(i / 100)));
        node->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1, Vec2(10, 0)),
                                                               MoveBy::create(1, Vec2(-10, 0)), nullptr)));
        scene->addChild(node, i % 5);
    }
    h.step();
    bench::require(scene->getChildrenCount() == static_cast<ssize_t>(state.range(0)), "the scene lacks its nodes");
    const long long before = bench::allocations();
    for (auto _ : state) h.step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameWithMovingNodes)->Arg(100)->Arg(1000)->Arg(5000);

static void BM_SchedulerTimers(benchmark::State& state) {
    platform::test::Harness h(productionOptions());
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> owners(static_cast<size_t>(state.range(0)));
    long fired = 0;
    for (auto& owner : owners) scheduler->schedule([&fired](float) { ++fired; }, &owner, 0.1f, false, "tick");
    for (auto _ : state) scheduler->update(1.0f / 60);
    benchmark::DoNotOptimize(fired);
    for (auto& owner : owners) scheduler->unscheduleAllForTarget(&owner);
}
BENCHMARK(BM_SchedulerTimers)->Arg(100)->Arg(1000)->Arg(10000);

// The advertising service's update runs every second for the whole run: idle, it allocates nothing.
static void BM_IdleAdsUpdate(benchmark::State& state) {
    platform::test::Harness h(productionOptions());
    AdsPlugin::shared().update(0);
    const long long before = bench::allocations();
    for (auto _ : state) AdsPlugin::shared().update(0);
    state.counters["allocs_per_update"] =
        static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleAdsUpdate);

BENCHMARK_MAIN();
