// The engine stand-in's bookkeeping under load: frames of many sprites, registering and removing
// many nodes, one touch over a large scene, the XML node loader against pugixml, and memory over
// long runs. Run: cmake -DBUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release, then build-bench/bench_standin.
#include <benchmark/benchmark.h>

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
#include "framework/loader/XmlMacros.h"
#include "support/BenchSupport.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

constexpr const char* kSpriteImage = "tests/fixtures/engine/graphics/ball.png";

// Production runs draw through the null render backend; so do these.
platform::test::HarnessOptions benchOptions() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {BENCH_SOURCE_ROOT};
    o.recordDraws = false;
    return o;
}

// Writes over a buffer larger than the last-level cache, so the next round starts cold.
void evictCaches() {
    static std::vector<char> buffer(64u << 20);
    for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<char>(buffer[i] + 1);
    benchmark::DoNotOptimize(buffer.data());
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
    long long before = bench::allocations();
    long long frames = 0;
    for (auto _ : state) {
        h.step();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::allocations() - before) / static_cast<double>(frames));
}
BENCHMARK(BM_SpriteFrame)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond);

// Nodes with one action, one timer and one touch listener each: add all, then remove all. Each
// round starts cold (caches overwritten, one frame run), so neither size profits from the other.
void BM_RegisterAndRemove(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    const int count = static_cast<int>(state.range(0));
    long long allocationsSeen = 0;
    double removing = 0;   // of the time, what removal takes
    for (auto _ : state) {
        state.PauseTiming();
        evictCaches();
        h.step();
        const long long before = bench::allocations();
        state.ResumeTiming();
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
        allocationsSeen += bench::allocations() - before;
    }
    state.counters["remove_ms"] = removing / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["allocs_per_node"] =
        static_cast<double>(allocationsSeen) / static_cast<double>(state.iterations() * count);
}
BENCHMARK(BM_RegisterAndRemove)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeOr(1, 8))->UseRealTime();

