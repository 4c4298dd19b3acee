// The configuration's built-in defaults and the macros the start-up derives from the
// configuration and from "ini/sounds.xml".
#include "app/ConfigDefaults.h"

#include <gtest/gtest.h>

#include <string>

#include "base/PlatformLog.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "framework/widgets/SmartScene.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Uses find because operator[] would add the missing name to the table. "<absent>" keeps a macro
// that was never set apart from one set to an empty value, which the tests below tell apart.
std::string macro(const std::string& name) {
    auto& table = xmlLoader::macroses();
    auto it = table.find(name);
    return it == table.end() ? "<absent>" : it->second;
}

// Each test calls start() with a resource folder and then applies the defaults itself, so it
// controls which configuration file, if one exists, is there when they are applied.
class ConfigDefaults : public ::testing::Test {
protected:
    // An empty root leaves the harness's own resource roots in place. Naming a folder that does
    // not exist is how the tests get a configuration without a file.
    void start(const std::string& root) {
        platform::test::HarnessOptions options;
        if (!root.empty()) options.resourceRoots = {root};
        harness_ = std::make_unique<platform::test::Harness>(options);
    }
    // The macro table and the shadow opacity are reached through static functions and outlive the
    // harness, so one test's values would show up in the next. 204 is the built-in opacity that
    // the rows below list as well.
    void TearDown() override {
        harness_.reset();
        xmlLoader::macroses().clear();
        SmartScene::setShadowOpacity(204);
    }
    std::unique_ptr<platform::test::Harness> harness_;
};

// Every built-in default, in the order it is applied, as the file-less configuration holds it.
TEST_F(ConfigDefaults, WithoutAFileEveryKeyTakesItsDefault) {
    // Nothing can be found under this folder, so each value checked below has to come from the
    // built-in tables.
    start("tests/fixtures/app/no_such_folder");
    setConfigDefaults();
    struct Row {
        const char* key;
        const char* value;
    } rows[] = {
        {"useInapps", "yes"}, {"useFuel", "yes"}, {"useFreeFuel", "yes"}, {"useFreeGold", "yes"},
        {"useStarsForUnlock", "no"}, {"useBoughtLevelScoresOnEveryLevel", "yes"},
        {"useBoughtLevelScoresOnlyRestartLevel", "no"}, {"useAds", "yes"}, {"useLeaderboards", "no"},
        {"useEula", "no"}, {"useUsersGift", "no"}, {"useRateSpeedButton", "no"}, {"speedRate", "2"},
        {"useDailyReward", "no"}, {"useRateMe", "yes"}, {"useRestoreButton", "no"}, {"useStatistic", "yes"},
        {"levelMapSize", "1024x768"}, {"designresolution", "default"}, {"SmartSceneOpacityBackLayer", "204"},
        {"showAdInPause", "no"}, {"multipleActiveSkills", "no"}, {"levelForLaunchPromo", "5"},
        {"launchPromoAfterHeroroom", "no"}, {"useDialogs", "no"}, {"instanttowerbuild", "no"},
        {"online_frequencyGameUpdate", "0.5"}, {"online_disconnectGameDuration", "10"},
        {"online_runbot_duration", "7"}, {"scrollerEnabled", "no"}, {"easyRate", "1"}, {"normalRate", "1.2"},
        {"hardRate", "1.5"}, {"chaosRate", "2"}, {"adsTypeBanner", "none"}, {"useSpecialOffer", "true"},
    };
    Config& config = Config::shared();
    size_t count = 0;
    // Each default must show up twice: in Config, where code reads it, and in the macro table,
    // where XML descriptions read it.
    for (const auto& row : rows) {
        EXPECT_EQ(config.get(row.key, "<absent>"), row.value) << row.key;
        EXPECT_EQ(macro(row.key), row.value) << row.key;
        ++count;
    }
    // Ties the rows to the two tables: a default added to the program without a row here makes the
    // sizes differ and fails, although each listed row still passes.
    EXPECT_EQ(count, configDefaultsBeforeFuel().size() + configDefaultsAfterFuel().size());
    // These keys have no built-in default and must stay unset. has() is asked because get() with a
    // fallback would hide the difference.
    for (const char* key : {"adsTypeInterstitial", "useHeroRoom", "start_crystals_count"})
        EXPECT_FALSE(config.has(key)) << key;
    // useFuel is "yes" by default, so use_fuel repeats it and unuse_fuel is its opposite.
    EXPECT_EQ(macro("use_fuel"), "yes");
    EXPECT_EQ(macro("unuse_fuel"), "no");
    EXPECT_EQ(SmartScene::getShadowOpacity(), 204);
}

