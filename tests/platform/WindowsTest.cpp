// The Windows stand-in: text conversion, rectangles, the pointer and focus, and the URL opener.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/Application.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "base/PlatformLog.h"
#include "base/PlatformState.h"
#include "testing/Harness.h"
#include "windows.h"

namespace {

// One text in both encodings. The label names the generated test case and stands for the row in
// failure output.
struct TextRow {
    const char* label;
    std::string utf8;
    std::wstring wide;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the row type's
// namespace. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TextRow& row, std::ostream* os) { *os << row.label; }

class WideTextTest : public ::testing::TestWithParam<TextRow> {};

TEST_P(WideTextTest, RoundTripsThroughBothConversions) {
    const TextRow& row = GetParam();
    // A null buffer with size 0 only asks how much room is needed, and -1 says that the source
    // ends at its terminator. "Tower 12" has 8 characters, so the answer is 9.
    int wideSize = MultiByteToWideChar(CP_UTF8, 0, row.utf8.c_str(), -1, nullptr, 0);
    ASSERT_EQ(wideSize, static_cast<int>(row.wide.size()) + 1);   // the terminator counts
    std::wstring wide(static_cast<size_t>(wideSize), L'\0');
    // The size was measured under CP_UTF8 and the conversion runs under CP_ACP, so this also
    // checks that both code pages read the bytes as UTF-8.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, row.utf8.c_str(), -1, wide.data(), wideSize), wideSize);
    // The buffer still holds the terminator as its last element. Going through c_str() drops it;
    // compared directly, the two strings would differ in length by one.
    EXPECT_EQ(std::wstring(wide.c_str()), row.wide);

    int narrowSize = WideCharToMultiByte(CP_UTF8, 0, row.wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The way back counts bytes, not characters: the five Cyrillic letters take two bytes each, so
    // this row needs 10 + 1 = 11.
    ASSERT_EQ(narrowSize, static_cast<int>(row.utf8.size()) + 1);
    std::string narrow(static_cast<size_t>(narrowSize), '\0');
    ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, row.wide.c_str(), -1, narrow.data(), narrowSize, nullptr, nullptr),
              narrowSize);
    EXPECT_EQ(std::string(narrow.c_str()), row.utf8);

    // explicit lengths carry no terminator
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, row.wide.data(), static_cast<int>(row.wide.size()), nullptr, 0,
                                  nullptr, nullptr),
              static_cast<int>(row.utf8.size()));
}

