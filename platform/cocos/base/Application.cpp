/*
 * Runs the main loop and provides the application's links to the desktop: language, web addresses
 * and message boxes. Each turn of the loop polls the window, runs one director frame and, except
 * in counted headless runs, sleeps for what is left of the interval. Opened addresses and messages
 * are recorded in process-wide lists before anything else happens, so they can be read back even
 * when nothing was shown.
 */
#include "base/Application.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/Clock.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "base/Macros.h"
#include "base/PlatformState.h"

// Handed to posix_spawnp so the opener inherits this process's environment.
extern char** environ;

namespace platform::app {
namespace {
// Function-local statics are built on first use, so the lists work even when called during another
// file's static initialisation.
std::vector<std::string>& urls() { static std::vector<std::string> v; return v; }
std::vector<std::string>& boxes() { static std::vector<std::string> v; return v; }
} // namespace
const std::vector<std::string>& openedUrls() { return urls(); }
void clearOpenedUrls() { urls().clear(); }
const std::vector<std::string>& messageBoxes() { return boxes(); }
void clearMessageBoxes() { boxes().clear(); }
} // namespace platform::app

namespace cocos2d {

Application* Application::s_sharedApplication = nullptr;

// The most recently constructed application becomes the shared one; the destructor clears the
// pointer only if it still refers to itself.
Application::Application() { s_sharedApplication = this; }
Application::~Application() {
    if (s_sharedApplication == this) s_sharedApplication = nullptr;
}
Application* Application::getInstance() { return s_sharedApplication; }

void Application::setAnimationInterval(float interval) { Director::getInstance()->setAnimationInterval(interval); }

// Returns 1 when launching fails, without entering the loop, and 0 after the director has been
// purged.
int Application::run() {
    initGLContextAttrs();
    if (!applicationDidFinishLaunching()) return 1;
    Director* director = Director::getInstance();
    long maxFrames = platform::state::maxFrames();
    long frames = 0;
    while (!director->isPurged()) {
        GLView* view = director->getOpenGLView();
        if (view) {
            view->pollEvents();
            // The pending check keeps a window that goes on reporting a close from requesting the
            // end again.
            if (view->windowShouldClose() && !director->isPurgePending()) director->end();
        }
        if (platform::state::headless() && maxFrames > 0) {
            // A counted run goes as fast as it can, each frame one interval of game time.
            director->mainLoop(director->getAnimationInterval());
            // The frame limit applies only to headless runs. The extra loop of zero time follows
            // the end request at once; should the director still not be purged, the count stays at
            // the limit and the next turn asks again.
            if (++frames >= maxFrames && !director->isPurged()) {
                director->end();
                director->mainLoop(0);
            }
        } else if (platform::state::headless()) {
            // An open-ended one keeps the window's pace: real time, and an idle core between frames.
            int64_t start = platform::Clock::monotonicMs();
            director->mainLoop(director->getAnimationInterval());
            int64_t rest = static_cast<int64_t>(director->getAnimationInterval() * 1000) -
                           (platform::Clock::monotonicMs() - start);
            if (rest > 0) platform::sleepFor(rest);
        } else {
            // Frames start one interval apart: the sleep is what the frame left of it.
            int64_t start = platform::Clock::monotonicMs();
            director->mainLoop();
            // At an interval of 1/60 s the budget truncates to 16 ms, so a frame that took 5 ms
            // sleeps 11. A frame that overran gives zero or less and the next starts at once; lost
            // time is not made up.
            int64_t rest = static_cast<int64_t>(director->getAnimationInterval() * 1000) -
                           (platform::Clock::monotonicMs() - start);
            if (rest > 0) platform::sleepFor(rest);
        }
        if (!director->getOpenGLView() && !director->isPurgePending() && !director->isPurged() &&
            director->isAnimationStopped() && !director->getRunningScene()) {
            // Nothing will ever run: no view and no scene.
            director->end();
        }
    }
    return 0;
}

namespace {
// Expects exactly two lower-case letters; any code outside the table counts as English.
LanguageType languageFromCode(const std::string& code) {
    static const struct { const char* code; LanguageType type; } table[] = {
        {"en", LanguageType::ENGLISH}, {"zh", LanguageType::CHINESE}, {"de", LanguageType::GERMAN},
        {"ru", LanguageType::RUSSIAN}, {"ko", LanguageType::KOREAN}, {"ja", LanguageType::JAPANESE},
        {"ar", LanguageType::ARABIC},  {"pl", LanguageType::POLISH},  {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN}, {"es", LanguageType::SPANISH}, {"pt", LanguageType::PORTUGUESE},
    };
    for (auto& row : table)
        if (code == row.code) return row.type;
    return LanguageType::ENGLISH;
}

// The first usable variable wins, so PLATFORM_LANGUAGE overrides the locale settings. Values
// shorter than two characters, "C" and "POSIX" are passed over. LANG=de_DE.UTF-8 yields "de".
std::string languageCodeFromEnvironment() {
    for (const char* name : {"PLATFORM_LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && std::strlen(v) >= 2 && std::strcmp(v, "C") != 0 && std::strcmp(v, "POSIX") != 0)
            return std::string(v, 2);
    }
    return "en";
}
} // namespace

LanguageType Application::getCurrentLanguage() { return platform::app::systemLanguage(); }

// The static string keeps the returned pointer valid after the call, but the next call rewrites
// it, so callers should copy the text. An unlisted language such as "sv" comes back as "en", in
// agreement with getCurrentLanguage().
const char* Application::getCurrentLanguageCode() {
    static std::string code;
    std::string env = languageCodeFromEnvironment();
    LanguageType type = languageFromCode(env);
    code = type == LanguageType::ENGLISH ? "en" : env;
    return code.c_str();
}

// Headless runs return true before the address is checked. In a window run, true means only that
// the opener process was started, not that a page appeared.
bool Application::openURL(const std::string& url) {
    platform::app::urls().push_back(url);
    log("openURL: %s", url.c_str());
    if (platform::state::headless()) return true;
    // Only web addresses, handed to the desktop's opener as one argument: never a shell.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        log("openURL: refusing a non-web address");
        return false;
    }
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Waits for the child on a detached thread, so it leaves no zombie process and the game does
    // not block until the opener exits.
    std::thread([pid]() { int status = 0; waitpid(pid, &status, 0); }).detach();
    return true;
}

// Null text or title is treated as empty, both in the recorded line and in the box.
void MessageBox(const char* msg, const char* title) {
    std::string line = std::string(title ? title : "") + ": " + (msg ? msg : "");
    platform::app::boxes().push_back(line);
    log("MessageBox %s", line.c_str());
    // Window runs block on a real box, as the original did; unattended ones ask for the log only.
    if (platform::state::headless()) return;
    const char* mode = std::getenv("PLATFORM_MESSAGEBOX");
    if (mode && std::strcmp(mode, "log") == 0) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title ? title : "", msg ? msg : "", nullptr) != 0)
        log("MessageBox: cannot show a box (%s)", SDL_GetError());
}

} // namespace cocos2d

namespace platform::app {
// Reads the environment afresh on each call, so a changed variable takes effect at once.
cocos2d::LanguageType systemLanguage() {
    return cocos2d::languageFromCode(cocos2d::languageCodeFromEnvironment());
}
} // namespace platform::app
