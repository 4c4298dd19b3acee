#pragma once
// The engine's application delegate: the start-up in its fixed order, and the pause and resume
// that follow the window's focus. The process entry prepares the values below before it runs.
#include <string>
#include <vector>

#include "base/Application.h"
#include "math/Geometry.h"
#include "windows.h"

namespace cocos2d {

// The command line's first word when it is a plain folder name: searched under every root.
extern std::string resourceSubfolder;
extern int desktopWidth;
extern int desktopHeight;
// On only in developer builds (DEVELOPER_BUILD): the start-up then makes the current developer id
// a developer's.
extern const bool developerBuild;

class AppDelegate : public Application {
public:
    AppDelegate();
    ~AppDelegate() override;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

// One step of the start-up. applicationDidFinishLaunching runs them in this order and stops at
// one that fails (it has logged why).
struct StartupStep {
    const char* name;
    bool (*run)();
};
const std::vector<StartupStep>& startupSteps();

// --- start-up steps ---
void setupSearchPaths();
// Makes the configured developer id one of the developer ids (developer builds only).
void addDeveloperId();
void installAudioSettingsHooks();
// False when no window could be opened for a run that asked for one.
bool createMainWindow();
void setupDesignResolution();
void setupAdsTypes();

// --- the rules behind them ---
// Pieces between blanks: empty pieces inside and before a leading blank stay, an empty last one
// goes, an empty text has none.
std::vector<std::string> splitCommandLine(const std::string& text);
// A name that stays inside the resource roots: not empty, no separator, no drive, not "." or "..".
bool isPlainFolderName(const std::string& name);
// For each root ("../Resources/steam", "../Resources", "") its "pc" folder, the folder and the
// root itself, each preceded by its own language subfolder: 18 entries.
// A plain folder name that is a folder under one of the resource roots.
bool namesResourceFolder(const std::string& folder);
std::vector<std::string> buildSearchPaths(const std::string& folder, const std::string& language);
// The window's size for a desktop (non-positive: unknown).
Size mainWindowSize(int desktopW, int desktopH, bool fullscreen);
// The design resolution for a frame: by height (768 high) or by width clamped to 1024..1136.
Size designResolutionFor(const Size& frame, bool byHeight);

// --- the process entry's preparation ---
// Installs the crash hook (and the minidump comment) unless a debugger is attached.
void installCrashHook();
// What the hook does, safe inside a signal handler: writes a fixed line with the code to the
// error output and hands the failure to the store client's dump writer; the failure then takes
// its normal course.
void onStructuredException(unsigned int code, EXCEPTION_POINTERS* pointers);
// Takes the resource folder from the command line (UTF-16, converted into a 16,384-byte buffer).
void readCommandLine(LPCWSTR commandLine, int showCommand);
void readDesktopSize();

} // namespace cocos2d
