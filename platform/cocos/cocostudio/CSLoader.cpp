/*
 * Turns scene files or in-memory data into node trees and timelines by handing their text to a
 * SceneBuilder. File requests go through a small shared cache keyed by full path, so the node tree
 * and the timeline of one file can come from one builder. In-memory data bypasses the cache and
 * gets a builder that lives for a single call.
 */
#include "cocostudio/CSLoader.h"

#include <sys/stat.h>

#include <memory>
#include <vector>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/SceneBuilder.h"
#include "ui/UIHelper.h"

namespace cocos2d {

namespace {

const char* const kDataName = "<data>";

// The few scene files read last, parsed: a screen asks for the node tree and then for the
// timeline of the same file. A file changed on disk since is read again.
struct CachedScene {
    std::string fullPath;
    off_t size = 0;
    struct timespec modified {};
    std::shared_ptr<cocostudio::SceneBuilder> builder;
};
constexpr size_t kCachedScenes = 8;
// Ordered from least to most recently used: hits and new entries go to the back, evictions take
// the front.
std::vector<CachedScene>& sceneCache() {
    static std::vector<CachedScene> cache;
    return cache;
}

std::shared_ptr<cocostudio::SceneBuilder> sceneBuilder(const std::string& filename) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = filename.empty() ? std::string() : files->fullPathForFilename(filename);
    struct stat st {};
    if (full.empty() || ::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        log("CSLoader: %s: no such file", filename.c_str());
        return nullptr;
    }
    auto& cache = sceneCache();
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->fullPath != full) continue;
        if (it->size == st.st_size && it->modified.tv_sec == st.st_mtim.tv_sec &&
            it->modified.tv_nsec == st.st_mtim.tv_nsec) {
            // Moved out before the erase, which invalidates the iterator; the entry then returns
            // at the back.
            CachedScene hit = std::move(*it);
            cache.erase(it);
            cache.push_back(std::move(hit));
            return cache.back().builder;
        }
        // The stale entry goes first, so a path has at most one entry once the fresh one is added.
        cache.erase(it);
        break;
    }
    // The stamp was taken before this read: if the file changes in between, the older stamp is
    // stored and the next request reads again.
    auto builder = std::make_shared<cocostudio::SceneBuilder>(filename, files->getStringFromFile(full));
    // With 8 entries held, the front one is dropped before the ninth is added. Callers still
    // building from it hold their own shared pointer.
    if (cache.size() >= kCachedScenes) cache.erase(cache.begin());
    cache.push_back(CachedScene{full, st.st_size, st.st_mtim, builder});
    return builder;
}

std::string textOf(const Data& data) {
    if (data.isNull()) return std::string();
    return std::string(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

} // namespace

CSLoader* CSLoader::getInstance() {
    return platform::EngineSingleton<CSLoader>::instance();
}

void CSLoader::clearSceneCache() { sceneCache().clear(); }

Node* CSLoader::createNode(const std::string& filename) {
    auto builder = sceneBuilder(filename);
    return builder ? builder->buildNodeTree() : nullptr;
}

Node* CSLoader::createNode(const Data& data) {
    cocostudio::SceneBuilder builder(kDataName, textOf(data));
    return builder.buildNodeTree();
}

Node* CSLoader::createNodeWithVisibleSize(const std::string& filename) {
    Node* node = createNode(filename);
    if (!node) return nullptr;
    // The size must be set before doLayout, because percentages in the layouts are fractions of
    // the parent's content size.
    node->setContentSize(Director::getInstance()->getVisibleSize());
    ui::Helper::doLayout(node);
    return node;
}

cocostudio::timeline::ActionTimeline* CSLoader::createTimeline(const std::string& filename) {
    auto builder = sceneBuilder(filename);
    return builder ? builder->buildTimeline() : nullptr;
}

cocostudio::timeline::ActionTimeline* CSLoader::createTimeline(const Data& data, const std::string& filename) {
    cocostudio::SceneBuilder builder(filename.empty() ? kDataName : filename, textOf(data));
    return builder.buildTimeline();
}

void CSLoader::registReaderObject(const std::string& className, ObjectFactory::Instance ins) {
    ObjectFactory::getInstance()->registerType(ObjectFactory::TInfo(className, ins));
}

} // namespace cocos2d
