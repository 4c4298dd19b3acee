#include "renderer/FileBytes.h"

#include <fstream>

#include "base/FileUtils.h"

namespace platform::files {

bool readAll(const std::string& fullPath, std::vector<unsigned char>* out) {
    out->clear();
    if (cocos2d::FileUtils::isFolder(fullPath)) return false;
    std::ifstream in(fullPath, std::ios::binary | std::ios::ate);
    if (!in) return false;
    std::streamoff size = in.tellg();
    if (size <= 0) return false;
    in.seekg(0);
    out->resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
    // A file that shrank meanwhile keeps what was there.
    out->resize(static_cast<size_t>(in.gcount()));
    return !out->empty();
}

} // namespace platform::files
