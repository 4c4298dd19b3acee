/*
 * Opens the settings menu over a layer and leads on to the options and controls windows. openOver
 * builds the menu and pushes it onto the owner's scene; the menu's own callbacks push further
 * windows onto whichever SmartScene is running at that moment. They check both the window and the
 * scene, so a press does nothing when either is missing.
 */
#include "frontend/SettingTitleScreen.h"

#include "base/Director.h"
#include "framework/loader/XmlLoader.h"
#include "framework/widgets/SmartScene.h"
#include "frontend/SettingControls.h"
#include "frontend/SettingOptions.h"

namespace cocos2d {

namespace {
// Asked for at the press and not when the callback is built, because the menu is not yet in a
// scene while init loads it.
SmartScene* runningSmartScene() { return dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene()); }
} // namespace

const char* const SettingTitleScreen::kFile = "ini/map/settings.xml";

SettingTitleScreen::~SettingTitleScreen() = default;

IntrusivePtr<SettingTitleScreen> SettingTitleScreen::create() { return make<SettingTitleScreen>(); }

IntrusivePtr<SettingTitleScreen> SettingTitleScreen::openOver(LayerExt* owner, bool keepOwnZ) {
    if (!owner) return nullptr;
    // The two loading calls have to enclose create and stay paired even when it fails, so the
    // result is looked at only after endLoading.
    xmlLoader::beginLoading(owner);
    IntrusivePtr<SettingTitleScreen> screen = create();
    xmlLoader::endLoading(owner);
    SmartScene* scene = owner->getSmartScene();
    if (screen && scene) scene->pushLayer(screen, true, keepOwnZ);
    return screen;
}

bool SettingTitleScreen::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    NodeExt::load(_path);
    return true;
}

std::function<void(Ref*)> SettingTitleScreen::getCallbackByDescription(const std::string& description) {
    if (description == "callbackClose") return [this](Ref*) { removeFromParent(); };
    if (description == "callbackOptions") {
        return [](Ref*) {
            IntrusivePtr<SettingOptions> options = SettingOptions::create();
            if (SmartScene* scene = runningSmartScene(); options && scene) scene->pushLayer(options, false);
        };
    }
    if (description == "callbackControls") {
        return [](Ref*) {
            IntrusivePtr<SettingControls> controls = SettingControls::create();
            if (SmartScene* scene = runningSmartScene(); controls && scene) scene->pushLayer(controls, false);
        };
    }
    if (description == "callbackExit") return [](Ref*) { Director::getInstance()->end(); };
    return LayerExt::getCallbackByDescription(description);
}

void SettingTitleScreen::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
