/*
 * Copies the frames of sprite atlases into one sorted map under prefixed keys and makes sprites
 * from them. Loading parses an atlas in a temporary cache and records its path with a texture,
 * which marks the atlas as loaded. Unloading removes the keys of one prefix and then finds the
 * path record through that texture, so both maps must change together for a later load to read the
 * file again.
 */
#include "framework/services/ImageManager.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "framework/loader/XmlMacros.h"
#include "renderer/TextureCache.h"

namespace cocos2d {
namespace {

// Parses one atlas into frames of its own, leaving the engine's shared frame cache untouched.
class __SpriteFrameCache2 : public SpriteFrameCache {
public:
    // The pointers are borrowed from this cache, so the caller must take its own references before
    // the cache goes.
    std::vector<std::pair<std::string, SpriteFrame*>> framesByName() const {
        std::vector<std::pair<std::string, SpriteFrame*>> frames(_spriteFrames.begin(), _spriteFrames.end());
        std::sort(frames.begin(), frames.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return frames;
    }
};

const char* const kSeparator = "::";

} // namespace

void ImageManager::loadPlist(const std::string& pathText, const std::string& aliasText) {
    const std::string path = xmlLoader::substituteMacroses(pathText);
    const std::string alias = xmlLoader::substituteMacroses(aliasText);
    if (_atlases.count(path)) return;
    // A missing atlas is not an error here: the caller may try again later, quietly.
    if (!FileUtils::getInstance()->isFileExist(path)) return;

    IntrusivePtr<__SpriteFrameCache2> cache = makeIntrusive<__SpriteFrameCache2>();
    cache->init();
    cache->addSpriteFramesWithFile(path);

    const std::string prefix = (alias.empty() ? path : alias) + kSeparator;
    auto frames = cache->framesByName();
    for (const auto& [name, frame] : frames) {
        // The first frame stored under a key keeps it.
        _frames.emplace(prefix + name, IntrusivePtr<SpriteFrame>(frame));
    }
    // An atlas that gave no frames is not recorded, so a later call reads it again.
    if (!frames.empty()) _atlases[path] = frames.front().second->getTexture();
}

SpriteFrame* ImageManager::getSpriteFrame(const std::string& key) const {
    auto it = _frames.find(key);
    return it == _frames.end() ? nullptr : it->second.get();
}

Sprite* ImageManager::createSprite(const std::string& name) const {
    if (SpriteFrame* frame = getSpriteFrame(name)) return Sprite::createWithSpriteFrame(frame);
    return Sprite::create(name);
}

void ImageManager::unload(const std::string& alias) {
    const std::string prefix = alias + kSeparator;
    Texture2D* lastTexture = nullptr;
    bool removed = false;
    // Keys with the same prefix are neighbours in the sorted map: for "ui" the walk starts at the
    // first key not before "ui::", takes "ui::a" and "ui::b", and stops at "ui_big::a".
    auto it = _frames.lower_bound(prefix);
    while (it != _frames.end() && it->first.compare(0, prefix.size(), prefix) == 0) {
        lastTexture = it->second->getTexture();
        removed = true;
        it = _frames.erase(it);
    }
    if (!removed) return;
    for (auto atlas = _atlases.begin(); atlas != _atlases.end(); ++atlas) {
        if (atlas->second == lastTexture) {
            _atlases.erase(atlas);
            break;
        }
    }
}

void ImageManager::unloadAll() {
    for (const std::string& name : unloadable) {
        unload(name);
        _atlases.erase(name);
    }
    unloadable.clear();
    // Comes after the unloading because a frame keeps its texture referenced, and only
    // unreferenced textures are dropped.
    Director::getInstance()->getTextureCache()->removeUnusedTextures();
}

} // namespace cocos2d
