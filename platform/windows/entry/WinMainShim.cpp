// The process entry: rebuilds the command line as one wide string and calls the game's
// Windows-style entry, with the C locale so numbers read and print with a decimal point.
#include <clocale>
#include <locale>
#include <string>

#include "windows.h"

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    // UTF-8 to wide characters (wchar_t is 32-bit here)
    std::wstring wide;
    for (size_t i = 0; i < joined.size();) {
        unsigned char c = static_cast<unsigned char>(joined[i]);
        wchar_t cp = c;
        int extra = 0;
        if (c >= 0xF0) { cp = c & 0x07; extra = 3; }
        else if (c >= 0xE0) { cp = c & 0x0F; extra = 2; }
        else if (c >= 0xC0) { cp = c & 0x1F; extra = 1; }
        ++i;
        for (int k = 0; k < extra && i < joined.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(joined[i]) & 0x3F);
        wide.push_back(cp);
    }
    static HINSTANCE__* fakeInstance = reinterpret_cast<HINSTANCE__*>(0x400000);
    return wWinMain(fakeInstance, nullptr, wide.data(), SW_SHOWNORMAL);
}
