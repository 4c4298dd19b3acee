// Frame costs of the engine stand-in: a scene of many nodes with running actions, and the
// scheduler with many keyed timers. Run: cmake -DBUILD_BENCH=ON, then build/bench_engine.
#include <benchmark/benchmark.h>

#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;

static void BM_FrameWithMovingNodes(benchmark::State& state) {
    platform::test::Harness h;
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
    for (auto _ : state) h.step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithMovingNodes)->Arg(100)->Arg(1000)->Arg(5000);

static void BM_SchedulerTimers(benchmark::State& state) {
    platform::test::Harness h;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> owners(static_cast<size_t>(state.range(0)));
    long fired = 0;
    for (auto& owner : owners) scheduler->schedule([&fired](float) { ++fired; }, &owner, 0.1f, false, "tick");
    for (auto _ : state) scheduler->update(1.0f / 60);
    benchmark::DoNotOptimize(fired);
    for (auto& owner : owners) scheduler->unscheduleAllForTarget(&owner);
}
BENCHMARK(BM_SchedulerTimers)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
