// The pure rules of the process entry and the start-up: the command line, the search-path list,
// the window size and the design resolution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "framework/services/Language.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

using Pieces = std::vector<std::string>;

// A blank closes the current piece even when that piece is empty, and the text after the last
// blank is added only if there is some. So two blanks in a row leave an empty piece between the
// words, while a single blank closes one empty piece and then adds nothing.
TEST(CommandLine, SplitsAtEveryBlank) {
    struct Case {
        std::string text;
        Pieces pieces;
    } cases[] = {
        {"", {}},
        {"mod", {"mod"}},
        {"mod extra", {"mod", "extra"}},
        {" mod", {"", "mod"}},            // a leading blank leaves an empty first piece
        {"mod  extra", {"mod", "", "extra"}},
        {"mod ", {"mod"}},                // an empty last piece goes
        {" ", {""}},
        {"a b c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.text), c.pieces) << "[" << c.text << "]";
}

// Dots inside a name are fine, as in "a..b"; the names "." and ".." are not. A slash, a backslash,
// a colon or a control character such as a tab also rules a name out, and so does an empty text.
TEST(CommandLine, OnlyAPlainFolderNameIsAccepted) {
    for (const char* good : {"mod", "steam_demo", "a.b", "a..b", "Folder-1"})
        EXPECT_TRUE(isPlainFolderName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs", "\\abs", "C:", "C:x", "x\ty"})
        EXPECT_FALSE(isPlainFolderName(bad)) << bad;
}

// resourceSubfolder is a global that the search paths are built from, so it is cleared on both
// sides of each test.
class CommandLineEntry : public ::testing::Test {
protected:
    void SetUp() override { resourceSubfolder.clear(); }
    void TearDown() override { resourceSubfolder.clear(); }
    platform::test::Harness h;
};

TEST_F(CommandLineEntry, TheFirstWordBecomesTheResourceFolder) {
    // The last case shows that the wide text is stored as UTF-8: U+00F6 becomes the bytes C3 B6.
    // Its literal is split before the d because a hex escape would otherwise take the d in as one
    // more digit.
    struct Case {
        const wchar_t* line;
        int show;
        std::string folder;
    } cases[] = {
        {L"mod extra", 1, "mod"},
        {L" mod", 1, ""},          // begins with a blank
        {L"", 1, ""},
        {nullptr, 1, ""},
        {L"mod", 0, ""},           // hidden start: the line is not looked at
        {L"mod", -1, ""},
        {L"m\u00f6d", 1, "m\xc3\xb6" "d"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an empty result cannot be mistaken for, or hidden by, the
        // folder of the case before.
        resourceSubfolder.clear();
        readCommandLine(c.line, c.show);
        EXPECT_EQ(resourceSubfolder, c.folder) << c.show;
    }
}

TEST_F(CommandLineEntry, AFolderThatLeavesTheRootsIsIgnoredAndSaidOnce) {
    for (const wchar_t* line : {L"../secret x", L"/etc", L"a\\..\\b", L"..", L"C:\\Windows"}) {
        resourceSubfolder.clear();
        // Emptied for each line, so the single message counted below belongs to this line alone.
        platform::Log::clear();
        readCommandLine(line, 1);
        EXPECT_EQ(resourceSubfolder, "");
        int said = 0;
        for (const auto& line : platform::Log::captured())
            if (line.find("not a plain folder name") != std::string::npos) ++said;
        EXPECT_EQ(said, 1);
    }
}

TEST_F(CommandLineEntry, ALineLongerThanTheBufferNamesNoFolder) {
    // 20004 characters. The line is refused as a whole and not cut to fit, although its first word
    // alone would be a good folder name.
    std::wstring line = L"mod " + std::wstring(20000, L'x');
    readCommandLine(line.c_str(), 1);
    EXPECT_EQ(resourceSubfolder, "");
}

TEST_F(CommandLineEntry, TheDesktopSizeComesFromTheDesktopWindow) {
    platform::windows::setDesktopSize(1280, 800);
    readDesktopSize();
    EXPECT_EQ(desktopWidth, 1280);
    EXPECT_EQ(desktopHeight, 800);
    // These are globals too; zero puts them back to the value that mainWindowSize treats as an
    // unknown desktop.
    desktopWidth = desktopHeight = 0;
}

TEST(SearchPaths, EighteenEntriesWithAFolder) {
    // The order is the priority. Three places come in turn: the steam folder, the resource folder
    // and the bare relative path. Each is tried with "pc", then with the folder, then by itself,
    // and each of those with the language folder first: 3 x 3 x 2 = 18.
    Pieces expected = {
        "../Resources/steam/pc/en", "../Resources/steam/pc", "../Resources/steam/mod/en", "../Resources/steam/mod",
        "../Resources/steam/en",    "../Resources/steam",    "../Resources/pc/en",        "../Resources/pc",
        "../Resources/mod/en",      "../Resources/mod",      "../Resources/en",           "../Resources",
        "pc/en",                    "pc",                    "mod/en",                    "mod",
        "en",                       "",
    };
    EXPECT_EQ(buildSearchPaths("mod", "en"), expected);
}

TEST(SearchPaths, WithoutAFolderTheEntriesStayAsBuilt) {
    // Duplicates stay, and the folder's empty name leaves its slashes.
    Pieces expected = {
        "../Resources/steam/pc/de", "../Resources/steam/pc", "../Resources/steam//de", "../Resources/steam/",
        "../Resources/steam/de",    "../Resources/steam",    "../Resources/pc/de",     "../Resources/pc",
        "../Resources//de",         "../Resources/",         "../Resources/de",        "../Resources",
        "pc/de",                    "pc",                    "de",                     "",
        "de",                       "",
    };
    EXPECT_EQ(buildSearchPaths("", "de"), expected);
}

TEST(SearchPaths, AnUnsafeFolderSetBehindTheEntrysBackIsLeftOut) {
    // The language is read once per process: from the same files as the start-up tests.
    setenv("PLATFORM_LANGUAGE", "en", 1);
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/app/startup/Resources"};
    platform::test::Harness h(options);
    // Written straight to the global, past the check in readCommandLine, so setupSearchPaths has
    // to refuse the name itself.
    resourceSubfolder = "../../etc";
    setupSearchPaths();
    resourceSubfolder.clear();
    const auto& paths = FileUtils::getInstance()->getSearchPaths();
    // The full count remains, as in a list built with an empty folder name.
    EXPECT_EQ(paths.size(), 18u);
    for (const auto& path : paths) EXPECT_EQ(path.find("etc"), std::string::npos) << path;
}

TEST(MainWindow, SizeByDesktop) {
    // In a window both sides of the desktop count: a width of 1280 gives 1024 x 576 at a height of
    // 800 but only 800 x 450 at 720. Full screen takes the desktop size as it is. A side that is
    // zero or negative means the size is unknown and gives 1366 x 768, even for full screen.
    struct Case {
        int width, height;
        bool fullscreen;
        Size size;
    } cases[] = {
        {1920, 1080, false, {1366, 768}},
        {1600, 900, false, {1366, 768}},
        {1366, 768, false, {1366, 768}},
        {1280, 800, false, {1024, 576}},
        {1280, 720, false, {800, 450}},
        {1024, 768, false, {1024, 576}},
        {1920, 1080, true, {1920, 1080}},
        {0, 1080, false, {1366, 768}},      // unknown desktop
        {1920, -1, true, {1366, 768}},
    };
    for (const auto& c : cases) {
        Size size = mainWindowSize(c.width, c.height, c.fullscreen);
        EXPECT_EQ(size.width, c.size.width) << c.width << "x" << c.height << " " << c.fullscreen;
        EXPECT_EQ(size.height, c.size.height) << c.width << "x" << c.height << " " << c.fullscreen;
    }
}

TEST(DesignResolution, ByWidthClampedOrByHeight) {
    // By width, the frame's width is held between 1024 and 1136 and the height follows from the
    // frame's aspect: 1920 becomes 1136, 900 becomes 1024, and 1100 stays. By height, the height
    // is fixed at 768 and the width follows: 768 * 1024 / 576 is about 1365.3.
    struct Case {
        Size frame;
        bool byHeight;
        Size design;
    } cases[] = {
        {{1920, 1080}, false, {1136, 1136 / (16.0f / 9)}},
        {{1024, 576}, true, {768 * 1024 / 576.0f, 768}},
        {{900, 600}, false, {1024, 1024 / 1.5f}},
        {{1100, 825}, false, {1100, 825}},
        {{1366, 768}, true, {1366, 768}},
    };
    for (const auto& c : cases) {
        Size design = designResolutionFor(c.frame, c.byHeight);
        EXPECT_FLOAT_EQ(design.width, c.design.width) << c.frame.width << " " << c.byHeight;
        EXPECT_FLOAT_EQ(design.height, c.design.height) << c.frame.width << " " << c.byHeight;
    }
}

} // namespace
