// Every bundled XML file reads, and every file, atlas frame and sound the content names is there.
#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/ImageManager.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

class ContentFiles : public ContentTest {
protected:
    static Scan scanAll() {
        Scan scan;
        for (const std::string& file : filesUnder("", {".xml"})) scanFile(file, scan);
        return scan;
    }
};

TEST_F(ContentFiles, EveryXmlFileAndLanguagePackParses) {
    const std::vector<std::string> files = filesUnder("", {".xml", ".plist"});
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result = doc.load_file((resourcesRoot() + "/" + file).c_str());
        EXPECT_TRUE(result) << file << ": " << result.description() << " at byte " << result.offset;
        EXPECT_TRUE(doc.document_element()) << file << ": no root element";
    }
}

TEST_F(ContentFiles, EveryFileTheContentNamesExists) {
    const Scan scan = scanAll();
    ASSERT_FALSE(scan.files.empty());
    FileUtils* files = FileUtils::getInstance();
    for (const Reference& ref : scan.files)
        EXPECT_TRUE(files->isFileExist(ref.value)) << "missing file, named by " << ref.describe();
    for (const std::string& file : filesOfCode())
        EXPECT_FALSE(files->getStringFromFile(file).empty()) << "missing or empty file, read by the program: " << file;
    // The unit files that the files of units name by path.
    for (const Reference& ref : scan.units)
        EXPECT_TRUE(files->isFileExist("ini/units/" + ref.value + ".xml")) << "no unit file for " << ref.describe();
}

TEST_F(ContentFiles, EveryAtlasLoadsAndEveryFrameNamedIsInIts) {
    // Each atlas with its picture, read as the image manager reads it.
    for (const std::string& atlas : filesUnder("images", {".plist"})) {
        platform::Log::clear();
        ImageManager::shared().loadPlist(atlas, atlas);
        EXPECT_TRUE(faultLines(platform::Log::captured()).empty())
            << atlas << joinLines(faultLines(platform::Log::captured()));
        // The manager reads a picture once, under its first alias: this one would hide the alias
        // the content loads it under below.
        ImageManager::shared().unload(atlas);
    }
    Scan scan = scanAll();
    // The title loads this one under its short name in code.
    scan.atlases.emplace("other", "images/other.plist");
    for (const auto& entry : scan.atlases) ImageManager::shared().loadPlist(entry.second, entry.first);
    for (const Reference& ref : scan.frames) {
        const std::string alias = ref.value.substr(0, ref.value.find("::"));
        EXPECT_TRUE(scan.atlases.count(alias)) << "no atlas loads the alias [" << alias << "] of " << ref.describe();
        EXPECT_NE(ImageManager::shared().getSpriteFrame(ref.value), nullptr) << "missing frame, named by " << ref.describe();
    }
}

TEST_F(ContentFiles, EverySoundNamedIsInTheSoundTableAndItsFileExists) {
    const Scan scan = scanAll();
    for (const Reference& ref : scan.unknownSounds) ADD_FAILURE() << "no sound of that name in ini/sounds.xml: " << ref.describe();
    FileUtils* files = FileUtils::getInstance();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((resourcesRoot() + "/ini/sounds.xml").c_str()));
    for (pugi::xml_node sound : doc.document_element().children()) {
        const std::string file = xmlLoader::substituteMacroses(sound.attribute("value").as_string());
        EXPECT_TRUE(files->isFileExist(file)) << "ini/sounds.xml " << sound.name() << ": missing file [" << file << "]";
    }
    for (const std::string& sound : soundsOfCode()) {
        const std::string file = xmlLoader::substituteMacroses(sound);
        EXPECT_NE(file.find('/'), std::string::npos) << "the program plays " << sound << ", which ini/sounds.xml lacks";
        EXPECT_TRUE(files->isFileExist(file)) << "the program plays " << sound << ": missing file [" << file << "]";
    }
}

} // namespace
} // namespace contentcheck
