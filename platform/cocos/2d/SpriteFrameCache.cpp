/*
 * Fills a table of frames by name from atlas property lists and answers look-ups by frame name or
 * alias. The file loaders need a resolved path, a dictionary that is not empty and a texture; they
 * then hand over to addFramesFromDictionary, which turns each of the four formats into SpriteFrame
 * objects. The frames, the aliases that point at frame names and the full paths of loaded files
 * work together: a remembered path blocks a reload, so removing frames also forgets paths.
 */
#include "2d/SpriteFrameCache.h"

#include "base/EngineSingleton.h"

#include <cmath>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {
namespace {



// A missing key reads as Value::Null, so callers can go straight on to a type test or a
// conversion. The result may refer into the map, which must outlive it.
const Value& field(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

// Keeps the final slash so that a file name can be appended: "ui/menu.plist" gives "ui/", and a
// bare "menu.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return platform::EngineSingleton<SpriteFrameCache>::instance(); }

void SpriteFrameCache::destroyInstance() {
    // The engine singletons are never destroyed; only the frames go.
    if (auto* cache = platform::EngineSingleton<SpriteFrameCache>::existing()) cache->removeSpriteFrames();
}

SpriteFrameCache::SpriteFrameCache() = default;
SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::init() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // Loaded atlases are recorded by full path, so the name is resolved first; one that cannot be
    // resolved is looked up as given.
    return _loadedFileNames.count(full.empty() ? plist : full) > 0;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: cannot find atlas '%s'", plist.c_str());
        return;
    }
    if (_loadedFileNames.count(full)) return;
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty()) {
        log("SpriteFrameCache: cannot read atlas '%s'", plist.c_str());
        return;
    }
    std::string texturePath;
    const Value& metadata = field(dict, "metadata");
    if (metadata.getType() == Value::Type::MAP) {
        const ValueMap& meta = metadata.asValueMap();
        std::string name = field(meta, "textureFileName").asString();
        if (name.empty()) name = field(meta, "realTextureFileName").asString();
        if (!name.empty()) texturePath = files->isAbsolutePath(name) ? name : directoryOf(full) + name;
    }
    if (texturePath.empty()) {
        texturePath = full;
        size_t dot = texturePath.find_last_of('.');
        // Only a dot inside the file name, past its first character, starts an extension:
        // "ui/menu.plist" becomes "ui/menu.png", while "ui.v2/menu" keeps its folder and becomes
        // "ui.v2/menu.png". Without a slash, npos + 1 wraps to 0, so the test also works for a
        // bare name.
        if (dot != std::string::npos && dot > texturePath.find_last_of('/') + 1) texturePath.erase(dot);
        texturePath += ".png";
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: cannot load texture '%s' for atlas '%s'", texturePath.c_str(), plist.c_str());
        return;
    }
    addFramesFromDictionary(dict, texture);
    // Recorded only once the dictionary and the texture have loaded, so an atlas that failed there
    // can be tried again.
    _loadedFileNames.insert(full);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFileName);
    if (!texture) {
        log("SpriteFrameCache: cannot load texture '%s' for atlas '%s'", textureFileName.c_str(), plist.c_str());
        return;
    }
    addSpriteFramesWithFile(plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    if (full.empty() || !texture) {
        log("SpriteFrameCache: cannot load atlas '%s'", plist.c_str());
        return;
    }
    if (_loadedFileNames.count(full)) return;
    ValueMap dict = files->getValueMapFromFile(full);
    if (dict.empty()) {
        log("SpriteFrameCache: cannot read atlas '%s'", plist.c_str());
        return;
    }
    // The given texture is used whatever image the atlas's metadata names.
    addFramesFromDictionary(dict, texture);
    _loadedFileNames.insert(full);
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    // No path is recorded here, so isSpriteFramesWithFileLoaded does not learn of these frames; a
    // null texture adds nothing.
    if (texture) addFramesFromDictionary(dictionary, texture);
}

