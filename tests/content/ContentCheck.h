#pragma once
// The content check's shared pieces: the bundled resources as the program sees them (the
// configuration and its macro table as the start-up leaves them), every XML file under them, the
// references their attributes and texts make (files, atlas frames, units, cards, sounds, text ids),
// and the log lines that tell of a missing file or an unknown name.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "testing/Harness.h"
#include "tests/profile/AppTestUtil.h"

namespace contentcheck {

// The source tree's "Resources" folder.
std::string resourcesRoot();
// Paths relative to Resources/ of the files below `folder` (relative too) with one of the
// extensions, sorted.
std::vector<std::string> filesUnder(const std::string& folder, const std::vector<std::string>& extensions);

// One reference: the file it stands in, where in that file, and the name or path it gives.
struct Reference {
    std::string file;
    std::string where;
    std::string value;
    std::string describe() const { return file + " " + where + ": [" + value + "]"; }
};

struct Scan {
    std::vector<Reference> files;        // resource paths
    std::vector<Reference> frames;       // "alias::frame" atlas frames
    std::vector<Reference> units;        // unit names ("ini/units/" + name + ".xml")
    std::vector<Reference> cards;        // catalogue card names
    std::vector<Reference> textIds;      // language text ids
    std::vector<Reference> unknownSounds;   // "##sound_...##" / "##music_...##" with no such name
    std::map<std::string, std::string> atlases;   // alias -> atlas file, from "atlas" elements
};

// Reads one XML file (relative to Resources/) into the scan. `macros` are set for the file's
// values only (as a loader sets them around one load); values with macros known only at load time
// are left out.
void scanFile(const std::string& file, Scan& scan, const std::map<std::string, std::string>& macros = {});

// Texts the program itself asks the language packs for.
const std::vector<std::string>& textIdsOfCode();
// Files the program reads by name, whatever the content says.
const std::vector<std::string>& filesOfCode();
// Sounds the program plays by name or by file, whatever the content says.
const std::vector<std::string>& soundsOfCode();

// Log lines that tell of a missing file, an unknown name or a refused value.
std::vector<std::string> faultLines(const std::vector<std::string>& lines);
std::string joinLines(const std::vector<std::string>& lines);

// The program as ./run.sh starts it, on the bundled resources: a profile folder whose "run"
// folder sits one level below a "Resources" that is the bundled one, English texts, noon, and
// the desktop the window opens on. stop() after the program's own objects are gone.
class BundledRun {
public:
    void start(platform::test::HarnessOptions options, int desktopWidth, int desktopHeight);
    void stop();
    platform::test::Harness& h() { return *harness; }
    const std::string& folder() const { return _folder.path(); }
    void write(const std::string& name, const std::string& text) const { _folder.write(name, text); }

private:
    apptest::ProfileFolder _folder;
    std::unique_ptr<platform::test::Harness> harness;
};

// A harness over the bundled resources with the game's types registered and the configuration
// and macro table completed as the start-up does it.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<platform::test::Harness> harness;
};

} // namespace contentcheck
