// The battle model's costs: one board update in a stress wave (300 creeps walking, 40 towers
// firing, 500 bullets in flight) on a bundled map, and a whole bundled level simulated from its
// start to its end, as simulated seconds per wall-clock second. Units are built through the
// game's own registered types, as the program builds them; times are wall clock, so waiting on
// the disk counts.
// Run: cmake -DBUILD_BENCH=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release, then build/bench_battle.
#include <benchmark/benchmark.h>

#include "support/BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameTypes.h"
#include "profile/ScoreCounter.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "base/Random.h"
#include "battle/BattleView.h"
#include "battle/GameBoard.h"
#include "battle/units/Bullet.h"
#include "battle/units/Unit.h"
#include "compat_crt.h"
#include "framework/factory/Factory.h"
#include "framework/services/Config.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Shows nothing and keeps nothing: the model's own cost is what is measured.
class SilentView : public BattleView {
public:
    void loadLevelMap(int, const pugi::xml_node&) override {
        if (board) board->startGame();
    }
    Size getMapSize() const override { return Size(1366, 768); }
    Node* addTowerPlace(const TowerPlaceInfo& info) override {
        IntrusivePtr<Node> node(Node::create());
        node->setPosition(info.position);
        places.push_back(node);
        return node.get();
    }
    void removeTowerPlace(Node*) override {}
    Node* getSelectedTowerPlace() override { return nullptr; }
    std::string getTowerPlaceAngles(Node*) override { return std::string(); }
    bool hasActiveInterface() const override { return false; }
    void addWaveIcon(const std::vector<Vec2>&, int, float) override {}
    void addCard(const std::string&, int) override {}
    void onHeroDestroyed(Unit*) override {}
    void addMapEffect(const Vec2&, int, Action*) override {}
    NodeExt* getEventContext() override { return nullptr; }
    void onLevelStarted() override {}
    void onLevelFinished(const FinishLevelParams&) override {}
    void prepareRewards(FinishLevelParams) override {}
    void onUnitCreated(Unit* unit) override {
        if (unit->getUnitType() == Unit::kTypeCreep) ++creepsCreated;
    }
    void onUnitDied(Unit*) override {}
    void onUnitRevived(Unit*) override {}
    void onWaveStarted(int) override {}
    void onWaveFinished() override {}
    void panCameraTo(const Vec2&) override {}
    void addShootEffects(Unit*, Unit*, const std::string&) override {}
    // Units stand in a running scene, as on the battle screen, so what they show (damage
    // numbers) animates and ends as it does there.
    void addUnitNode(Node* node, int z) override {
        if (layer && !node->getParent()) layer->addChild(node, z);
    }
    void removeUnitNode(Node* node) override {
        if (node->getParent() == layer) node->removeFromParent();
    }
    int playSound(const std::string&, bool) override { return -1; }
    void stopSound(int) override {}
    void stopAllEffects() override {}
    void loadUnitTextures(const std::string&) override {}

    GameBoard* board = nullptr;
    Node* layer = nullptr;
    std::vector<IntrusivePtr<Node>> places;
    int creepsCreated = 0;
};

std::string resourcesRoot() { return std::string(BENCH_SOURCE_ROOT) + "/Resources"; }

// The null render backend, as a production headless run has.
platform::test::HarnessOptions options() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {resourcesRoot()};
    o.recordDraws = false;
    return o;
}

void registerTypes() { registerGameTypes(); }

// Peak resident memory of the process in kilobytes.
double peakKilobytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof(line), status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(status);
    return kb;
}

// A board on the bundled first level with the generators seeded.
IntrusivePtr<GameBoard> loadFirstLevel(SilentView& view, unsigned int seed) {
    compat::srand(seed);
    RandomHelper::getEngine().seed(seed);
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.board = board.get();
    board->loadLevel(0, 1);
    return board;
}

