// Sprite-frame atlases (every plist format) with their texture, then a sprite of every frame.
// Input: the atlas "atlas.plist" and its picture "atlas.png", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "fuzz/support/FuzzEngine.h"

namespace {

// The cache keeps its frames in a protected member, as the game's own cache reads it.
class FrameNames : public cocos2d::SpriteFrameCache {
public:
    static std::vector<std::string> of(cocos2d::SpriteFrameCache* cache) {
        std::vector<std::string> names;
        auto frames = &FrameNames::_spriteFrames;   // a member of the base, reachable from here
        for (const auto& pair : cache->*frames) names.push_back(pair.first);
        return names;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("atlas.plist", parts[0]);
    engine.addResource("atlas.png", parts[1]);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("atlas.plist");
    for (const std::string& name : FrameNames::of(cache)) {
        if (Sprite* sprite = Sprite::createWithSpriteFrameName(name)) {
            (void)sprite->getContentSize();
            (void)sprite->getBoundingBox();
        }
    }
    cache->removeSpriteFramesFromFile("atlas.plist");
    return 0;
}
