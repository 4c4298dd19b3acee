/*
 * Turns resource names into full paths by trying an ordered list of search paths, reads files and
 * XML property lists, and writes saves. Reads by name go through fullPathForFilename(), which
 * shares its caches of hits, misses and folder listings with isFileExist(). Changes to the search
 * paths, writes and removals made here end in forgetLookups(), which drops stale entries and
 * raises the generation that callers compare. The writing functions take their path as given,
 * without the search paths.
 */
#include "base/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_set>

#include "base/Macros.h"
#include "base/ReadLimits.h"

namespace cocos2d {
namespace {

// Lookups split and cache on '/', so both spellings of a separator share one cache entry.
std::string slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// stat() follows symbolic links, so a link to a file counts as a file; folders, devices and pipes
// do not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string lower(std::string s) {
    // tolower() needs a value in unsigned char range, and a plain char may be negative, hence the
    // inner cast.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Far deeper than any property list we read; a file nesting beyond it would exhaust the stack
// (values are read, copied and destroyed recursively). What lies deeper is dropped.
const int kMaxPlistDepth = limits::kPlistDepth;

Value plistValue(const pugi::xml_node& node, int depth);

// Pairs each key with the next element after it, passing over text and comments. A key with
// nothing after it ends the loop, and a repeated key keeps its last value.
ValueMap plistDict(const pugi::xml_node& dict, int depth) {
    ValueMap map;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) break;
        map[key.text().as_string()] = plistValue(value, depth + 1);
    }
    return map;
}

Value plistValue(const pugi::xml_node& node, int depth) {
    std::string name = node.name();
    // Only containers count against the limit, since only they recurse. The root is depth 0; a
    // container at kMaxPlistDepth becomes an empty Value, while plain values there are still read.
    if ((name == "dict" || name == "array") && depth >= kMaxPlistDepth) {
        log("FileUtils: property list nested deeper than %d, the rest skipped", kMaxPlistDepth);
        return Value();
    }
    if (name == "dict") return Value(plistDict(node, depth));
    if (name == "array") {
        ValueVector v;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) v.push_back(plistValue(child, depth + 1));
        return Value(std::move(v));
    }
    // Dates and data blocks stay as their text; nothing is decoded here.
    if (name == "string" || name == "date" || name == "data") return Value(std::string(node.text().as_string()));
    if (name == "integer") return Value(node.text().as_int());
    if (name == "real") return Value(node.text().as_double());
    if (name == "true") return Value(true);
    if (name == "false") return Value(false);
    return Value();
}

} // namespace

FileUtils* FileUtils::getInstance() { return platform::EngineSingleton<FileUtils>::instance(); }

namespace {
// Lives outside the object so that it keeps rising when a new instance is constructed, which marks
// lookups saved from an earlier one as old.
size_t g_lookupGeneration = 0;
} // namespace

size_t FileUtils::lookupGeneration() { return g_lookupGeneration; }

FileUtils::FileUtils() { reset(); }

void FileUtils::reset() {
    ++g_lookupGeneration;
    char cwd[4096];
    _defaultRoot = getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" : std::string("./");
    _searchPaths = {_defaultRoot};
    _fullPathCache.clear();
    _missing.clear();
    _missingLogged.clear();
    _listingCache.clear();
    _caseWarnings.clear();
    _caseWarned.clear();
    _writablePath.clear();
    _strictCase = false;
}

