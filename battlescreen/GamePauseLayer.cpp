/*
 * Puts the pause menu over a battle: it sets macros for the level, loads the menu from its XML
 * description and answers menu items by the action names given there. An action either runs an
 * event of this layer, such as opening its options panel, or pushes a dialog or settings layer
 * onto the running scene. Opening the options remembers the volumes and the fullscreen choice;
 * cancelling puts them back, while saving leaves the current values. A restart is handed to the
 * scene, which is held by a plain pointer and must outlive this layer.
 */
#include "battlescreen/GamePauseLayer.h"

#include "2d/MenuItem.h"
#include "base/Director.h"
#include "battle/LevelParams.h"
#include "battlescreen/DialogRestartGame.h"
#include "battlescreen/GameScene.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Config.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/znSlider.h"
#include "frontend/SettingControls.h"
#include "frontend/SettingOptions.h"
#include "frontend/SettingsLayer.h"
#include "frontend/WindowMode.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"

namespace cocos2d {

const char* const GamePauseLayer::kRestartDialog = "ini/gamescene/dialog_restart.xml";
const char* const GamePauseLayer::kExitDialog = "ini/gamescene/dialog_exit.xml";

namespace {

// Each read of this key defaults to true, so a player who never chose counts as fullscreen. The
// defaults must stay alike, or saveOptions would see a change where there was none.
const char* const kFullscreenKey = "fullscreen";
const int kOnlineMode = 4;

SmartScene* runningSmartScene() { return dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene()); }

// Pushes onto whichever scene is running, and does nothing when the layer could not be created or
// that scene is not a SmartScene.
template <class T>
void pushExclusive(const IntrusivePtr<T>& layer) {
    if (SmartScene* running = runningSmartScene(); layer && running) running->pushLayer(layer, true);
}

} // namespace

// Menu items may hold callbacks with a plain pointer to this layer, so the children are dropped
// while its members still exist.
GamePauseLayer::~GamePauseLayer() { removeAllChildren(); }

bool GamePauseLayer::init(GameScene* owner, const std::string& path) {
    scene = owner;
    // The owner is required: the level and mode read below come from it.
    if (!LayerExt::init() || !scene) return false;
    _dispatchBackButton = true;

    const int level = scene->getLevel();
    const int mode = scene->getMode();
    const LevelParams::LevelPay pay = LevelParams::shared().getLevelPay(level, mode);
    // Another currency leaves the two macros as an earlier screen set them.
    if (pay.scoreType == kScoreGold || pay.scoreType == kScoreFuel) {
        // All macros have to be set before the load further down, because the description is
        // expanded with the values they have at that moment.
        xmlLoader::setMacro("cost_level", toStr(pay.amount));
        xmlLoader::setMacro("cost_currency", pay.scoreType == kScoreGold ? "gold" : "fuel");
    }
    // Levels count from 0 inside and from 1 on screen, so level 0 shows as "1".
    xmlLoader::setMacro("levelindex", toStr(level + 1));
    xmlLoader::setMacro("multiplayer", toStr(mode == kOnlineMode));
    xmlLoader::setMacro("not_multiplayer", toStr(mode != kOnlineMode));

    NodeExt::load(path);
    // The controls are looked up among the nodes just loaded, so this and the two refreshes can't
    // move above the load.
    findControls();
    refreshAudioControls();
    refreshFullscreenItem();
    return true;
}

void GamePauseLayer::findControls() {
    // The description may keep its option controls under another node. "options_parent" is put
    // straight in front of each name, so it has to end with its own path separator.
    const std::string parent = _params.get("options_parent", "");
    controls.musicOn = getNodeByPath<MenuItem>(this, parent + "music_on");
    controls.musicOff = getNodeByPath<MenuItem>(this, parent + "music_off");
    controls.soundOn = getNodeByPath<MenuItem>(this, parent + "sound_on");
    controls.soundOff = getNodeByPath<MenuItem>(this, parent + "sound_off");
    controls.soundVolume = getNodeByPath<znSlider>(this, parent + "sound_volume");
    controls.musicVolume = getNodeByPath<znSlider>(this, parent + "music_volume");
    SettingsLayer::saveOnRelease(controls.soundVolume.get());
    SettingsLayer::saveOnRelease(controls.musicVolume.get());
}

