// The process entry's command line: any text must leave either no resource folder or a plain
// folder name, and the search paths built from it must stay under the resource roots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    // The bytes as UTF-16 units, as the system hands the line over.
    std::wstring line;
    for (size_t i = 0; i + 1 < size; i += 2) {
        wchar_t unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        line.push_back(unit);
    }
    resourceSubfolder.clear();
    readCommandLine(line.c_str(), 1);
    if (!resourceSubfolder.empty() && !isPlainFolderName(resourceSubfolder)) std::abort();
    for (const std::string& path : buildSearchPaths(resourceSubfolder, "en")) {
        if (path.find("/../") != std::string::npos && path.rfind("../Resources", 0) != 0) std::abort();
    }
    (void)splitCommandLine(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