TEST_F(ConfigDefaults, TheFileWinsEvenWithAnEmptyValue) {
    start("tests/fixtures/app/config_custom");
    setConfigDefaults();
    Config& config = Config::shared();
    // A key present in the file keeps the file's value even when that is empty; the default is
    // only for a key that is absent. So useAds is "" here and not the built-in "yes", and getBool
    // reads the empty text as false.
    EXPECT_EQ(config.get("useAds", "<absent>"), "");
    EXPECT_FALSE(config.getBool("useAds"));
    EXPECT_EQ(macro("useAds"), "");
    EXPECT_EQ(config.get("speedRate"), "3");   // the platform's own value
    EXPECT_EQ(config.get("useInapps"), "yes");
    EXPECT_EQ(macro("adsTypeInterstitial"), "admob");   // keys without a default reach the table too
    // The fuel switch off turns the pair of fuel macros round.
    EXPECT_EQ(macro("use_fuel"), "no");
    EXPECT_EQ(macro("unuse_fuel"), "yes");
    // The value moves from the default 204 to 120, so the configured opacity is handed on to
    // SmartScene and not just stored.
    EXPECT_EQ(SmartScene::getShadowOpacity(), 120);
}

TEST_F(ConfigDefaults, AConfigurationValueReachesXmlDescriptionsAsAMacro) {
    start("tests/fixtures/app/config_custom");
    setConfigDefaults();
    IntrusivePtr<Node> node = xmlLoader::loadNode("ui/speed.xml");
    ASSERT_TRUE(node);
    // The 3 in the name is the speedRate of this fixture; the built-in default would have put a 2
    // there.
    EXPECT_EQ(node->getName(), "3_no");
}

TEST_F(ConfigDefaults, SpeedRateReadsItsDefaultInADescription) {
    start("tests/fixtures/app/no_such_folder");
    setConfigDefaults();
    // Only the marked part is replaced: the x stays, and ##speedRate## gives way to the default 2.
    EXPECT_EQ(xmlLoader::substituteMacroses("x##speedRate##"), "x2");
}

TEST_F(ConfigDefaults, SoundNamesFolderMacrosAndPlatformMacros) {
    start("tests/fixtures/app/config_custom");
    setConfigDefaults();
    // Must come after the configuration's macros: both calls write into the one table, and for a
    // shared name such as sound_button the later write decides.
    loadSoundMacros();
    EXPECT_EQ(macro("sound_dir"), "audio/sound/");
    EXPECT_EQ(macro("sound_ext"), ".mp3");
    EXPECT_EQ(macro("music_dir"), "audio/music/");
    EXPECT_EQ(macro("music_ext"), ".mp3");
    // Each pair by attribute, by tag and text, or by "name" attribute, written with the folders.
    EXPECT_EQ(macro("click"), "audio/sound/click.mp3");
    EXPECT_EQ(macro("music_menu"), "audio/music/menu.mp3");
    // A sound named like a configuration key wins in the table; the configuration keeps its own.
    EXPECT_EQ(macro("sound_button"), "audio/sound/button.mp3");
    EXPECT_EQ(Config::shared().get("sound_button"), "from_config");
    EXPECT_EQ(macro("PLATFORM_PC"), "yes");
    // The two macros are always opposites, so a description can switch a part on with one and
    // another part off with the other.
    EXPECT_EQ(macro("USE_HEROROOM"), "yes");
    EXPECT_EQ(macro("NOUSE_HEROROOM"), "no");
}

TEST_F(ConfigDefaults, WithoutTheSoundFileOnlyTheFixedMacrosAreSetAndNothingIsSaid) {
    start("tests/fixtures/app/no_such_folder");
    setConfigDefaults();
    // Emptied after the defaults are applied, so the next check covers what loadSoundMacros says
    // and nothing else.
    platform::Log::clear();
    loadSoundMacros();
    EXPECT_TRUE(platform::Log::captured().empty());
    EXPECT_EQ(macro("sound_dir"), "audio/sound/");
    EXPECT_EQ(macro("sound_button"), "<absent>");
    EXPECT_EQ(macro("PLATFORM_PC"), "yes");
    // useHeroRoom has no built-in default, so without a file it counts as off: this macro is "no"
    // and its opposite "yes".
    EXPECT_EQ(macro("USE_HEROROOM"), "no");
    EXPECT_EQ(macro("NOUSE_HEROROOM"), "yes");
}

} // namespace
