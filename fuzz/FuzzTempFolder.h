#pragma once
// One scratch folder per fuzz process for the targets whose readers go through the writable
// path; made on first use under the system's temporary folder.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzing {

inline const std::string& tempFolder(const char* stem) {
    static const std::string path = [stem] {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) return std::string("./");
        return tmpl + "/";
    }();
    return path;
}

} // namespace fuzzing