// The size checks compare against wide.size(), so the astral row relies on a 32-bit wchar_t, where
// the tower is one element: 2 elements against 5 bytes. The empty row needs 1 with the terminator
// and 0 with an explicit length.
INSTANTIATE_TEST_SUITE_P(Texts, WideTextTest,
                         ::testing::Values(TextRow{"ascii", "Tower 12", L"Tower 12"},
                                           TextRow{"cyrillic", "\xD0\x91\xD0\xB0\xD1\x88\xD0\xBD\xD1\x8F", L"\u0411\u0430\u0448\u043D\u044F"},
                                           TextRow{"cjk", "\xE5\xA1\x94", L"\u5854"},
                                           TextRow{"astral", "\xF0\x9F\x8F\xB0!", L"\U0001F3F0!"},
                                           TextRow{"empty", "", L""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WideText, TooSmallBufferFailsAndMalformedBytesBecomeReplacement) {
    char small[2];
    // The character takes three bytes and the terminator a fourth, so two bytes cannot hold it.
    // The result is 0, not a shortened text.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u5854", -1, small, 2, nullptr, nullptr), 0);
    wchar_t out[8];
    const char bad[] = "a\xC3(b";   // a lead byte without its continuation
    // Only the lead byte is replaced. The bracket after it is no continuation byte and is kept,
    // which gives a, U+FFFD, (, b and the terminator: 5 elements.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, -1, out, 8), 5);
    EXPECT_EQ(std::wstring(out), std::wstring(L"a\uFFFD(b"));
}

// One set of program arguments and the single wide string they have to become.
struct CommandLineRow {
    const char* label;
    std::vector<std::string> args;   // after the program name
    std::wstring expected;
};

void PrintTo(const CommandLineRow& row, std::ostream* os) { *os << row.label; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineRow> {};

TEST_P(CommandLineTest, JoinsTheWordsWithSingleBlanks) {
    // A copy, because argv needs writable characters and the row is const. The pointers taken
    // below stay valid only while this vector is left unchanged.
    std::vector<std::string> words = GetParam().args;
    std::vector<char*> argv{const_cast<char*>("towerdefence")};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The closing null is part of the vector but not of argc: three words give five entries and an
    // argc of 4. The program name is counted, yet it does not appear in the result.
    EXPECT_EQ(platform::windows::commandLine(static_cast<int>(argv.size()) - 1, argv.data()), GetParam().expected);
}

// The words are joined without quoting, so "x y" can no longer be told from two separate words. A
// continuation byte with no lead before it becomes one U+FFFD, and the x behind it survives.
INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(CommandLineRow{"none", {}, L""},
                      CommandLineRow{"folder", {"res/hd"}, L"res/hd"},
                      CommandLineRow{"several", {"res", "-debug", "x y"}, L"res -debug x y"},
                      CommandLineRow{"cyrillic", {"\xD0\x91", "\xE5\xA1\x94"}, L"\u0411 \u5854"},
                      // a cut-off sequence must not swallow the blank after it
                      CommandLineRow{"truncated", {"caf\xC3", "res"}, L"caf\uFFFD res"},
                      CommandLineRow{"stray", {"\x80x"}, L"\uFFFDx"}),
    [](const auto& info) { return std::string(info.param.label); });

struct PointRow {
    LONG x, y;
    bool inside;
};

void PrintTo(const PointRow& row, std::ostream* os) { *os << "(" << row.x << ", " << row.y << ")"; }

class PtInRectTest : public ::testing::TestWithParam<PointRow> {};

TEST_P(PtInRectTest, LeftTopInclusiveRightBottomExclusive) {
    // The rectangle covers x from 10 to 29 and y from 20 to 39. Each border therefore has a row
    // just inside and one just outside, such as (29, 39) against (30, 25).
    const RECT rect{10, 20, 30, 40};
    // BOOL is an integer, so the comparison with FALSE lets any nonzero answer count as inside.
    EXPECT_EQ(PtInRect(&rect, POINT{GetParam().x, GetParam().y}) != FALSE, GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Borders, PtInRectTest,
                         ::testing::Values(PointRow{10, 20, true}, PointRow{29, 39, true}, PointRow{30, 25, false},
                                           PointRow{15, 40, false}, PointRow{9, 25, false}, PointRow{15, 19, false},
                                           PointRow{30, 40, false}, PointRow{20, 30, true}));

TEST(WindowState, CursorClipAndFocusFollowTheWindow) {
    platform::test::HarnessOptions options;
    options.frameSize = options.designSize = cocos2d::Size(800, 600);
    platform::test::Harness h(options);
    // The origin shifts the 800 by 600 window on the desktop, so its right edge is 100 + 800 = 900
    // and its bottom edge 50 + 600 = 650.
    platform::windows::setWindowOrigin(100, 50);
    HWND ours = static_cast<cocos2d::GLViewImpl*>(cocos2d::Director::getInstance()->getOpenGLView())->getWin32Window();

    RECT window{};
    ASSERT_TRUE(GetWindowRect(ours, &window));
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.right, 900);
    EXPECT_EQ(window.bottom, 650);
    RECT desktop{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(desktop.right, 1920);
    EXPECT_EQ(desktop.bottom, 1080);

    // The pointer is set in window pixels but read back in screen pixels: (10, 20) plus the origin
    // (100, 50) is (110, 70). ScreenToClient then takes the origin off again, changing the point
    // in place.
    platform::windows::setPointer(10, 20);
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
    ASSERT_TRUE(ScreenToClient(ours, &p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);

    EXPECT_EQ(GetForegroundWindow(), ours);
    platform::state::setFocus(false);
    // Without focus the foreground window is some other handle, not null, so code that compares it
    // with its own window sees a plain mismatch.
    EXPECT_NE(GetForegroundWindow(), ours);
    EXPECT_NE(GetForegroundWindow(), nullptr);

    // the clip rectangle is in screen pixels; clamping works in window pixels
    RECT clip{100, 50, 500, 350};
    ClipCursor(&clip);
    ASSERT_NE(platform::windows::clipRect(), nullptr);
    // Less the window origin, the clip spans 0 to 400 by 0 to 300. Its right edge is exclusive, so
    // x = 700 is pulled back to 399, and y = -5 rises to 0.
    float x = 700, y = -5;
    EXPECT_TRUE(platform::windows::clampToClip(x, y));
    EXPECT_EQ(x, 399);
    EXPECT_EQ(y, 0);
    ClipCursor(nullptr);
    EXPECT_EQ(platform::windows::clipRect(), nullptr);
}

TEST(WindowState, KeyStateComesFromTheInstalledQuery) {
    // With no query installed, keys read as up.
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    platform::windows::setKeyStateQuery([](int vk) { return vk == VK_SPACE; });
    // The top bit of the 16-bit result is the one that says the key is down right now, hence the
    // mask instead of a comparison with 1.
    EXPECT_TRUE(GetAsyncKeyState(VK_SPACE) & 0x8000);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    // The query is shared by the whole process, so it is taken out again before other tests run.
    platform::windows::setKeyStateQuery(nullptr);
}

TEST(DebugOutput, GoesToTheLogWithAPrefixAndBoxesForward) {
    // Emptied first, so that the matches below can only come from this test's own output.
    platform::Log::clear();
    OutputDebugStringA("wave 3 started\n");
    OutputDebugStringW(L"\u0411 tower");
    EXPECT_TRUE(platform::Log::contains("[debug] wave 3 started"));
    EXPECT_TRUE(platform::Log::contains("[debug] \xD0\x91 tower"));
    platform::app::clearMessageBoxes();
    // The arguments are text first and caption second, while the record puts the caption in front.
    // The box answers IDOK at once, without anybody pressing a button.
    EXPECT_EQ(MessageBoxW(nullptr, L"disk full", L"Error", MB_OK), IDOK);
    ASSERT_EQ(platform::app::messageBoxes().size(), 1u);
    EXPECT_EQ(platform::app::messageBoxes()[0], "Error: disk full");
}

// Unattended window runs keep message boxes to the log; only interactive ones block on a box.
TEST(DebugOutput, WindowRunsAskedForTheLogOnlyNeverBlock) {
    // The forced backend and the environment variable both outlive this test unless undone. That
    // happens right after the call, ahead of the checks.
    platform::state::forceBackend(platform::Backend::Sdl);
    setenv("PLATFORM_MESSAGEBOX", "log", 1);
    platform::app::clearMessageBoxes();
    EXPECT_EQ(MessageBoxA(nullptr, "save failed", "Error", MB_OK), IDOK);
    unsetenv("PLATFORM_MESSAGEBOX");
    platform::state::forceBackend(platform::Backend::Headless);
    EXPECT_EQ(platform::app::messageBoxes(), std::vector<std::string>{"Error: save failed"});
    EXPECT_TRUE(platform::Log::contains("MessageBox Error: save failed"));
}

TEST(Time, ComesFromThePlatformClock) {
    platform::test::Harness h;
    // 1970 had 365 days, so this many seconds after its start is the beginning of 1971 in UTC.
    platform::Clock::setWallSeconds(86400 * 365);
    __time64_t now = 0;
    // The time is both returned and stored through the pointer, and the two have to agree.
    EXPECT_EQ(_time64(&now), 86400 * 365);
    EXPECT_EQ(now, 86400 * 365);
    std::tm* local = _localtime64(&now);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->tm_year + 1900, 1971);
}

// The smallest Application that can be instantiated: it fills in the life-cycle callbacks and
// leaves openURL as it is inherited.
class QuietApp : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// What one test opened or showed is gone when the next one starts.
TEST(AppRecords, EachHarnessStartsWithoutTheLastOnesUrlsAndBoxes) {
    {
        // The inner block ends the first harness before the second is built. The counts are
        // checked inside it, so the later emptiness cannot come from records that were never made.
        platform::test::Harness h;
        QuietApp app;
        EXPECT_TRUE(app.openURL("https://example.invalid/store"));
        cocos2d::MessageBox("no save", "Error");
        EXPECT_EQ(platform::app::openedUrls().size(), 1u);
    }
    platform::test::Harness h;
    EXPECT_TRUE(platform::app::openedUrls().empty());
    EXPECT_TRUE(platform::app::messageBoxes().empty());
}

// Opening a URL hands it to the desktop opener as one argument; no shell ever reads it.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("openurl-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        argsFile = dir / "args";
        marker = dir / "marker";
        std::ofstream script(dir / "xdg-open");
        // The script fills a temporary file and then renames it. The waiting test looks only for
        // the final name, so it cannot read a half-written list.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << argsFile.string() << ".tmp\"\n"
               << "mv \"" << argsFile.string() << ".tmp\" \"" << argsFile.string() << "\"\n";
        // Closed before anything can start it: the text has to reach the disk, and Linux refuses
        // to execute a file that is still open for writing.
        script.close();
        chmod((dir / "xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        // The old PATH stays behind the new folder because the script itself needs mv from it.
        setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
        platform::state::forceBackend(platform::Backend::Sdl);
    }
    // Backend and PATH belong to the process, not the fixture, so they are put back for the tests
    // that follow.
    void TearDown() override {
        platform::state::forceBackend(platform::Backend::Headless);
        setenv("PATH", oldPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    // The opener runs as a separate process, so its output is polled for, up to 500 times 10 ms,
    // about five seconds. If it never appears, the text is empty and the comparison in the test
    // fails.
    std::string waitForArgs() {
        for (int i = 0; i < 500 && !std::filesystem::exists(argsFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(argsFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path dir, argsFile, marker;
    std::string oldPath;
    QuietApp app;
};

TEST_F(OpenUrlTest, PassesTheAddressAsOneArgumentWithoutAShell) {
    // A shell would split this at the semicolon and run the text inside $(...), and either would
    // create the marker file. One output line equal to the whole address shows that it arrived as
    // a single argument.
    std::string url = "https://example.invalid/a?b=1;touch " + marker.string() + "&c=$(touch " + marker.string() + ")";
    ASSERT_TRUE(app.openURL(url));
    EXPECT_EQ(waitForArgs(), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(OpenUrlTest, RefusesAddressesThatAreNotWebPages) {
    // "-h" has no scheme at all and an opener would take it for an option; the other two have
    // schemes that do not lead to a web page.
    for (const char* url : {"file:///etc/passwd", "-h", "javascript:alert(1)"})
        EXPECT_FALSE(app.openURL(url)) << url;
    EXPECT_FALSE(std::filesystem::exists(argsFile));
}

} // namespace

namespace {

// Prints the code twice, from the argument and from the record, so the test can see that both
// carry the signal number. A missing record prints 0.
void reportTranslated(unsigned int code, EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "translated %u %u\n", code, info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0u);
}

TEST(SeTranslatorDeathTest, AFatalSignalIsLoggedTranslatedAndStillFatal) {
    // The statement runs in a child process, so neither the translator nor the signal touches this
    // one. The (.|\n)* in the pattern lets other output stand between the two messages.
    EXPECT_DEATH(
        {
            _set_se_translator(reportTranslated);
            std::raise(SIGFPE);
        },
        "fatal signal 8 \\(SIGFPE\\)(.|\n)*translated 8 8");
}

} // namespace

namespace {

// A stream whose every write faults, so the fault happens while the log holds its lock.
ssize_t faultingWrite(void*, const char*, size_t) {
    // Raised from inside the stream's own write, while the caller is still in the middle of
    // logging. The return is reached only if the signal handler comes back.
    std::raise(SIGSEGV);
    return -1;
}

// Writes straight to descriptor 2. Printing through stderr would enter the faulting stream again,
// and stdio is not allowed in a signal handler anyway. The length leaves out the terminator.
void reportTranslatedRaw(unsigned int, EXCEPTION_POINTERS*) {
    const char text[] = "translator ran\n";
    ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
}

// The handler takes no lock and allocates nothing: a fault inside the log still ends the process
// with its message instead of hanging on the log's lock.
TEST(SeTranslatorDeathTest, AFaultWhileTheLogIsLockedStillEndsTheProcess) {
    // Only the stderr stream is replaced; descriptor 2 still leads to the parent, which matches
    // the messages. The stream is unbuffered, so the echoed log line reaches the faulting write
    // immediately and not at some later flush.
    EXPECT_DEATH(
        {
            alarm(5);   // a hang shows as SIGALRM without the message
            _set_se_translator(reportTranslatedRaw);
            cookie_io_functions_t io{};
            io.write = faultingWrite;
            stderr = fopencookie(nullptr, "w", io);
            setvbuf(stderr, nullptr, _IONBF, 0);
            platform::Log::setEcho(true);
            platform::Log::write("this line faults");
        },
        "fatal signal 11 \\(SIGSEGV\\)\n(.|\n)*translator ran");
}

} // namespace