// The result ends in '/' so that a name can be appended directly. With the root "/game/", "res"
// gives "/game/res/", "/data" gives "/data/", and an empty path gives the root.
std::string FileUtils::normalizeSearchPath(const std::string& path) const {
    std::string p = slashes(path);
    if (p.empty()) return _defaultRoot;
    if (!isAbsolutePath(p)) p = _defaultRoot + p;
    if (p.back() != '/') p += '/';
    return p;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
    _searchPaths.clear();
    bool hasDefault = false;
    for (const auto& p : searchPaths) {
        std::string full = normalizeSearchPath(p);
        if (full == _defaultRoot) hasDefault = true;
        _searchPaths.push_back(full);
    }
    // The default root stays reachable as the last resort: with the root "/game/", {"res"} becomes
    // {"/game/res/", "/game/"}. A caller that lists the root itself chooses its rank.
    if (!hasDefault) _searchPaths.push_back(_defaultRoot);
    purgeCachedEntries();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::string full = normalizeSearchPath(path);
    if (front) _searchPaths.insert(_searchPaths.begin(), full);
    else _searchPaths.push_back(full);
    purgeCachedEntries();
}

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::string p = slashes(path);
    if (!p.empty() && p.back() != '/') p += '/';
    std::string old = _defaultRoot;
    _defaultRoot = p;
    // The new root takes over the old one's place, which keeps the search order. Entries built
    // earlier from a relative path are full strings by now and keep the old root.
    for (auto& sp : _searchPaths)
        if (sp == old) sp = p;
    if (std::find(_searchPaths.begin(), _searchPaths.end(), p) == _searchPaths.end()) _searchPaths.push_back(p);
    purgeCachedEntries();
}

void FileUtils::purgeCachedEntries() { forgetLookups(true); }

// Misses and folder listings go either way, since a newly made file can turn them stale; hitsToo
// also drops the paths already found.
void FileUtils::forgetLookups(bool hitsToo) const {
    ++g_lookupGeneration;
    if (hitsToo) _fullPathCache.clear();
    _missing.clear();
    _listingCache.clear();
}

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

// Walks down one component at a time, trying the exact spelling before a folder listing. If the
// disk holds "ui/icon.png", then "UI/Icon.png" under "/game/" goes through "/game/ui/" to
// "/game/ui/icon.png". An empty result means no match.
std::string FileUtils::resolveCaseInsensitive(const std::string& root, const std::string& relative) const {
    std::string current = root;
    std::stringstream parts(relative);
    std::string part;
    std::vector<std::string> components;
    while (std::getline(parts, part, '/'))
        if (!part.empty() && part != ".") components.push_back(part);
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& comp = components[i];
        std::string exact = current + comp;
        if ((i + 1 < components.size() && isDirectory(exact)) || (i + 1 == components.size() && isRegularFile(exact))) {
            current = exact + (i + 1 < components.size() ? "/" : "");
            continue;
        }
        auto it = _listingCache.find(current);
        if (it == _listingCache.end()) {
            std::vector<std::string> names;
            if (DIR* dir = opendir(current.c_str())) {
                while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
                closedir(dir);
            }
            // A folder that cannot be opened is cached as an empty listing, so it is not tried
            // again until the lookups are forgotten.
            it = _listingCache.emplace(current, std::move(names)).first;
        }
        std::string want = lower(comp);
        std::string found;
        for (const auto& name : it->second)
            if (lower(name) == want) { found = name; break; }
        if (found.empty()) return "";
        current += found;
        if (i + 1 < components.size()) current += "/";
    }
    // Listings hold names of every kind, so the last match may be a folder; this check rejects it.
    return isRegularFile(current) ? current : "";
}

// Each search path in turn, the exact spelling first and then any spelling there, as the
// case-blind file system the data was made on finds it: a language folder's file spelt
// differently still wins over the root's.
std::string FileUtils::resolve(const std::string& filename) const {
    for (const auto& path : _searchPaths) {
        std::string candidate = path + filename;
        if (isRegularFile(candidate)) return candidate;
        candidate = resolveCaseInsensitive(path, filename);
        if (candidate.empty()) continue;
        // The insert succeeds only the first time, so each name is warned about once, even across
        // cache purges; reset() starts afresh.
        if (_caseWarned.insert(filename).second) {
            std::string warning = "FileUtils: wrong case in file name '" + filename + "', found '" + candidate + "'";
            _caseWarnings.push_back(warning);
            log("%s", warning.c_str());
        }
        // In strict mode the wrong-case match is reported but not used, and the loop goes on, so a
        // later search path with the exact spelling can still win.
        if (!_strictCase) return candidate;
    }
    return "";
}

