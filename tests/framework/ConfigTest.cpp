/*
 * Loads configuration from fixture folders and checks what Config answers for present, absent,
 * typed and defaulted keys. A Harness must be alive before a Config loads, because its resource
 * roots decide which file is found. Most tests build their own Config and call onCreate() to fill
 * it, while the last two go through the shared instance, which loads without that call.
 */
#include <gtest/gtest.h>

#include "base/PlatformLog.h"
#include "framework/services/Config.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

platform::test::HarnessOptions configRoot(const std::string& root) {
    platform::test::HarnessOptions o;
    o.resourceRoots = {root};
    return o;
}

class ConfigFile : public ::testing::Test {
protected:
    // Members are built in order, so the harness exists before config and outlives it; SetUp then
    // loads the file under these roots.
    platform::test::Harness h{configRoot("tests/fixtures/framework/config")};
    Config config;
    void SetUp() override { config.onCreate(); }
};

TEST_F(ConfigFile, PlatformElementOverridesAndAddsAndOtherPlatformsAreIgnored) {
    EXPECT_EQ(config.getPlatform(), "steam");
    EXPECT_EQ(config.get("useAds"), "no");
    EXPECT_EQ(config.get("steamOnly"), "s");
    EXPECT_EQ(config.get("onlyRoot"), "root");
    EXPECT_EQ(config.get("speedRate"), "2");
    EXPECT_FALSE(config.has("androidOnly"));
    // The key is present with an empty text. Since get() also returns "" for an absent key, only
    // has() tells the two apart.
    EXPECT_TRUE(config.has("platforms"));
    EXPECT_EQ(config.get("platforms"), "");
    EXPECT_EQ(config.get("absent"), "");
}

// One key read through both getters, which judge the text independently: "one" gives false but 1,
// "True" gives true but 0.
struct TypedCase {
    const char* key;
    bool asBool;
    int asInt;
};

TEST_F(ConfigFile, TypedGetters) {
    const TypedCase rows[] = {
        {"useAds", false, 0},   // "no"
        {"spaced", false, 0},   // " yes " is not trimmed
        {"capital", false, 0},  // "YES"
        {"one", false, 1},      // the digit is no boolean
        {"True", true, 0},
        {"ten", false, 10},
        {"half", false, 0},     // atoi stops at the point
        {"empty", false, 0},
        {"absent", false, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(config.getBool(row.key), row.asBool) << row.key;
        EXPECT_EQ(config.getInt(row.key), row.asInt) << row.key;
    }
    EXPECT_FLOAT_EQ(config.get<float>("half"), 0.5f);
    EXPECT_EQ(config.get<float>("absent"), 0.0f);
    // The value is not fixed, so repeated reads check only its bounds, both ends allowed.
    for (int i = 0; i < 20; ++i) {
        float r = config.get<float>("range");
        EXPECT_GE(r, 1.0f);
        EXPECT_LE(r, 3.0f);
    }
    EXPECT_EQ(config.get<Size>("design"), Size(1024, 768));
}

TEST_F(ConfigFile, BooleanFormsAccepted) {
    // Each set() replaces the previous text under the same key, so every spelling is judged alone.
    for (const char* yes : {"yes", "Yes", "true", "True"}) {
        config.set("flag", yes);
        EXPECT_TRUE(config.getBool("flag")) << yes;
    }
}

// Presence decides, not content: "empty" keeps its "" and still reads false, while the absent
// "fresh" takes the default.
TEST_F(ConfigFile, DefaultsNeverReplaceAPresentKeyEvenAnEmptyOne) {
    config.setDefault("empty", "yes");
    EXPECT_FALSE(config.getBool("empty"));
    config.setDefault("useAds", "yes");
    EXPECT_EQ(config.get("useAds"), "no");
    config.setDefault("fresh", "yes");
    EXPECT_TRUE(config.getBool("fresh"));
}

TEST(ConfigMissingFile, LeavesTheTableEmptyAndSilent) {
    platform::test::Harness h(configRoot("tests/fixtures/framework/config_empty"));
    Config config;
    config.onCreate();
    EXPECT_TRUE(config.empty());
    // A missing file is a normal case and logs nothing naming it, unlike an unreadable one.
    EXPECT_FALSE(platform::Log::contains("config.xml"));
    EXPECT_EQ(config.getInt("anything"), 0);
}

// A file that is there but cannot be read once left every switch at its default in silence.
TEST(ConfigBrokenFile, IsReportedAndLeavesTheDefaults) {
    platform::test::Harness h(configRoot("tests/fixtures/framework/config_broken"));
    Config config;
    config.onCreate();
    EXPECT_TRUE(config.empty());
    EXPECT_TRUE(platform::Log::contains("Config: ini/config.xml cannot be read"));
}

TEST(ConfigShared, ReadsTheFileOnFirstUse) {
    platform::test::Harness h(configRoot("tests/fixtures/framework/config"));
    EXPECT_EQ(Singlton<Config>::shared().get("steamOnly"), "s");
}

// Read under the roots of the harness it was first used in: the next harness, with other roots,
// reads again.
TEST(ConfigShared, IsReadAgainUnderTheNextHarness) {
    {
        // The inner scope ends this harness before the next begins. The key added by hand would
        // make empty() fail below if the old table survived.
        platform::test::Harness h(configRoot("tests/fixtures/framework/config"));
        Singlton<Config>::shared().set("addedByTheTest", "1");
        EXPECT_EQ(Singlton<Config>::shared().get("steamOnly"), "s");
    }
    platform::test::Harness h(configRoot("tests/fixtures/framework/config_empty"));
    EXPECT_TRUE(Singlton<Config>::shared().empty());
}

} // namespace
