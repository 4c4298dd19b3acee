// Descriptions kept parsed while a cache lives: each file read once, every read a fresh copy
// (applying a description consumes it), and what changed on disk seen once the last cache ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/FileUtils.h"
#include "framework/loader/XmlLoader.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

class DescriptionCacheTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) {
        std::ofstream(harness.writablePath() + name) << text;
    }
    void SetUp() override {
        loadertest::registerTestTypes();
        FileUtils::getInstance()->addSearchPath(harness.writablePath(), true);
    }
    std::string tagOf(const std::string& path) {
        IntrusivePtr<Node> node = xmlLoader::loadNode(path);
        return node ? std::to_string(node->getTag()) : "none";
    }

    platform::test::Harness harness;
};

TEST_F(DescriptionCacheTest, EachFileIsParsedOnceWhileACacheLivesAndReadAgainAfter) {
    write("unit.xml", "<node type=\"node\" tag=\"1\"/>");
    const int before = xmlLoader::DescriptionCache::filesParsed();
    {
        xmlLoader::DescriptionCache outer;
        EXPECT_EQ(tagOf("unit.xml"), "1");
        write("unit.xml", "<node type=\"node\" tag=\"2\"/>");
        {
            // A second cache shares the first one's documents.
            xmlLoader::DescriptionCache inner;
            // The same description applied again: its attributes were consumed only in a copy.
            EXPECT_EQ(tagOf("unit.xml"), "1");
        }
        EXPECT_EQ(tagOf("unit.xml"), "1");
        EXPECT_EQ(tagOf("missing.xml"), "none");
        EXPECT_EQ(tagOf("missing.xml"), "none");
        EXPECT_EQ(xmlLoader::DescriptionCache::filesParsed() - before, 2) << "unit.xml and missing.xml, once each";
    }
    EXPECT_EQ(tagOf("unit.xml"), "2");
    EXPECT_EQ(tagOf("unit.xml"), "2");
    EXPECT_EQ(xmlLoader::DescriptionCache::filesParsed() - before, 4) << "without a cache every read parses";
}

TEST_F(DescriptionCacheTest, ABrokenFileStaysAnEmptyElementFromTheCache) {
    write("broken.xml", "<node type=\"node\" tag=\"3\"><children>");
    xmlLoader::DescriptionCache cache;
    for (int i = 0; i < 2; ++i) {
        pugi::xml_document doc;
        EXPECT_FALSE(xmlLoader::readDocument(doc, "broken.xml")) << "read " << i;
    }
}

} // namespace
