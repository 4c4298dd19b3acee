#pragma once
#include <set>
#include <string>
#include <unordered_map>

#include "2d/SpriteFrame.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace cocos2d {

class Texture2D;

// Sprite frames by name, filled from atlas property lists (formats 0 to 3). Subclasses read
// _spriteFrames directly; a destroyed cache releases only its own references.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    SpriteFrameCache();
    ~SpriteFrameCache() override;
    virtual bool init();

    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    void addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& frameName);
    SpriteFrame* getSpriteFrameByName(const std::string& name);

    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);

protected:
    // Adds the frames of one parsed atlas; returns the names it held.
    std::set<std::string> addFramesFromDictionary(const ValueMap& dictionary, Texture2D* texture);

    Map<std::string, SpriteFrame*> _spriteFrames;
    std::unordered_map<std::string, std::string> _spriteFramesAliases;
    std::set<std::string> _loadedFileNames;
};

} // namespace cocos2d
