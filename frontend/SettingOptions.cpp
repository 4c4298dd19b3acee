/*
 * Lets the player try out fullscreen and volume values, then keeps or undoes them. loadValues
 * records the opening state in _fullscreen and the two kept volumes, while the controls write
 * their changes straight to the profile and the audio engine. commit copies the current values
 * into the kept ones. The destructor puts the kept values back without asking how the window was
 * closed, and after a commit they are the new ones.
 */
#include "frontend/SettingOptions.h"

#include "battlescreen/DialogRestartGame.h"
#include "framework/loader/NodePath.h"
#include "framework/services/AudioEngine.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znSlider.h"
#include "frontend/SettingsLayer.h"
#include "frontend/WindowMode.h"
#include "profile/UserData.h"

namespace cocos2d {

const char* const SettingOptions::kFile = "ini/maings/setting_options.xml";

namespace {
const char* const kFullscreenKey = "fullscreen";
const char* const kFullscreenOn = "content/fullscreen_on";
const char* const kFullscreenOff = "content/fullscreen_off";
} // namespace

SettingOptions::~SettingOptions() {
    UserData& user = UserData::shared();
    // Overwrites what the switch stored while the window was open; after a commit both values are
    // the same.
    user.setBool(kFullscreenKey, _fullscreen);
    user.save();
    applyWindowFullscreen(_fullscreen);
    restoreVolumes();
    UserData::shared().savePending();   // the restored volumes, not a second later
}

IntrusivePtr<SettingOptions> SettingOptions::create() { return make<SettingOptions>(); }

bool SettingOptions::init() {
    if (!LayerExt::init()) return false;
    _dispatchBackButton = true;
    NodeExt::load(_path);
    // Needs the nodes the load has just made: the sliders and the switch are looked up by path.
    loadValues();
    return true;
}

std::function<void(Ref*)> SettingOptions::getCallbackByDescription(const std::string& description) {
    // The destructor undoes what was not saved.
    if (description == "callbackClose") return [this](Ref*) { removeFromParent(); };
    if (description == "callbackSave") return [this](Ref*) { onSave(); };
    // No controls are passed, since only the on/off switches refresh them and a moved slider
    // already shows its own value.
    if (description == "callbackSoundVolume") return SettingsLayer::audioCallback("sound_volume", nullptr);
    if (description == "callbackMusicVolume") return SettingsLayer::audioCallback("music_volume", nullptr);
    if (description == "callbackFullscreen") return [this](Ref*) { onFullscreen(); };
    return LayerExt::getCallbackByDescription(description);
}

void SettingOptions::loadValues() {
    _fullscreen = UserData::shared().getBool(kFullscreenKey, _fullscreen);
    // This also stores the value, so from here on the profile holds a choice that onSave can
    // compare, even if the key was missing before.
    showFullscreen(_fullscreen);
    AudioEngine& audio = AudioEngine::shared();
    _keptSoundVolume = audio.getSoundVolume();
    if (auto* slider = getNodeByPath<znSlider>(this, "soundVolume"))
        slider->setPercent(SettingsLayer::percentOf(_keptSoundVolume));
    _keptMusicVolume = audio.getMusicVolume();
    if (auto* slider = getNodeByPath<znSlider>(this, "musicVolume"))
        slider->setPercent(SettingsLayer::percentOf(_keptMusicVolume));
    SettingsLayer::saveOnRelease(getNodeByPath<znSlider>(this, "soundVolume"));
    SettingsLayer::saveOnRelease(getNodeByPath<znSlider>(this, "musicVolume"));
}

void SettingOptions::showFullscreen(bool on) {
    if (Node* item = getNodeByPath(this, kFullscreenOn)) item->setVisible(on);
    if (Node* item = getNodeByPath(this, kFullscreenOff)) item->setVisible(!on);
    UserData& user = UserData::shared();
    user.setBool(kFullscreenKey, on);
    user.save();
}

void SettingOptions::onFullscreen() {
    // The switch's position is read from the visible node and not from _fullscreen, which holds
    // the last committed choice.
    Node* on = getNodeByPath(this, kFullscreenOn);
    // Without the "on" item the switch reads as off, so a press turns it on.
    showFullscreen(!(on && on->isVisible()));
}

void SettingOptions::onSave() {
    // The profile holds the switch's present position, _fullscreen the committed one. When they
    // agree, only the volumes can have changed and no question is needed.
    if (UserData::shared().getBool(kFullscreenKey, true) == _fullscreen) {
        commit(true);
        removeFromParent();
        return;
    }
    // The window takes the new choice when the game starts again: ask whether to quit now.
    IntrusivePtr<SettingOptions> self(this);
    // The answer holds its own reference, so the window outlives its removal while the dialog
    // waits. On a no, commit returns early and the kept values stay, so the destructor still
    // undoes the trial.
    auto answer = std::make_shared<std::function<void(bool)>>([self](bool yes) { self->commit(yes); });
    IntrusivePtr<DialogRestartGame> dialog = DialogRestartGame::create(answer);
    SmartScene* scene = dynamic_cast<SmartScene*>(getScene());
    if (dialog && scene) scene->pushLayer(dialog, true);
}

void SettingOptions::commit(bool accepted) {
    if (!accepted) return;
    AudioEngine& audio = AudioEngine::shared();
    // Read back from the engine and the profile, where the controls have already put the player's
    // values.
    _keptSoundVolume = audio.getSoundVolume();
    _keptMusicVolume = audio.getMusicVolume();
    _fullscreen = UserData::shared().getBool(kFullscreenKey, _fullscreen);
    applyWindowFullscreen(_fullscreen);
}

void SettingOptions::restoreVolumes() {
    AudioEngine& audio = AudioEngine::shared();
    // Compared first, so that a volume that was not changed, or was just committed, is not applied
    // and stored again.
    if (audio.getSoundVolume() != _keptSoundVolume) SettingsLayer::applySoundVolume(_keptSoundVolume);
    if (audio.getMusicVolume() != _keptMusicVolume) SettingsLayer::applyMusicVolume(_keptMusicVolume);
}

void SettingOptions::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
