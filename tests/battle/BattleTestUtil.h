#pragma once
// Shared pieces of the battle tests: the fixture root, the XML types the units use, a board
// that records what units report to it, and a unit that records its shots.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/GameTypes.h"
#include "base/PlatformLog.h"
#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/ProgressIndicatorNode.h"
#include "battle/units/Unit.h"
#include "framework/factory/Factory.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "testing/Harness.h"
#include "tests/framework/LoaderTestUtil.h"

namespace battletest {

using namespace cocos2d;

inline platform::test::HarnessOptions fixtureOptions(const char* root = "tests/fixtures/battle") {
    platform::test::HarnessOptions options;
    options.resourceRoots = {root};
    return options;
}

// A unit that keeps the shot numbers it fired.
class ProbeUnit : public Unit {
public:
    static IntrusivePtr<ProbeUnit> create() { return make<ProbeUnit>(); }
    void fire(int shot) override { shots.push_back(shot); }
    std::vector<int> shots;
};

inline void registerBattleTypes() {
    loadertest::registerTestTypes();
    // The game's own names, as the start-up registers them.
    registerGameTypes();
    Factory::shared().registerType<ProbeUnit>("probeunit");
}

class RecordingBoard : public GameBoard {
public:
    void onDamage(Unit* attacker, Unit* target, float dealt) override {
        lines.push_back("damage " + attacker->getName() + ">" + target->getName() + " " + toStr(dealt));
    }
    void onKill(Unit* killer, Unit* victim) override {
        lines.push_back("kill " + killer->getName() + ">" + victim->getName());
    }
    void removeUnit(Unit* unit) override { lines.push_back("remove " + unit->getName()); }
    bool updateUnitSkills(Unit*, float) override { return skillActive; }

    bool skillActive = false;
    std::vector<std::string> lines;
};

// A unit built from description text kept in the test.
template <class T = Unit>
IntrusivePtr<T> unitFromText(const char* text, const std::string& type = "unit") {
    pugi::xml_document doc;
    doc.load_string(text);
    return xmlLoader::loadNode<T>(doc.document_element(), type);
}

inline std::vector<std::string>& records() { return loadertest::records(); }

// Captured log lines that hold the fragment.
inline int logLinesWith(const std::string& fragment) {
    int n = 0;
    for (const std::string& line : platform::Log::captured()) n += line.find(fragment) != std::string::npos;
    return n;
}

class BattleTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerBattleTypes();
        records().clear();
    }
    void TearDown() override { xmlLoader::macroses().clear(); }

    platform::test::Harness harness{fixtureOptions()};
};

} // namespace battletest