// Children removed one by one, newest first or oldest first, and all at once.
void BM_RemoveChildren(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    const int count = static_cast<int>(state.range(0));
    const int how = static_cast<int>(state.range(1));   // 0 newest first, 1 oldest first, 2 all, 3 shuffled
    for (auto _ : state) {
        state.PauseTiming();
        IntrusivePtr<Node> parent(Node::create());
        std::vector<Node*> children;
        for (int i = 0; i < count; ++i) {
            auto* child = Node::create();
            parent->addChild(child);
            children.push_back(child);
        }
        if (how == 3) {
            unsigned seed = 5;
            for (size_t i = children.size(); i > 1; --i) {
                seed = seed * 1103515245u + 12345u;
                std::swap(children[i - 1], children[(seed >> 8) % i]);
            }
        }
        platform::test::drainPool();
        state.ResumeTiming();
        if (how == 0)
            for (auto it = children.rbegin(); it != children.rend(); ++it) parent->removeChild(*it);
        else if (how == 1 || how == 3)
            for (Node* child : children) parent->removeChild(child);
        else
            parent->removeAllChildren();
    }
}
BENCHMARK(BM_RemoveChildren)->ArgNames({"children", "order"})->ArgsProduct({{4000, 16000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// One tap over a scene of nodes that each listen for touches. The mean is pulled up by the few
// taps the machine interrupts, so the median and the 90th percentile of single taps are reported.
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
    std::vector<double> samples;
    samples.reserve(1u << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform::input::tap(Vec2(5000, 5000));
        samples.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_us"] = bench::percentile(samples, 0.5);
    state.counters["p90_us"] = bench::percentile(samples, 0.9);
}
BENCHMARK(BM_TouchAtManyNodes)->Arg(8000)->Unit(benchmark::kMicrosecond);

// Descriptions of `count` nodes, nested ten deep in runs or flat under one parent. Plain: bare
// "node" elements with the common transform attributes. Screen-like: what screens are made of,
// sprites with a picture named through a macro, a colour and an opacity, and every tenth node a
// scrolling menu with two items.
enum class Kind { Plain, Screen };

std::string element(Kind kind, int i) {
    const std::string n = std::to_string(i);
    const std::string pos = std::to_string(i % 300) + "x" + std::to_string(i % 200);
    if (kind == Kind::Plain)
        return "<node type=\"node\" name=\"n" + n + "\" pos=\"" + pos + "\" scale=\"1.5\" rotation=\"" +
               std::to_string(i % 360) + "\" tag=\"" + n + "\" visible=\"yes\" z=\"" + std::to_string(i % 3) + "\">";
    if (i % 10 == 9)
        return "<node type=\"scrollmenu\" name=\"m" + n + "\" pos=\"" + pos +
               "\" size=\"200x80\" gridsize=\"100x80\" cols=\"2\"><items>"
               "<node type=\"menuitem\" name=\"a\" imageN=\"##bench_image##\" pos=\"0x0\" scale=\"0.9\"/>"
               "<node type=\"menuitem\" name=\"b\" imageN=\"##bench_image##\" pos=\"100x0\" color=\"C0C0FF\"/>"
               "</items>";
    return "<node type=\"sprite\" name=\"s" + n + "\" image=\"##bench_image##\" pos=\"" + pos +
           "\" color=\"" + (i % 2 ? "FFC080" : "80FF40") + "\" opacity=\"" + std::to_string(128 + i % 128) +
           "\" scale=\"0.75\" z=\"" + std::to_string(i % 3) + "\">";
}

std::string description(Kind kind, int count, bool flat) {
    std::string xml = "<node type=\"node\" name=\"root\"><children>";
    int open = 0;
    for (int i = 0; i < count; ++i) {
        xml += element(kind, i);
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

// One parse and one build with its teardown, each a function of its own, so that an instruction
// count can be taken of exactly one of them (valgrind --tool=callgrind
// --toggle-collect='*buildOnce*' --dump-after='*buildOnce*': one profile per call).
__attribute__((noinline)) void parseOnce(pugi::xml_document& doc, const std::string& xml) { doc.load_string(xml.c_str()); }

__attribute__((noinline)) void buildOnce(const pugi::xml_document& doc) {
    IntrusivePtr<Node> node = xmlLoader::loadNode(doc.first_child());
    bench::require(node && node->getChildrenCount() > 0, "the description built no tree");
    benchmark::DoNotOptimize(node.get());
    node.reset();
    platform::test::drainPool();
}

// Arguments: flat (0 nested, 1 flat), kind (0 plain, 1 screen-like), node count.
void BM_LoaderBuild(benchmark::State& state) {
    platform::test::Harness h(benchOptions());
    xmlLoader::setMacro("bench_image", kSpriteImage);
    const Kind kind = state.range(1) ? Kind::Screen : Kind::Plain;
    const int count = static_cast<int>(state.range(2));
    const std::string xml = description(kind, count, state.range(0) != 0);
    // Once untimed (and not counted as a build): the first build reads the picture from disk.
    {
        pugi::xml_document doc;
        doc.load_string(xml.c_str());
        xmlLoader::loadNode(doc.first_child());
        platform::test::drainPool();
    }
    // The parse is timed apart inside the same loop, so the ratio compares the two in the same
    // state of the heap and the caches: on a loaded machine separate runs drift apart.
    using Clock = std::chrono::steady_clock;
    double parsing = 0, building = 0;
    long long allocationsSeen = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        pugi::xml_document doc;
        parseOnce(doc, xml);
        auto parsed = Clock::now();
        const long long before = bench::allocations();
        buildOnce(doc);
        allocationsSeen += bench::allocations() - before;
        auto built = Clock::now();
        parsing += std::chrono::duration<double, std::milli>(parsed - start).count();
        building += std::chrono::duration<double, std::milli>(built - parsed).count();
    }
    state.counters["parse_ms"] = parsing / static_cast<double>(state.iterations());
    state.counters["build_ms"] = building / static_cast<double>(state.iterations());
    state.counters["build_over_parse"] = parsing > 0 ? building / parsing : 0;
    state.counters["allocs_per_node"] =
        static_cast<double>(allocationsSeen) / static_cast<double>(state.iterations() * count);
}
BENCHMARK(BM_LoaderBuild)->ArgNames({"flat", "screen", "nodes"})
    ->ArgsProduct({{0, 1}, {0, 1}, {2000}})->Args({0, 1, 8000})->Args({1, 1, 8000})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PugixmlParse(benchmark::State& state) {
    const std::string xml = description(state.range(1) ? Kind::Screen : Kind::Plain, 2000, state.range(0) != 0);
    for (auto _ : state) {
        pugi::xml_document doc;
        parseOnce(doc, xml);
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_PugixmlParse)->ArgNames({"flat", "screen"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_LongRun)->Args({bench::smokeOr(2000, 100000), 0})->Args({bench::smokeOr(2000, 100000), 2000})
    ->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
