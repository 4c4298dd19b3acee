// The game's Windows entry: the crash hook, the resource folder from the command line and the
// desktop size, then the engine's loop with our application delegate.
#include "app/AppDelegate.h"
#include "base/Macros.h"
#include "windows.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, LPWSTR lpCmdLine, int nCmdShow) {
    using namespace cocos2d;
    installCrashHook();
    readCommandLine(lpCmdLine, nCmdShow);
    readDesktopSize();
    int result = 0;
    {
        AppDelegate app;
        result = Application::getInstance()->run();
    }
    log("towerdefence: ended (%d)", result);
    return result;
}