// Turns an action name from the description into a callback. The layer's own names are compared
// first, then the shared audio actions, and what is left goes to the base class.
std::function<void(Ref*)> GamePauseLayer::getCallbackByDescription(const std::string& description) {
    if (description == "restart") return [this](Ref*) { askRestart(); };
    if (description == "quit") return [this](Ref*) { askLeave(); };
    if (description == "quit_game") return [](Ref*) { Director::getInstance()->end(); };
    if (description == "options") return [](Ref*) { pushExclusive(SettingOptions::create()); };
    if (description == "controls") return [](Ref*) { pushExclusive(SettingControls::create()); };
    if (auto callback = SettingsLayer::audioCallback(description, &controls)) return callback;
    if (description == "open_options") return [this](Ref*) { openOptions(); };
    if (description == "save_options") return [this](Ref*) { saveOptions(); };
    if (description == "cancel_options") return [this](Ref*) { cancelOptions(); };
    if (description == "open_controls") {
        return [this](Ref*) {
            runEvent("open_controls");
            controlsOpen = true;
        };
    }
    if (description == "close_controls") {
        return [this](Ref*) {
            runEvent("close_controls");
            controlsOpen = false;
        };
    }
    return LayerExt::getCallbackByDescription(description);
}

bool GamePauseLayer::setProperty(const std::string& name, const std::string& value) {
    if (name != "usedialog") return false;
    // Kept, but restart and leave ask in any case.
    useDialog = strTo<bool>(value) && Config::shared().getBool("useDialogs");
    return true;
}

void GamePauseLayer::refreshFullscreenItem() {
    const std::string parent = _params.get("options_parent", "");
    auto* item = getNodeByPath<znMenuItem>(this, parent + "fullscreen");
    if (!item) return;
    const bool on = UserData::shared().getBool(kFullscreenKey, true);
    // The item carries its two pictures as parameters "on" and "off". If the one needed is
    // missing, the current picture stays.
    const std::string image = item->getParamCollection().get(on ? "on" : "off", "");
    if (!image.empty()) item->setImageNormal(image);
}

void GamePauseLayer::openOptions() {
    runEvent("open_options");
    AudioEngine& audio = AudioEngine::shared();
    // What cancelOptions will restore. It is taken at each opening, so cancelling goes back to the
    // values at that moment and not to those of an earlier visit.
    keptMusicVolume = audio.getMusicVolume();
    keptSoundVolume = audio.getSoundVolume();
    keptFullscreen = UserData::shared().getBool(kFullscreenKey, true);
    refreshAudioControls();
    refreshFullscreenItem();
    optionsOpen = true;
}

void GamePauseLayer::saveOptions() {
    // The window takes a new fullscreen choice when the game starts again.
    if (UserData::shared().getBool(kFullscreenKey, true) != keptFullscreen) pushExclusive(DialogRestartGame::create());
    runEvent("close_options");
    optionsOpen = false;
}

void GamePauseLayer::cancelOptions() {
    runEvent("close_options");
    SettingsLayer::applyMusicVolume(keptMusicVolume);
    SettingsLayer::applySoundVolume(keptSoundVolume);
    UserData& user = UserData::shared();
    // Stored before refreshFullscreenItem, which reads the choice back from UserData; the other
    // way round the item would show the cancelled state.
    user.setBool(kFullscreenKey, keptFullscreen);
    user.save();
    applyWindowFullscreen(keptFullscreen);
    refreshAudioControls();
    refreshFullscreenItem();
    optionsOpen = false;
}

void GamePauseLayer::askRestart() {
    // The scene decides whether the player can pay; what a restart does to this menu is its
    // business too.
    IntrusivePtr<GamePauseLayer> self(this);
    // The callback holds a reference to this menu, so the menu still exists when the player
    // answers, even if it was closed meanwhile. Answering no changes nothing.
    pushExclusive(DialogLayer::create(kRestartDialog, [self](bool yes) {
        if (yes && self->scene) self->scene->requestRestart(self);
    }));
}

void GamePauseLayer::askLeave() {
    // Needs nothing from this layer, so unlike the restart dialog it holds no reference to it.
    pushExclusive(DialogLayer::create(kExitDialog, [](bool yes) {
        if (yes) Director::getInstance()->popScene();
    }));
}

void GamePauseLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
