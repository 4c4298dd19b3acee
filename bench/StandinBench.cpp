// The engine stand-in's bookkeeping under load: frames of many sprites, registering and removing
// many nodes, one touch over a large scene, the XML node loader against pugixml, and memory over
// long runs. Run: cmake -DBUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release, then build-bench/bench_standin.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "cocos2d.h"
#include "framework/loader/XmlLoader.h"
#include "testing/Harness.h"

using namespace cocos2d;

// Every heap allocation of the process is counted, so a frame's allocations can be read.
namespace {
std::atomic<long long> g_allocations{0};
}
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// Over-aligned objects (and the pool slabs they come from) count too.
void* operator new(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

constexpr const char* kSpriteImage = "tests/fixtures/engine/graphics/ball.png";

// Production runs draw through the null render backend; so do these.
platform::test::HarnessOptions benchOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"."};
    o.recordDraws = false;
    return o;
}

Scene* sceneOfSprites(int count, bool withActions) {
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        auto* sprite = Sprite::create(kSpriteImage);
        if (!sprite) std::abort();
        sprite->setPosition(Vec2(static_cast<float>(i % 50) * 20, static_cast<float>(i / 50) * 15));
        if (withActions) {
            sprite->runAction(RepeatForever::create(
                Sequence::create(MoveBy::create(1, Vec2(10, 0)), MoveBy::create(1, Vec2(-10, 0)), nullptr)));
            sprite->runAction(RepeatForever::create(RotateBy::create(2, 360)));
        }
        scene->addChild(sprite);
    }
    return scene;
}

// 2000 sprites, with two repeating actions each or static: time and allocations per frame.
void BM_SpriteFrame(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    sceneOfSprites(static_cast<int>(state.range(0)), state.range(1) != 0);
    h.steps(120);
    long long before = g_allocations.load();
    long long frames = 0;
    for (auto _ : state) {
        h.step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_SpriteFrame)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond);

// Nodes with one action, one timer and one touch listener each: add all, then remove all.
void BM_RegisterAndRemove(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    const int count = static_cast<int>(state.range(0));
    long long before = g_allocations.load();
    double removing = 0;   // of the time, what removal takes
    for (auto _ : state) {
        auto* layer = Node::create();
        scene->addChild(layer);
        for (int i = 0; i < count; ++i) {
            auto* node = Node::create();
            node->setContentSize(Size(10, 10));
            layer->addChild(node);
            node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
            node->schedule([](float) {}, 0.5f, "tick");
            auto* listener = EventListenerTouchOneByOne::create();
            listener->onTouchBegan = [](Touch*, Event*) { return false; };
            Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
        auto added = std::chrono::steady_clock::now();
        layer->removeFromParent();
        platform::test::drainPool();
        removing += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - added).count();
    }
    state.counters["remove_ms"] = removing / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["allocs_per_node"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                           static_cast<double>(state.iterations() * count));
}
BENCHMARK(BM_RegisterAndRemove)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Iterations(8);

// Children removed one by one, newest first or oldest first, and all at once.
void BM_RemoveChildren(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    const int count = static_cast<int>(state.range(0));
    const int how = static_cast<int>(state.range(1));   // 0 newest first, 1 oldest first, 2 all
    for (auto _ : state) {
        state.PauseTiming();
        IntrusivePtr<Node> parent(Node::create());
        std::vector<Node*> children;
        for (int i = 0; i < count; ++i) {
            auto* child = Node::create();
            parent->addChild(child);
            children.push_back(child);
        }
        platform::test::drainPool();
        state.ResumeTiming();
        if (how == 0)
            for (auto it = children.rbegin(); it != children.rend(); ++it) parent->removeChild(*it);
        else if (how == 1)
            for (Node* child : children) parent->removeChild(child);
        else
            parent->removeAllChildren();
    }
}
BENCHMARK(BM_RemoveChildren)->ArgNames({"children", "order"})->ArgsProduct({{4000, 16000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// One tap over a scene of nodes that each listen for touches.
void BM_TouchAtManyNodes(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    for (int i = 0; i < state.range(0); ++i) {
        auto* node = Node::create();
        node->setContentSize(Size(10, 10));
        node->setPosition(Vec2(static_cast<float>(i % 100) * 12, static_cast<float>(i / 100) * 8));
        scene->addChild(node, i % 7);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](Touch*, Event*) { return false; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    h.step();
    for (auto _ : state) platform::input::tap(Vec2(5000, 5000));
}
BENCHMARK(BM_TouchAtManyNodes)->Arg(8000)->Unit(benchmark::kMicrosecond);

// A 2000-node description: nested ten deep in runs, or flat under one parent.
std::string description(int count, bool flat) {
    std::string xml = "<node type=\"node\" name=\"root\"><children>";
    int open = 0;
    for (int i = 0; i < count; ++i) {
        xml += "<node type=\"node\" name=\"n" + std::to_string(i) + "\" pos=\"" + std::to_string(i % 300) + "x" +
               std::to_string(i % 200) + "\" scale=\"1.5\" rotation=\"" + std::to_string(i % 360) +
               "\" tag=\"" + std::to_string(i) + "\" visible=\"yes\" z=\"" + std::to_string(i % 3) + "\">";
        if (!flat && open < 9) {
            xml += "<children>";
            ++open;
        } else {
            xml += "</node>";
            while (!flat && open > 0) {
                xml += "</children></node>";
                --open;
            }
        }
    }
    xml += "</children></node>";
    return xml;
}

void BM_LoaderBuild(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    const std::string xml = description(2000, state.range(0) != 0);
    // The parse is timed apart inside the same loop, so the ratio compares the two in the same
    // state of the heap and the caches: on a loaded machine separate runs drift apart.
    using Clock = std::chrono::steady_clock;
    double parsing = 0, building = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        pugi::xml_document doc;
        doc.load_string(xml.c_str());
        auto parsed = Clock::now();
        IntrusivePtr<Node> node = xmlLoader::loadNode(doc.first_child());
        benchmark::DoNotOptimize(node.get());
        node.reset();
        platform::test::drainPool();
        auto built = Clock::now();
        parsing += std::chrono::duration<double, std::milli>(parsed - start).count();
        building += std::chrono::duration<double, std::milli>(built - parsed).count();
    }
    state.counters["parse_ms"] = parsing / static_cast<double>(state.iterations());
    state.counters["build_ms"] = building / static_cast<double>(state.iterations());
    state.counters["build_over_parse"] = parsing > 0 ? building / parsing : 0;
}
BENCHMARK(BM_LoaderBuild)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
    const std::string xml = description(2000, state.range(0) != 0);
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_string(xml.c_str());
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_PugixmlParse)->ArgName("flat")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// Resident memory after the first 1000 frames and after all of them.
void BM_LongRun(benchmark::State& state) {
    for (auto _ : state) {
        platform::test::Harness h(benchOptions());
            if (state.range(1) > 0) sceneOfSprites(static_cast<int>(state.range(1)), true);
        else Director::getInstance()->runWithScene(Scene::create());
        h.steps(1000);
        long early = residentKb();
        h.steps(static_cast<int>(state.range(0)) - 1000);
        long late = residentKb();
        state.counters["rss_kb_at_1000"] = static_cast<double>(early);
        state.counters["rss_kb_at_end"] = static_cast<double>(late);
        state.counters["growth_kb"] = static_cast<double>(late - early);
    }
}
BENCHMARK(BM_LongRun)->Args({100000, 0})->Args({100000, 2000})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
