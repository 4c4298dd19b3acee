/*
 * Gives every input an engine that reads real files from two folders, one for resources and one
 * for saves, below a single temporary folder kept for the whole process. The constructor empties
 * both folders before it builds the harness on them, so files must be added after construction and
 * before the code under test reads them. Two engines alive at once would share the same folders,
 * and the newer would wipe the older one's files. The free functions cut one input into the pieces
 * a target needs.
 */
#include "fuzz/support/FuzzEngine.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// One folder per process, made at the first input and removed at exit.
const std::string& processFolder() {
    static const std::string folder = [] {
        // Files are written and removed for every input: in memory when the machine offers it.
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                          : fs::temp_directory_path();
        std::string tmpl = (base / "fuzz-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated
        // buffer.
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) std::abort();
        std::string made(buf.data());
        // atexit takes a plain function pointer, so the handler cannot capture the path and reads
        // this static instead. It is constructed before the handler is registered, and therefore
        // destroyed only after the handler has run.
        static const std::string toRemove = made;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(toRemove, ec);
        });
        return made;
    }();
    return folder;
}

// Emptied before every input so that no file of an earlier input is seen.
void freshFolder(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    fs::create_directories(path, ec);
}

void writeFile(const std::string& root, const std::string& name, const std::string& bytes) {
    fs::path path = fs::path(root) / name;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

FuzzEngine::FuzzEngine(platform::test::HarnessOptions options) {
    _resourceRoot = processFolder() + "/res/";
    _writablePath = processFolder() + "/save/";
    freshFolder(_resourceRoot);
    freshFolder(_writablePath);
    // Set after the caller's options arrive, so roots given by the caller are replaced.
    options.resourceRoots = {_resourceRoot};
    options.writablePath = _writablePath;
    _harness = std::make_unique<platform::test::Harness>(options);
}

FuzzEngine::~FuzzEngine() { _harness.reset(); }

void FuzzEngine::addResource(const std::string& name, const std::string& bytes) { writeFile(_resourceRoot, name, bytes); }

void FuzzEngine::addWritable(const std::string& name, const std::string& bytes) { writeFile(_writablePath, name, bytes); }

std::vector<std::string> splitInput(const uint8_t* data, size_t size, size_t count) {
    static const std::string separator = "\n----\n";
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    size_t begin = 0;
    // Stops one short of `count`, leaving the rest to the last part: with 2, "a\n----\nb\n----\nc"
    // gives "a" and "b\n----\nc".
    while (parts.size() + 1 < count) {
        size_t at = text.find(separator, begin);
        if (at == std::string::npos) break;
        parts.push_back(text.substr(begin, at - begin));
        begin = at + separator.size();
    }
    parts.push_back(text.substr(begin));
    // Pads with empty strings, so callers can index every part below `count` without checking.
    parts.resize(count);
    return parts;
}

unsigned int tailByte(const uint8_t* data, size_t size) { return size ? data[size - 1] : 0; }

} // namespace fuzz
