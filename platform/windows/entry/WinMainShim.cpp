// The process entry: rebuilds the command line as one wide string and calls the game's
// Windows-style entry, with the C locale so numbers read and print with a decimal point.
#include <clocale>
#include <locale>
#include <string>

#include "backend/sdl/StartupTrace.h"
#include "windows.h"

int main(int argc, char** argv) {
    platform::startup::mark("entry");
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    std::wstring wide = platform::windows::commandLine(argc, argv);
    static HINSTANCE__* fakeInstance = reinterpret_cast<HINSTANCE__*>(0x400000);
    return wWinMain(fakeInstance, nullptr, wide.data(), SW_SHOWNORMAL);
}
