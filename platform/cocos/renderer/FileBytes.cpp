#include "renderer/FileBytes.h"

#include <fstream>

#include "base/FileUtils.h"

namespace platform::files {

bool readAll(const std::string& fullPath, std::vector<unsigned char>* out) {
    out->clear();
    if (cocos2d::FileUtils::isFolder(fullPath)) return false;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size > 0) {
        in.seekg(0);
        out->resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size));
        // A file that shrank meanwhile keeps what was there.
        out->resize(static_cast<size_t>(in.gcount()));
    } else {
        // No size to go by (a pipe, a file the system makes as it is read): read to its end.
        in.clear();
        char chunk[16384];
        while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0)
            out->insert(out->end(), chunk, chunk + in.gcount());
    }
    return !out->empty();
}

} // namespace platform::files
