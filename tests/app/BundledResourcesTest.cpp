// What the bundled resources must hold for the start-up: every configuration key the program
// knows, and language packs that carry the same texts.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <set>
#include <string>

#include "app/ConfigDefaults.h"
#include "base/FileUtils.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Starts from the source root, so pugixml opens the bundled file itself and the engine's search
// paths play no part.
std::string bundled(const std::string& path) { return platform::test::sourceRoot() + "/Resources/" + path; }

TEST(BundledResources, TheConfigurationNamesEveryKnownKey) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(bundled("ini/config.xml").c_str()));
    pugi::xml_node root = doc.document_element();
    // The loop goes over the addresses of the two tables, which walks both without copying them. A
    // key that the file lacks gives a null node, which tests false; an element that is present but
    // empty still counts as named.
    for (const auto* table : {&configDefaultsBeforeFuel(), &configDefaultsAfterFuel()})
        for (const ConfigDefault& row : *table) EXPECT_TRUE(root.child(row.key)) << row.key;
    // Read in code without a built-in default.
    for (const char* key : {"developerId", "useHeroRoom", "start_crystals_count", "heroesCountSelectMin",
                            "heroesCountSelectMax"})
        EXPECT_TRUE(root.child(key)) << key;
}

TEST(BundledResources, EveryLanguageCarriesTheSameTexts) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    platform::test::Harness h(options);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(bundled("lang/lang.xml").c_str()));
    std::set<std::string> reference;
    int languages = 0;
    for (pugi::xml_node language : doc.document_element().child("languages").children()) {
        // The first attribute's value is the pack's path, whatever the attribute is called.
        // FileUtils finds it through the harness's "Resources" root.
        std::string pack = language.first_attribute().value();
        ValueMap texts = FileUtils::getInstance()->getValueMapFromFile(pack);
        std::set<std::string> ids;
        for (const auto& entry : texts) ids.insert(entry.first);
        EXPECT_TRUE(ids.count("window_title")) << pack;
        // The first language becomes the reference and each later one must have exactly its ids,
        // so a missing text and an extra one both fail. Only the ids are compared, not the
        // translations.
        if (languages++ == 0) reference = ids;
        else EXPECT_EQ(ids, reference) << pack;
    }
    // With no language the loop would check nothing, and with one there would be nothing to
    // compare, yet both would pass without this line.
    EXPECT_GE(languages, 2);
}

} // namespace