std::set<std::string> SpriteFrameCache::addFramesFromDictionary(const ValueMap& dict, Texture2D* texture) {
    std::set<std::string> names;
    const Value& framesValue = field(dict, "frames");
    if (framesValue.getType() != Value::Type::MAP) return names;
    // An atlas without a metadata map counts as format 0.
    int format = 0;
    const Value& metadata = field(dict, "metadata");
    if (metadata.getType() == Value::Type::MAP) format = field(metadata.asValueMap(), "format").asInt();
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: unsupported atlas format %d", format);
        return names;
    }
    for (const auto& kv : framesValue.asValueMap()) {
        const std::string& name = kv.first;
        if (kv.second.getType() != Value::Type::MAP) continue;
        const ValueMap& f = kv.second.asValueMap();
        // Entered before the check for an existing frame, so the returned set also names frames
        // the cache already had.
        names.insert(name);
        if (format == 3) {
            const Value& aliases = field(f, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    std::string a = alias.asString();
                    if (!_spriteFramesAliases.count(a)) _spriteFramesAliases[a] = name;
                }
            }
        }
        if (_spriteFrames.at(name)) continue;   // an existing name keeps its first frame
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        if (format == 0) {
            rect = Rect(field(f, "x").asFloat(), field(f, "y").asFloat(), field(f, "width").asFloat(),
                        field(f, "height").asFloat());
            offset = Vec2(field(f, "offsetX").asFloat(), field(f, "offsetY").asFloat());
            original = Size(std::fabs(field(f, "originalWidth").asFloat()),
                            std::fabs(field(f, "originalHeight").asFloat()));
        } else if (format == 1 || format == 2) {
            rect = RectFromString(field(f, "frame").asString());
            offset = PointFromString(field(f, "offset").asString());
            original = SizeFromString(field(f, "sourceSize").asString());
            // Formats 1 and 2 differ only here: format 1 has no rotated frames.
            if (format == 2) rotated = field(f, "rotated").asBool();
        } else {
            Size spriteSize = SizeFromString(field(f, "spriteSize").asString());
            Rect textureRect = RectFromString(field(f, "textureRect").asString());
            // A spriteSize with a positive width replaces the size in textureRect:
            // "{{10,20},{30,40}}" with "{28,36}" gives origin 10,20 and size 28 by 36.
            rect = Rect(textureRect.origin, spriteSize.width > 0 ? spriteSize : textureRect.size);
            offset = PointFromString(field(f, "spriteOffset").asString());
            original = SizeFromString(field(f, "spriteSourceSize").asString());
            rotated = field(f, "textureRotated").asBool();
        }
        // A missing or malformed original size parses to zero; the picture is then treated as
        // having the size of its rectangle.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        auto* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        _spriteFrames.insert(name, frame);
    }
    return names;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    if (!frame) return;
    _spriteFrames.insert(frameName, frame);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    // A real frame name wins over an alias of the same spelling. The frame is returned without an
    // extra reference, so a caller that keeps it must retain it.
    SpriteFrame* frame = _spriteFrames.at(name);
    if (!frame) {
        auto alias = _spriteFramesAliases.find(name);
        if (alias != _spriteFramesAliases.end()) frame = _spriteFrames.at(alias->second);
    }
    if (!frame) log("SpriteFrameCache: frame '%s' not found", name.c_str());
    return frame;
}

void SpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // Names are gathered first because erasing from the map while looping over it would invalidate
    // the iterator. A count of 1 means that the cache is the only holder.
    std::vector<std::string> unused;
    for (auto& kv : _spriteFrames)
        if (kv.second->getReferenceCount() == 1) unused.push_back(kv.first);
    for (auto& name : unused) {
        _spriteFrames.erase(name);
        for (auto it = _spriteFramesAliases.begin(); it != _spriteFramesAliases.end();) {
            if (it->second == name) it = _spriteFramesAliases.erase(it);
            else ++it;
        }
    }
    // A file with frames gone must be loadable again.
    if (!unused.empty()) _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    auto alias = _spriteFramesAliases.find(name);
    if (alias != _spriteFramesAliases.end()) {
        _spriteFrames.erase(alias->second);
        _spriteFramesAliases.erase(alias);
    } else {
        _spriteFrames.erase(name);
    }
    // The cache does not record which atlas a frame came from, so every path is forgotten. Loading
    // an atlas again adds only the names that are missing.
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    if (full.empty()) return;
    // The frame names are read from the file again, since no list is kept per atlas. Without a
    // frames map nothing is erased, but the path is still forgotten.
    ValueMap dict = files->getValueMapFromFile(full);
    const Value& framesValue = field(dict, "frames");
    if (framesValue.getType() == Value::Type::MAP)
        for (const auto& kv : framesValue.asValueMap()) _spriteFrames.erase(kv.first);
    _loadedFileNames.erase(full);
}

} // namespace cocos2d

namespace platform::services::detail {
// The cache object itself survives; only its contents go.
void resetSpriteFrames() {
    if (auto* cache = platform::EngineSingleton<cocos2d::SpriteFrameCache>::existing()) cache->removeSpriteFrames();
}
} // namespace platform::services::detail
