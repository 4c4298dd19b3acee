#include "base/Services.h"

#include <vector>

#include "2d/AnimationCache.h"
#include "2d/FontMetrics.h"
#include "audio/include/AudioEngine.h"
#include "base/Application.h"
#include "base/Input.h"
#include "cocostudio/CSLoader.h"
#include "network/HttpClient.h"
#include "renderer/GLShim.h"
#include "steam/steam_api.h"
#include "windows.h"

// Each module's own reset, defined next to the state it clears.
namespace platform::services::detail {
void resetTextures();
void resetTextureDefaults();
void resetPrograms();
void resetProgramStates();
void resetSpriteFrames();
void resetSkeletonData();
} // namespace platform::services::detail

namespace platform::services {
namespace {
std::vector<Rebuild>& registered() {
    static std::vector<Rebuild> list;
    return list;
}
} // namespace

void add(Rebuild rebuild) { registered().push_back(rebuild); }

void rebuildAll() {
    detail::resetTextures();
    detail::resetPrograms();
    detail::resetTextureDefaults();
    detail::resetProgramStates();
    cocos2d::gl::resetState();
    platform::audio::reset();
    platform::http::reset();
    cocos2d::AnimationCache::destroyInstance();
    detail::resetSpriteFrames();
    platform::input::reset();
    platform::app::clearOpenedUrls();
    platform::app::clearMessageBoxes();
    platform::windows::reset();
    detail::resetSkeletonData();
    cocos2d::FontMetrics::clearCache();
    cocos2d::CSLoader::clearSceneCache();
    steam_standin::reset();
    // By index: rebuilding a service may make another that registers now; it is rebuilt too.
    auto& list = registered();
    for (size_t i = 0; i < list.size(); ++i) list[i]();
}

} // namespace platform::services
