#pragma once
// Frames of sprite atlases under keys "alias::frame", kept apart from the engine's shared frame
// cache so that a level can load its atlases under short aliases and drop them again as a group.
// Every image name in a description is looked up here first, then read as an image file.
#include <map>
#include <set>
#include <string>

#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

class ImageManager : public Singlton<ImageManager> {
public:
    // Its frames point into the engine's texture cache, which each test run empties.
    static constexpr bool kRebuiltBetweenTests = true;

    ImageManager() = default;
    ImageManager(const ImageManager&) = delete;
    ImageManager& operator=(const ImageManager&) = delete;

    // Adds the atlas's frames under "alias::name" (the path stands in for an empty alias). An
    // atlas path already loaded is not read again, whatever the alias.
    void loadPlist(const std::string& path, const std::string& alias);
    // Null when no frame is stored under the key.
    SpriteFrame* getSpriteFrame(const std::string& key) const;
    // From the frame of that key, else from the image file of that name; null when neither.
    Sprite* createSprite(const std::string& name) const;
    // Drops every frame whose key begins with "alias::".
    void unload(const std::string& alias);
    // Unloads every name in `unloadable`, empties it and lets the engine drop unused textures.
    void unloadAll();

    bool isAtlasLoaded(const std::string& path) const { return _atlases.count(path) != 0; }
    size_t frameCount() const { return _frames.size(); }

    // Aliases that go with the next unloadAll; the level loading adds its atlases here.
    std::set<std::string> unloadable;

private:
    std::map<std::string, IntrusivePtr<SpriteFrame>> _frames;
    // Not a holder: the engine's texture cache owns the textures.
    std::map<std::string, Texture2D*> _atlases;
};

} // namespace cocos2d
