#pragma once
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/Data.h"
#include "base/Value.h"
#include "base/EngineSingleton.h"

namespace cocos2d {

// Resource lookup over an ordered list of search paths, plus the writable folder.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& searchPaths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    void addSearchPath(const std::string& path, bool front = false);
    void setDefaultResourceRootPath(const std::string& path);
    const std::string& getDefaultResourceRootPath() const { return _defaultRoot; }

    std::string fullPathForFilename(const std::string& filename) const;
    // Readers check this before opening a full path: a name from data may lead to a folder, and a
    // stream reading a folder throws.
    static bool isFolder(const std::string& fullPath);
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& dirPath) const;
    bool isAbsolutePath(const std::string& path) const;
    long getFileSize(const std::string& filepath) const;
    std::string getStringFromFile(const std::string& filename) const;
    // A whole file's bytes in one read (images and fonts are read whole before they are decoded).
    // False for a folder, a file that cannot be opened, or an empty one (`out` is then empty). A
    // file that cannot tell its size (a pipe) is read to its end.
    static bool readAll(const std::string& fullPath, std::vector<unsigned char>* out);
    Data getDataFromFile(const std::string& filename) const;
    ValueMap getValueMapFromFile(const std::string& filename) const;
    ValueMap getValueMapFromData(const char* data, int size) const;
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    void purgeCachedEntries();

    // Wrong-case file names resolve with a warning naming them once; strict, they do not
    // resolve at all (data tests that want exact names).
    void setStrictCase(bool strict) {
        _strictCase = strict;
        purgeCachedEntries();
    }
    const std::vector<std::string>& caseWarnings() const { return _caseWarnings; }

    void reset();   // back to the start-up state (tests)

    // Changes whenever what a name resolves to may have changed (search paths, files written or
    // removed, a new instance): callers that keep their own lookups compare it.
    static size_t lookupGeneration();

private:
    friend class platform::EngineSingleton<FileUtils>;
    FileUtils();
    std::string normalizeSearchPath(const std::string& path) const;
    std::string resolve(const std::string& filename) const;
    std::string resolveCaseInsensitive(const std::string& root, const std::string& relative) const;

    std::string _defaultRoot;
    std::vector<std::string> _searchPaths;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    // Names found nowhere: asked again, they cost no stat per search path and no folder walk.
    // Forgotten when the search paths change or a file or folder is written or removed.
    mutable std::unordered_set<std::string> _missing;
    void forgetLookups(bool hitsToo) const;
    mutable std::unordered_map<std::string, bool> _missingLogged;
    mutable std::unordered_map<std::string, std::vector<std::string>> _listingCache;
    mutable std::vector<std::string> _caseWarnings;
    mutable std::unordered_set<std::string> _caseWarned;
    std::string _writablePath;
    bool _strictCase = false;
};

} // namespace cocos2d
