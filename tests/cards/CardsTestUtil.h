#pragma once
// Shared set-up of the card tests: one run of the program over the card fixtures, with a profile
// folder that survives restarts and a profile that can be written before the start.
#include <map>
#include <memory>
#include <string>

#include "cards/CardsController.h"
#include "framework/loader/XmlMacros.h"
#include "tests/cards/GameTypesEnvironment.h"
#include "tests/profile/AppTestUtil.h"

namespace cardstest {

inline const char* fixtureRoot() { return "tests/fixtures/cards"; }

// A profile document holding the given keys.
inline std::string profileWith(const std::map<std::string, std::string>& values) {
    std::string text = "<?xml version=\"1.0\"?>\n<root>\n";
    for (const auto& entry : values) text += "\t<" + entry.first + " value=\"" + entry.second + "\" />\n";
    return text + "</root>\n";
}

class CardsTest : public ::testing::Test {
protected:
    void SetUp() override { clearMacros(); }
    void TearDown() override {
        run.reset();
        clearMacros();
    }

    // Starts the program; a profile given here is written first.
    void start(const std::map<std::string, std::string>& profile = {}) {
        if (!profile.empty()) folder.write("xmlfile_pugi.xml", profileWith(profile));
        run = std::make_unique<apptest::GameRun>(folder, fixtureRoot());
    }
    void restart() {
        run.reset();
        run = std::make_unique<apptest::GameRun>(folder, fixtureRoot());
    }

    static void clearMacros() {
        auto& table = xmlLoader::macroses();
        for (auto it = table.begin(); it != table.end();) {
            it = it->first.size() > 4 && it->first.compare(it->first.size() - 4, 4, "_lvl") == 0 ? table.erase(it) : std::next(it);
        }
    }
    static std::string macro(const std::string& name) {
        auto it = xmlLoader::macroses().find(name);
        return it == xmlLoader::macroses().end() ? std::string("<unset>") : it->second;
    }

    cocos2d::CardsController& cards() { return cocos2d::CardsController::shared(); }

    apptest::ProfileFolder folder;
    std::unique_ptr<apptest::GameRun> run;
};

} // namespace cardstest
