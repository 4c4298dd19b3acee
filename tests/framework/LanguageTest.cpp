#include "framework/services/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/PlatformLog.h"
#include "cocostudio/CocoStudio.h"
#include "testing/Harness.h"

using cocos2d::Language;

namespace {

const std::string kFixtures = "tests/fixtures/framework/";

// A harness over one language-file variant, with the shared pack files behind it, and the
// system language given as the environment would give it.
class LanguageTest : public ::testing::Test {
protected:
    void start(const std::string& variant, const std::string& systemLanguage) {
        setenv("PLATFORM_LANGUAGE", systemLanguage.c_str(), 1);
        platform::test::HarnessOptions options;
        if (!variant.empty()) options.resourceRoots.push_back(kFixtures + variant);
        options.resourceRoots.push_back(kFixtures + "lang_packs");
        _harness.emplace(options);
    }
    void TearDown() override {
        _harness.reset();
        unsetenv("PLATFORM_LANGUAGE");
    }

private:
    std::optional<platform::test::Harness> _harness;
};

struct ChoiceRow {
    const char* variant;
    const char* systemLanguage;
    const char* code;
    const char* greeting;
};

void PrintTo(const ChoiceRow& row, std::ostream* out) {
    *out << row.variant << " system=" << row.systemLanguage << " -> " << row.code;
}

class LanguageChoiceTest : public LanguageTest, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(LanguageChoiceTest, ChoosesLanguageOnceAtConstruction) {
    const ChoiceRow& row = GetParam();
    start(row.variant, row.systemLanguage);
    Language language;
    EXPECT_EQ(language.getLanguage(), row.code);
    ASSERT_NE(language.getCurrentPack(), nullptr);
    EXPECT_EQ(language.string("greeting"), row.greeting);
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageChoiceTest, ::testing::Values(
    // The eight known system languages, Korean under the game's own code.
    ChoiceRow{"lang_default", "en", "en", "Hello"},
    ChoiceRow{"lang_default", "zh", "zh", "Nihao"},
    ChoiceRow{"lang_default", "de", "de", "Hallo"},
    ChoiceRow{"lang_default", "ru", "ru", "Privet"},
    ChoiceRow{"lang_default", "ko", "kr", "Annyeong"},
    ChoiceRow{"lang_default", "ja", "ja", "Konnichiwa"},
    // A pack file that is missing gives an empty pack: ids stay as they are.
    ChoiceRow{"lang_default", "ar", "ar", "greeting"},
    // A later element with the same code replaces the earlier pack.
    ChoiceRow{"lang_default", "pl", "pl", "Czesc"},
    // Outside the eight: the file's default.
    ChoiceRow{"lang_default", "fr", "de", "Hallo"},
    // A forced code beats the system language; a forced code without a pack gives English.
    ChoiceRow{"lang_forced", "ja", "ru", "Privet"},
    ChoiceRow{"lang_forced_missing", "de", "en", "Hello"},
    // No default, or a default without a pack: English.
    ChoiceRow{"lang_no_default", "fr", "en", "Hello"},
    ChoiceRow{"lang_no_default", "de", "de", "Hallo"},
    ChoiceRow{"lang_default_missing", "it", "en", "Hello"}));

struct NoLanguageRow {
    const char* variant;   // empty: no language file at all
    const char* systemLanguage;
};

void PrintTo(const NoLanguageRow& row, std::ostream* out) {
    *out << "[" << row.variant << "] system=" << row.systemLanguage;
}

class LanguageWithoutEnglishTest : public LanguageTest, public ::testing::WithParamInterface<NoLanguageRow> {};

TEST_P(LanguageWithoutEnglishTest, RunsWithoutLanguageAndKeepsIds) {
    const NoLanguageRow& row = GetParam();
    start(row.variant, row.systemLanguage);
    Language language;
    EXPECT_EQ(language.getLanguage(), "");
    EXPECT_EQ(language.getCurrentPack(), nullptr);
    for (const char* text : {"greeting", "#greeting#!", "50#", ""}) EXPECT_EQ(language.string(text), text);
    EXPECT_EQ(language.getSystemFont(), "");
    EXPECT_FALSE(language.isOnlySystemFont());
    EXPECT_EQ(language.getLocalizationString("greeting"), "greeting");

    int lines = 0;
    for (const auto& line : platform::Log::captured())
        if (line.find("no language pack for") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageWithoutEnglishTest, ::testing::Values(
    NoLanguageRow{"lang_no_en", "ja"},    // system language without a pack
    NoLanguageRow{"lang_no_en", "fr"},    // default without a pack
    NoLanguageRow{"", "en"}));            // no language file

struct ExpansionRow {
    const char* text;
    const char* expected;
};

void PrintTo(const ExpansionRow& row, std::ostream* out) {
    *out << "\"" << row.text << "\" -> \"" << row.expected << "\"";
}

class LanguageExpansionTest : public LanguageTest, public ::testing::WithParamInterface<ExpansionRow> {};

TEST_P(LanguageExpansionTest, ExpandsIdsBetweenMarks) {
    start("lang_default", "en");
    Language language;
    EXPECT_EQ(language.string(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageExpansionTest, ::testing::Values(
    ExpansionRow{"greeting", "Hello"},
    ExpansionRow{"#greeting#!", "Hello!"},
    ExpansionRow{"a#greeting#b#greeting#c", "aHellobHelloc"},
    ExpansionRow{"missing", "missing"},
    ExpansionRow{"#missing#", "missing"},
    ExpansionRow{"50#", "50#"},
    ExpansionRow{"#greeting#x#", "Hellox#"},
    ExpansionRow{"##", ""},
    ExpansionRow{"", ""},
    // A whole marked text that is an id itself wins over the expansion of its inner id.
    ExpansionRow{"#title#", "Whole title"},
    ExpansionRow{"title", "Title"},
    // A pack text is used as it stands, not expanded again.
    ExpansionRow{"nested", "#greeting#"}));

struct FontRow {
    const char* systemLanguage;
    bool onlySystemFont;
    const char* systemFont;
};

void PrintTo(const FontRow& row, std::ostream* out) {
    *out << "system=" << row.systemLanguage;
}

class LanguageFontTest : public LanguageTest, public ::testing::WithParamInterface<FontRow> {};

TEST_P(LanguageFontTest, ReadsFontSettingsOfChosenPack) {
    const FontRow& row = GetParam();
    start("lang_default", row.systemLanguage);
    Language language;
    EXPECT_EQ(language.isOnlySystemFont(), row.onlySystemFont);
    EXPECT_EQ(language.getSystemFont(), row.systemFont);
}

INSTANTIATE_TEST_SUITE_P(Rows, LanguageFontTest, ::testing::Values(
    FontRow{"en", false, ""},                   // attributes absent
    FontRow{"de", false, "DejaVu Sans"},        // "no"
    FontRow{"zh", false, ""},                   // "false"
    FontRow{"ru", true, "DejaVu Serif"},        // "yes"
    FontRow{"ko", true, ""},                    // "True"
    FontRow{"ja", true, "DejaVu Sans Mono"}));  // "1"

TEST_F(LanguageTest, IsTheEnginesLocalizationManagerWhileItLives) {
    start("lang_default", "en");
    {
        Language language;
        EXPECT_EQ(cocostudio::LocalizationHelper::getCurrentManager(), &language);
        EXPECT_FALSE(cocostudio::LocalizationHelper::isBinaryManager());

        cocostudio::ILocalizationManager* manager = cocostudio::LocalizationHelper::getCurrentManager();
        EXPECT_TRUE(manager->initLanguageData("lang/other.json"));
        EXPECT_EQ(manager->getLocalizationString("greeting"), "Hello");
        EXPECT_EQ(manager->getLocalizationString("#greeting#!"), "Hello!");
        EXPECT_EQ(language.getLanguage(), "en");
    }
    EXPECT_EQ(cocostudio::LocalizationHelper::getCurrentManager(), nullptr);
}

} // namespace