bool FileUtils::isFolder(const std::string& path) { return isDirectory(path); }

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    std::string filename = slashes(name);
    // An absolute path comes back without a check that it exists, so callers must cope with a
    // failed open. isFileExist() does check.
    if (isAbsolutePath(filename)) return filename;
    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;
    std::string full = _missing.count(filename) ? std::string() : resolve(filename);
    if (full.empty()) {
        _missing.insert(filename);
        // isFileExist() records misses without logging, so being in _missing does not mean the
        // name was logged. This separate map gives one line per name and survives purges.
        if (!_missingLogged[filename]) {
            _missingLogged[filename] = true;
            log("FileUtils: file not found: %s", filename.c_str());
        }
        return "";
    }
    _fullPathCache[filename] = full;
    return full;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    std::string f = slashes(filename);
    if (isAbsolutePath(f)) return isRegularFile(f);
    auto cached = _fullPathCache.find(f);
    if (cached != _fullPathCache.end()) return true;
    if (_missing.count(f)) return false;
    std::string full = resolve(f);
    if (full.empty()) {
        _missing.insert(f);
        return false;
    }
    _fullPathCache[f] = full;
    return true;
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
    std::string d = slashes(dirPath);
    if (isAbsolutePath(d)) return isDirectory(d);
    for (const auto& path : _searchPaths)
        if (isDirectory(path + d)) return true;
    return false;
}

long FileUtils::getFileSize(const std::string& filepath) const {
    std::string full = fullPathForFilename(filepath);
    struct stat st {};
    // -1 marks a file that was not found, which keeps it apart from an empty one with size 0.
    if (full.empty() || ::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

namespace {

// One read when the file tells its size; a read through stream iterators or a string stream copies
// the bytes a byte at a time or twice over.
template <class Buffer>
void readWhole(const std::string& fullPath, Buffer& out) {
    out.clear();
    if (FileUtils::isFolder(fullPath)) return;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return;
    in.seekg(0, std::ios::end);
    // tellg() gives -1 on a stream that cannot seek; that and a size of 0 both lead to the
    // read-to-end branch.
    std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size > 0) {
        in.seekg(0);
        out.resize(static_cast<size_t>(size));
        in.read(reinterpret_cast<char*>(&out[0]), static_cast<std::streamsize>(size));
        // A file that shrank meanwhile keeps what was there.
        out.resize(static_cast<size_t>(in.gcount()));
    } else {
        // No size to go by (a pipe, a file the system makes as it is read): read to its end.
        in.clear();
        // The last chunk is usually short: read() then reports failure while gcount() is above
        // zero, so its bytes are still kept. The next pass gets nothing and ends the loop.
        char chunk[16384];
        while (in.read(chunk, sizeof(chunk)) || in.gcount() > 0) out.insert(out.end(), chunk, chunk + in.gcount());
    }
}

} // namespace

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::string text;
    std::string full = fullPathForFilename(filename);
    if (!full.empty()) readWhole(full, text);
    return text;
}

bool FileUtils::readAll(const std::string& fullPath, std::vector<unsigned char>* out) {
    readWhole(fullPath, *out);
    return !out->empty();
}

Data FileUtils::getDataFromFile(const std::string& filename) const {
    Data data;
    std::string text = getStringFromFile(filename);
    if (!text.empty()) data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return data;
}

