// The text atlas of skeletons alone, read through the file utilities as the skeleton loader does.
#include <cstddef>
#include <cstdint>

#include "base/FileUtils.h"
#include "fuzz/support/FuzzEngine.h"
#include "spine/Atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzEngine engine;
    engine.addResource("spine/hero.atlas", std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<spAtlas> atlas =
        spAtlas::parse(cocos2d::FileUtils::getInstance()->getStringFromFile("spine/hero.atlas"), "spine/");
    for (const auto& region : atlas->regions) {
        const spAtlasRegion* found = atlas->findRegion(region->name);
        if (found && found->page) (void)found->page->texturePath.size();
    }
    return 0;
}