size_t countOfType(const GameBoard& board, int type) {
    size_t count = 0;
    for (const auto& unit : board.getUnits()) count += unit->getUnitType() == type ? 1 : 0;
    return count;
}

size_t countBullets(const GameBoard& board) { return countOfType(board, Unit::kTypeSkill); }

// Out of line, so that a profiler counts the measured updates alone:
// valgrind --tool=callgrind --toggle-collect='*measuredUpdate*' bench_battle --benchmark_filter=StressWave
#if defined(__GNUC__)
__attribute__((noinline))
#endif
void measuredUpdate(GameBoard& board) {
    board.update(1.0f / 60);
}

} // namespace

static void BM_StressWaveUpdate(benchmark::State& state) {
    platform::test::Harness harness(options());
    registerTypes();
    Config::shared().set("isometricValue", "1");
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    harness.step();
    SilentView view;
    view.layer = scene;
    IntrusivePtr<GameBoard> board = loadFirstLevel(view, 11);
    board->getWaveGenerator().running = false;

    bench::require(!board->getRoutes().empty(), "the level has no route");
    // A long road: the first route walked back and forth, so no creep reaches its end.
    const std::vector<Vec2>& lane = board->getRoutes().front().main;
    std::vector<Vec2> road;
    for (int pass = 0; pass < 40; ++pass) {
        if (pass % 2 == 0)
            road.insert(road.end(), lane.begin(), lane.end());
        else
            road.insert(road.end(), lane.rbegin(), lane.rend());
    }
    const char* kinds[] = {"creep_soldier", "creep_runner", "creep_tank"};
    for (int i = 0; i < 300; ++i) {
        IntrusivePtr<Unit> creep = board->createUnitOnRoute(kinds[i % 3], road);
        bench::require(creep != nullptr, "a creep of the stress wave was not built");
        creep->setHealth(1e9f);
        // Spread along the road before the measure starts.
        for (int step = 0; step < i % 60; ++step) creep->getMover().update(0.25f);
    }
    // 40 towers along the road, on both sides.
    for (int i = 0; i < 40; ++i) {
        const size_t segment = static_cast<size_t>(i) % (lane.size() - 1);
        const Vec2 a = lane[segment], b = lane[segment + 1];
        const Vec2 at = a + (b - a) * ((i / 5 % 8 + 0.5f) / 8.0f) + Vec2(0, i % 2 ? 60.0f : -60.0f);
        IntrusivePtr<Unit> tower = board->loadUnit(i % 4 == 3 ? "tower_ice" : "tower_gun");
        bench::require(tower != nullptr, "a tower of the stress wave was not built");
        tower->setName(i % 4 == 3 ? "tower_ice" : "tower_gun");
        tower->setPosition(at);
        board->addUnit(tower.get());
    }
    // Keeps 500 bullets in flight: slow ones topped up as they land. Only the gun towers shoot
    // them, as a tower shoots its own bullet: a gun bullet does not carry an ice tower's effect.
    std::vector<Unit*> shooters;
    std::vector<Unit*> targets;
    for (const auto& unit : board->getUnits()) {
        if (unit->getUnitType() != Unit::kTypeTower) targets.push_back(unit.get());
        else if (unit->getName() == "tower_gun") shooters.push_back(unit.get());
    }
    size_t next = 0;
    long long toppedUp = 0;
    // Made once, as a tower holds its bullet's path.
    const std::string bulletPath = "ini/units/bullet_gun.xml";
    auto topUp = [&]() {
        for (size_t count = countBullets(*board); count < 500; ++count, ++next, ++toppedUp) {
            Unit* shooter = shooters[next % shooters.size()];
            Unit* target = targets[(next * 7) % targets.size()];
            // As a tower's shot takes it: from the level's bullets, built only when none waits.
            IntrusivePtr<Bullet> bullet = board->getBulletPool().take(bulletPath);
            bench::require(bullet != nullptr, "a bullet of the stress wave was not built");
            bullet->setProperty("velocity", "25");
            bullet->setBoard(board.get());
            bullet->launch(IntrusivePtr<Unit>(shooter), IntrusivePtr<Unit>(target), shooter->getPosition(), 0);
            board->addUnit(bullet.get());
        }
    };
    // Long enough for every first-time cost to be paid before the measure: the bullets' pool and
    // the damage numbers' pool reach their sizes, the units' target lists their room.
    const int warmUp = bench::smokeOr(120, 720);
    for (int warm = 0; warm < warmUp; ++warm) {
        topUp();
        board->update(1.0f / 60);
        harness.step();
    }
    bench::require(countOfType(*board, Unit::kTypeCreep) == 300, "the stress wave lacks its 300 creeps");
    bench::require(countOfType(*board, Unit::kTypeTower) == 40, "the stress wave lacks its 40 towers");
    size_t bulletsSeen = 0;
    long long allocationsSeen = 0;
    long long boardAllocations = 0;
    toppedUp = 0;
    for (auto _ : state) {
        const long long before = bench::allocations();
        topUp();
        const long long toppedAt = bench::allocations();
        measuredUpdate(*board);
        allocationsSeen += bench::allocations() - before;
        boardAllocations += bench::allocations() - toppedAt;
        bulletsSeen += countBullets(*board);
        // The rest of the frame (actions, the release pool, drawing with the null backend) is
        // the engine's, measured elsewhere.
        state.PauseTiming();
        harness.step();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_update"] = static_cast<double>(allocationsSeen) / iterations;
    // Of those, the board's own (the rest builds the bullets the benchmark tops up).
    state.counters["board_allocs"] = static_cast<double>(boardAllocations) / iterations;
    state.counters["topped_up"] = static_cast<double>(toppedUp) / iterations;
    state.counters["units"] = static_cast<double>(board->getUnits().size());
    state.counters["bullets_avg"] = static_cast<double>(bulletsSeen) / iterations;
    state.counters["peak_kb"] = peakKilobytes();
    board->clear();
}
BENCHMARK(BM_StressWaveUpdate)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_WholeLevel(benchmark::State& state) {
    platform::test::Harness harness(options());
    registerTypes();
    Config::shared().set("isometricValue", "1");
    double simulated = 0;
    int lastFrames = 0;
    int creeps = 0;
    double wallSeconds = 0;
    long long boardAllocations = 0;
    long long framesRun = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        SilentView view;
        IntrusivePtr<GameBoard> board = loadFirstLevel(view, 7);
        const char* plan[] = {"tower_gun", "tower_gun", "tower_gun", "tower_gun", "tower_ice"};
        const size_t placeOf[] = {0, 1, 3, 2, 4};
        size_t built = 0;
        int frames = 0;
        while (!board->isFinished() && frames < 60 * 600) {
            if (built < 5 && board->buildTower(plan[built], view.places[placeOf[built]].get())) ++built;
            board->getWaveGenerator().running = true;
            const long long before = bench::allocations();
            board->update(1.0f / 60);
            boardAllocations += bench::allocations() - before;
            // What the director releases at the end of each frame.
            PoolManager::getInstance()->getCurrentPool()->clear();
            ++frames;
        }
        simulated += frames / 60.0;
        framesRun += frames;
        lastFrames = frames;
        creeps = view.creepsCreated;
        bench::require(creeps > 0, "the level sent no creep");
        board->clear();
        PoolManager::getInstance()->getCurrentPool()->clear();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    // Simulated seconds per wall-clock second (a rate counter would divide by processor time,
    // leaving out what the level waits for).
    state.counters["times_realtime"] = wallSeconds > 0 ? simulated / wallSeconds : 0;
    state.counters["frames"] = lastFrames;
    // Inside the board's update, creeps and towers being built included.
    state.counters["board_allocs_per_frame"] = framesRun > 0 ? static_cast<double>(boardAllocations) / framesRun : 0;
    state.counters["creeps"] = creeps;
    state.counters["peak_kb"] = peakKilobytes();
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