ValueMap FileUtils::getValueMapFromData(const char* data, int size) const {
    pugi::xml_document doc;
    if (!data || size <= 0 || !doc.load_buffer(data, static_cast<size_t>(size))) return ValueMap();
    pugi::xml_node root = doc.child("plist");
    // The dictionary may sit inside a plist element or be the document's root itself.
    pugi::xml_node dict = root ? root.child("dict") : doc.child("dict");
    return dict ? plistDict(dict, 0) : ValueMap();
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string text = getStringFromFile(filename);
    if (text.empty()) return ValueMap();
    ValueMap map = getValueMapFromData(text.data(), static_cast<int>(text.size()));
    if (map.empty()) log("FileUtils: not a plist dictionary: %s", filename.c_str());
    return map;
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    std::string text = getStringFromFile(filename);
    pugi::xml_document doc;
    if (text.empty() || !doc.load_buffer(text.data(), text.size())) return ValueVector();
    pugi::xml_node root = doc.child("plist");
    pugi::xml_node array = root ? root.child("array") : doc.child("array");
    if (!array) return ValueVector();
    return plistValue(array, 0).asValueVector();
}

// A path from setWritablePath() wins, then the environment variables in the order below, then
// /tmp. The fallback is worked out afresh on each call and not stored.
std::string FileUtils::getWritablePath() const {
    std::string path = _writablePath;
    if (path.empty()) {
        if (const char* env = std::getenv("PLATFORM_WRITABLE_PATH")) {
            path = env;
        } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
            path = std::string(xdg) + "/towerdefence";
        } else if (const char* home = std::getenv("HOME")) {
            path = std::string(home) + "/.local/share/towerdefence";
        } else {
            path = "/tmp/towerdefence";
        }
    }
    if (!path.empty() && path.back() != '/') path += '/';
    createDirectory(path);
    return path;
}

void FileUtils::setWritablePath(const std::string& path) { _writablePath = path; }

// Creates each missing level in turn: "/a/b" checks "/a/" and then "/a/b/". Levels made before a
// failure stay.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string current;
    std::stringstream parts(path);
    std::string part;
    if (path[0] == '/') current = "/";
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        current += part + "/";
        if (!isDirectory(current)) {
            // mkdir() also fails when another process made the folder in the meantime; the second
            // check accepts that.
            if (::mkdir(current.c_str(), 0755) != 0 && !isDirectory(current)) return false;
            forgetLookups(false);
        }
    }
    return true;
}

namespace {

// write() may take fewer bytes than asked: if 4 of 10 go out, the next pass starts at the fifth
// with 6 left. An interrupted call is retried, and a zero result counts as failure so that the
// loop cannot spin.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A save must survive a crash or a full disk mid-write: the bytes go to a temporary file in the
// same folder, reach the disk, and only then replace the target in one rename. A target that is
// no regular file (a device, a pipe) is written in place: replacing it would be wrong.
bool writeFileReplacing(const char* data, size_t size, const std::string& fullPath) {
    std::string target = fullPath;
    struct stat st {};
    // Resolves a symbolic link first, because rename() would replace the link and leave its target
    // unchanged. A link that leads nowhere fails the write.
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(target.c_str(), resolved)) return false;
        target = resolved;
    }
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return false;
        bool ok = writeAll(fd, data, size);
        return (::close(fd) == 0) && ok;
    }
    // mkstemp() replaces the six X's in place, so afterwards temp holds the real name that chmod,
    // rename and unlink need.
    std::string temp = target + ".tmpXXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is released even when writing
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        // mkstemp makes the file private; a save keeps the usual permissions.
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temp.c_str(), 0666 & ~mask);
        // With a umask of 022 the file now has mode 0644. The rename is atomic, so a reader
        // opening the target finds either the old content or the new.
        ok = ::rename(temp.c_str(), target.c_str()) == 0;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

} // namespace

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    bool ok = writeFileReplacing(data.data(), data.size(), fullPath);
    // The new file may be one that was looked up and missed before, so the misses must go.
    if (ok) forgetLookups(false);
    return ok;
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const {
    bool ok = writeFileReplacing(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                                 fullPath);
    if (ok) forgetLookups(false);
    return ok;
}

bool FileUtils::removeFile(const std::string& path) const {
    bool ok = ::unlink(path.c_str()) == 0;
    // A cached hit may name the file just removed, so unlike after a write the hits go too.
    if (ok) forgetLookups(true);
    return ok;
}

} // namespace cocos2d
