// The game's audio wrapper over the engine's null backend: settings through the hooks, the sound
// and music switches, the one music track, effects by name, and stopping.
#include "framework/services/AudioEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "framework/loader/XmlMacros.h"
#include "testing/Harness.h"

using cocos2d::AudioEngine;

namespace {

// The save file's four keys, as the hooks see them.
struct Stored {
    // The initial values equal what the wrapper reports without hooks, so a test that binds an
    // unchanged Stored starts from the same settings.
    bool sound = true;
    bool music = true;
    float soundVolume = 1.0f;
    float musicVolume = 0.3f;

    // Volumes are compared exactly, because the hooks pass them on without arithmetic.
    bool operator==(const Stored& o) const {
        return sound == o.sound && music == o.music && soundVolume == o.soundVolume && musicVolume == o.musicVolume;
    }
};

// Lets a failed comparison print the four settings in readable form; GoogleTest would otherwise
// show the raw bytes.
std::ostream& operator<<(std::ostream& out, const Stored& s) {
    return out << "{sound " << s.sound << ", music " << s.music << ", sound volume " << s.soundVolume
               << ", music volume " << s.musicVolume << "}";
}

const char* kMenu = "music/menu.wav";
const char* kBattle = "music/battle.wav";
const char* kClick = "sound/click.wav";
const char* kCoin = "sound/coin.wav";

// This helper and the two after it ask the engine underneath, not the wrapper under test, so they
// show what the wrapper really did to a playing sound.
float volume(int id) { return cocos2d::experimental::AudioEngine::getVolume(id); }
// The engine answers ERROR for an id it does not know, which is how a stopped or finished sound
// appears here.
bool playing(int id) {
    return cocos2d::experimental::AudioEngine::getState(id) != cocos2d::experimental::AudioState::ERROR;
}
bool looped(int id) { return cocos2d::experimental::AudioEngine::isLoop(id); }
// The engine records resolved paths, so expected names must be resolved in the same way before
// they are compared.
std::string full(const std::string& name) { return cocos2d::FileUtils::getInstance()->fullPathForFilename(name); }

// Each test meets a wrapper that is not made yet (a harness going away rebuilds it): hooks bound
// in a test are in place for its first use.
class AudioEngineTest : public ::testing::Test {
protected:
    AudioEngineTest() : harness(options()) {
        cocos2d::Director::getInstance()->runWithScene(cocos2d::Scene::create());
        // Long enough that nothing ends by itself unless a test says so.
        for (const char* name : {kMenu, kBattle, kClick, kCoin}) platform::audio::setDuration(full(name), 60.0f);
        // Tests write these names between double hash marks, for example ##sound_button##, where a
        // file name could stand.
        xmlLoader::setMacro("sound_button", kClick);
        xmlLoader::setMacro("music_menu", kMenu);
    }
    ~AudioEngineTest() override {
        // The hooks hold references to Stored objects, and the harness rebuilds the wrapper when
        // it goes away. The member stored is destroyed before the harness, so hooks still bound at
        // that point could be called on a dead object.
        AudioEngine::clearSettingsHooks();
        xmlLoader::removeMacro("sound_button");
        xmlLoader::removeMacro("music_menu");
    }
    // Static because it runs in the initialiser of harness, before the fixture is fully
    // constructed.
    static platform::test::HarnessOptions options() {
        platform::test::HarnessOptions o;
        o.resourceRoots = {"tests/fixtures/framework/audio"};
        return o;
    }

    // Binds the hooks to `stored`, as the start-up binds them to the save file.
    void bindSettings() { bindSettings(stored, stored); }
    // Separate objects for reading and writing let a test tell a value that was written back from
    // one that was merely there. Both are captured by reference and must live as long as the hooks
    // are used.
    void bindSettings(Stored& readFrom, Stored& writeTo) {
        AudioEngine::getSoundEnabledHook = [&readFrom] { return readFrom.sound; };
        AudioEngine::setSoundEnabledHook = [&writeTo](bool on) { writeTo.sound = on; };
        AudioEngine::getMusicEnabledHook = [&readFrom] { return readFrom.music; };
        AudioEngine::setMusicEnabledHook = [&writeTo](bool on) { writeTo.music = on; };
        AudioEngine::getSoundVolumeHook = [&readFrom] { return readFrom.soundVolume; };
        AudioEngine::setSoundVolumeHook = [&writeTo](float v) { writeTo.soundVolume = v; };
        AudioEngine::getMusicVolumeHook = [&readFrom] { return readFrom.musicVolume; };
        AudioEngine::setMusicVolumeHook = [&writeTo](float v) { writeTo.musicVolume = v; };
    }

    // The first call in a test makes the wrapper, which reads its switches at that moment, so
    // hooks have to be bound earlier.
    AudioEngine& audio() { return AudioEngine::shared(); }

    // Paths the engine was asked to play, in order.
    std::vector<std::string> played() const {
        // Music and effects both go through play2d, so the list mixes them in the order they were
        // started.
        std::vector<std::string> out;
        for (const auto& c : platform::audio::calls())
            if (c.op == "play2d") out.push_back(c.path);
        return out;
    }
    // The ids handed to the engine's stop call, in call order, so tests can check the sequence and
    // that nothing else was stopped.
    std::vector<int> stopped() const {
        std::vector<int> out;
        for (const auto& c : platform::audio::calls())
            if (c.op == "stop") out.push_back(c.id);
        return out;
    }

    platform::test::Harness harness;
    Stored stored;
};

// ---- settings and their hooks ----

TEST_F(AudioEngineTest, WithoutHooksSettingsReadAsDefaultsAndStoreNothing) {
    EXPECT_TRUE(audio().isSoundEnabled());
    EXPECT_TRUE(audio().isMusicEnabled());
    EXPECT_FLOAT_EQ(audio().getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.3f);

    // With no hook to take the value, nothing is kept, and the getters below go on giving the
    // defaults.
    audio().setSoundVolume(0.5f);
    audio().setMusicVolume(0.5f);
    audio().setSoundEnabled(false);
    audio().setMusicEnabled(false);
    EXPECT_TRUE(audio().isSoundEnabled());
    EXPECT_TRUE(audio().isMusicEnabled());
    EXPECT_FLOAT_EQ(audio().getSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(audio().getMusicVolume(), 0.3f);

    // The switches themselves were applied; the volumes come from the fallbacks.
    audio().setSoundEnabled(true);
    audio().setMusicEnabled(true);
    audio().playMusic(kMenu);
    int effect = audio().playEffect(kClick);
    EXPECT_FLOAT_EQ(volume(audio().getMusicId()), 0.3f);
    EXPECT_FLOAT_EQ(volume(effect), 1.0f);
}

TEST_F(AudioEngineTest, FirstUseLoadsTheSwitchesAndWritesEverySettingBack) {
    Stored saveFile{false, false, 0.7f, 0.2f};
    // Each field differs from its counterpart in saveFile, so the two can be equal only if all
    // four set hooks were called.
    Stored written{true, true, -1.0f, -1.0f};
    bindSettings(saveFile, written);

    // The bare call is the first use itself.
    audio();
    EXPECT_EQ(written, saveFile);

    // Both switches came in off.
    audio().playMusic(kMenu);
    int effect = audio().playEffect(kClick);
    // A switch that is off does not prevent playing: both sounds get an id and run at volume 0.
    EXPECT_FLOAT_EQ(volume(audio().getMusicId()), 0.0f);
    EXPECT_FLOAT_EQ(volume(effect), 0.0f);
}

struct SetterRow {
    const char* name;
    std::function<void(AudioEngine&)> change;
    Stored expected;
};
// GoogleTest finds this by overload when it describes the parameter, and prints the row's name in
// place of its bytes.
void PrintTo(const SetterRow& row, std::ostream* out) { *out << row.name; }

// The parameter comes through WithParamInterface, since the fixture already derives from Test and
// TestWithParam would bring in a second Test base.
class AudioSetters : public AudioEngineTest, public ::testing::WithParamInterface<SetterRow> {};

TEST_P(AudioSetters, StoreTheirValueAtOnce) {
    bindSettings();
    // Makes the wrapper first, so that the write-back of its first use is over and what changes
    // next comes from the setter alone.
    audio();
    GetParam().change(audio());
    EXPECT_EQ(stored, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AudioSetters,
    ::testing::Values(
        SetterRow{"sound_off", [](AudioEngine& a) { a.setSoundEnabled(false); }, Stored{false, true, 1.0f, 0.3f}},
        SetterRow{"music_off", [](AudioEngine& a) { a.setMusicEnabled(false); }, Stored{true, false, 1.0f, 0.3f}},
        SetterRow{"sound_volume", [](AudioEngine& a) { a.setSoundVolume(0.5f); }, Stored{true, true, 0.5f, 0.3f}},
        SetterRow{"music_volume", [](AudioEngine& a) { a.setMusicVolume(0.25f); }, Stored{true, true, 1.0f, 0.25f}},
        // Switching off keeps the stored volume for when it comes back on.
        SetterRow{"sound_off_keeps_volume",
                  [](AudioEngine& a) {
                      a.setSoundVolume(0.6f);
                      a.setSoundEnabled(false);
                  },
                  Stored{false, true, 0.6f, 0.3f}}),
    [](const ::testing::TestParamInfo<SetterRow>& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, SettingsAreReadFromTheStoreWhileTheSwitchAppliedStays) {
    bindSettings();
    audio();
    stored.sound = false;   // changed in the save file behind the wrapper's back
    // The getter goes through the hook each time, so it sees the changed value at once.
    EXPECT_FALSE(audio().isSoundEnabled());
    // Only setSoundEnabled switches what plays.
    int effect = audio().playEffect(kClick);
    // What plays follows the switch held in the wrapper, which is still on, so the effect starts
    // at full volume.
    EXPECT_FLOAT_EQ(volume(effect), 1.0f);
}

// ---- the sound switch and volume ----

TEST_F(AudioEngineTest, EffectsStartedWithSoundOffPlaySilentlyUntilSoundComesOn) {
    // Set before the wrapper is made, so it starts with sound off and a volume of 0.8 waiting.
    stored = Stored{false, true, 0.8f, 0.3f};
    bindSettings();
    int click = audio().playEffect(kClick);
    int coin = audio().playEffect(kCoin, true);
    // A silent effect still has a valid id; without it, the wrapper could not raise its volume
    // later.
    ASSERT_NE(click, -1);
    ASSERT_NE(coin, -1);
    EXPECT_TRUE(looped(coin));
    EXPECT_FLOAT_EQ(volume(click), 0.0f);
    EXPECT_FLOAT_EQ(volume(coin), 0.0f);

    audio().setSoundEnabled(true);
    // Switching on gives the stored volume to effects already playing, one-shot and looped alike.
    EXPECT_FLOAT_EQ(volume(click), 0.8f);
    EXPECT_FLOAT_EQ(volume(coin), 0.8f);
    EXPECT_TRUE(stored.sound);

    audio().setSoundEnabled(false);
    EXPECT_FLOAT_EQ(volume(click), 0.0f);
    EXPECT_FLOAT_EQ(volume(coin), 0.0f);
    EXPECT_EQ(played(), (std::vector<std::string>{full(kClick), full(kCoin)})) << "no effect was restarted";
}

struct VolumeRow {
    const char* name;
    bool soundOn;
    // The volume the engine should report for the effects. The stored volume becomes 0.5 in both
    // rows, whether or not it can be heard.
    float expected;
};
void PrintTo(const VolumeRow& row, std::ostream* out) { *out << row.name; }

class AudioSoundVolume : public AudioEngineTest, public ::testing::WithParamInterface<VolumeRow> {};

TEST_P(AudioSoundVolume, ReachesEveryPlayingEffect) {
    bindSettings();
    // Set before anything plays, so in the sound_off row the effects start silent and the later
    // volume change must not make them audible.
    audio().setSoundEnabled(GetParam().soundOn);
    audio().playMusic(kMenu);
    int click = audio().playEffect(kClick);
    int coin = audio().playEffect(kCoin, true);
    audio().setSoundVolume(0.5f);
    EXPECT_FLOAT_EQ(volume(click), GetParam().expected);
    EXPECT_FLOAT_EQ(volume(coin), GetParam().expected);
    EXPECT_FLOAT_EQ(volume(audio().getMusicId()), 0.3f) << "the music has its own volume";
    EXPECT_FLOAT_EQ(stored.soundVolume, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Settings, AudioSoundVolume,
                         ::testing::Values(VolumeRow{"sound_on", true, 0.5f}, VolumeRow{"sound_off", false, 0.0f}),
                         [](const ::testing::TestParamInfo<VolumeRow>& info) { return std::string(info.param.name); });

// ---- the music switch and the one track ----

TEST_F(AudioEngineTest, MusicStartedWithMusicOffBecomesAudibleWithoutRestart) {
    stored = Stored{true, false, 1.0f, 0.4f};
    bindSettings();
    audio().playMusic(kMenu);
    int music = audio().getMusicId();
    ASSERT_NE(music, -1);
    EXPECT_TRUE(looped(music));
    // The track runs silently, and it is looped, so it is still there when the switch comes on.
    EXPECT_FLOAT_EQ(volume(music), 0.0f);
    harness.step();

    audio().setMusicEnabled(true);
    EXPECT_EQ(audio().getMusicId(), music);
    EXPECT_TRUE(playing(music));
    EXPECT_FLOAT_EQ(volume(music), 0.4f);
    EXPECT_TRUE(stored.music);

    audio().setMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(volume(music), 0.6f);
    audio().setMusicEnabled(false);
    EXPECT_FLOAT_EQ(volume(music), 0.0f);
    audio().setMusicEnabled(true);
    // The volume that returns is the 0.6 set last, not the 0.4 the store began with.
    EXPECT_FLOAT_EQ(volume(music), 0.6f);

    // One play call and no stop call show that the switch and the volume act on the running track
    // only through its volume.
    EXPECT_EQ(played(), std::vector<std::string>{full(kMenu)});
    EXPECT_TRUE(stopped().empty());
}

// Two spellings of the same track, as a file name or as a macro.
struct SameMusicRow {
    const char* name;
    const char* first;
    const char* second;
};
void PrintTo(const SameMusicRow& row, std::ostream* out) { *out << row.name; }

class AudioSameMusic : public AudioEngineTest, public ::testing::WithParamInterface<SameMusicRow> {};

// The wrapper must compare tracks after macros are expanded. If it compared the text as given, the
// two mixed rows would restart the music.
TEST_P(AudioSameMusic, StartsOnce) {
    audio().playMusic(GetParam().first);
    int music = audio().getMusicId();
    harness.step();
    audio().playMusic(GetParam().second);
    EXPECT_EQ(audio().getMusicId(), music);
    EXPECT_TRUE(playing(music));
    EXPECT_EQ(played(), std::vector<std::string>{full(kMenu)});
    EXPECT_TRUE(stopped().empty());
}

INSTANTIATE_TEST_SUITE_P(Music, AudioSameMusic,
                         ::testing::Values(SameMusicRow{"plain_twice", "music/menu.wav", "music/menu.wav"},
                                           SameMusicRow{"macro_twice", "##music_menu##", "##music_menu##"},
                                           SameMusicRow{"macro_then_plain", "##music_menu##", "music/menu.wav"},
                                           SameMusicRow{"plain_then_macro", "music/menu.wav", "##music_menu##"}),
                         [](const ::testing::TestParamInfo<SameMusicRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AudioEngineTest, AnotherTrackReplacesTheCurrentOne) {
    audio().playMusic(kMenu);
    int menu = audio().getMusicId();
    audio().playMusic(kBattle);
    int battle = audio().getMusicId();
    // A new id, so callers must ask getMusicId again after a change of track and not keep the old
    // one.
    EXPECT_NE(battle, menu);
    EXPECT_FALSE(playing(menu));
    EXPECT_TRUE(playing(battle));
    EXPECT_TRUE(looped(battle));
    // The old track is stopped exactly once, and the new one is not touched.
    EXPECT_EQ(stopped(), std::vector<int>{menu});
    EXPECT_EQ(played(), (std::vector<std::string>{full(kMenu), full(kBattle)}));
}

TEST_F(AudioEngineTest, MissingTrackKeepsTheCurrentOneButIsRemembered) {
    audio().playMusic(kMenu);
    int menu = audio().getMusicId();
    audio().playMusic("music/missing.wav");
    audio().playMusic("music/missing.wav");
    // Neither request reached the engine: the menu track keeps its id and nothing was stopped.
    EXPECT_EQ(audio().getMusicId(), menu);
    EXPECT_TRUE(playing(menu));
    EXPECT_TRUE(stopped().empty());

    // The missing name is now the current one, so the menu track is asked for afresh.
    audio().playMusic(kMenu);
    // The same file is started again under a new id and the earlier instance ends, so asking for a
    // track after a failed request does restart it.
    EXPECT_FALSE(playing(menu));
    EXPECT_TRUE(playing(audio().getMusicId()));
    EXPECT_EQ(played(), (std::vector<std::string>{full(kMenu), full(kMenu)}));
}

TEST_F(AudioEngineTest, TrackThatEndsLeavesNoMusicId) {
    audio().playMusic(kMenu);
    int menu = audio().getMusicId();
    harness.step();
    // Ends the track as if it had run out, although it is looped; the step after it lets the end
    // be noticed.
    platform::audio::finish(menu);
    harness.step();
    EXPECT_EQ(audio().getMusicId(), -1);
    audio().setMusicVolume(0.5f);   // no track to reach: must not touch a stale id
    EXPECT_FALSE(playing(menu));
}

// ---- effects by name ----

struct EffectRow {
    const char* name;
    const char* sound;
    const char* expectedFile;   // null: nothing plays
};
void PrintTo(const EffectRow& row, std::ostream* out) { *out << row.name; }

class AudioEffects : public AudioEngineTest, public ::testing::WithParamInterface<EffectRow> {};

TEST_P(AudioEffects, PlayByNameOrNotAtAll) {
    int id = audio().playEffect(GetParam().sound);
    // A name that leads to no file gives -1 and makes no play call, so the failure is settled
    // before the engine is asked. An unknown macro and an empty name take the same way.
    if (!GetParam().expectedFile) {
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(played().empty());
        return;
    }
    ASSERT_NE(id, -1);
    EXPECT_TRUE(playing(id));
    EXPECT_FALSE(looped(id));
    EXPECT_EQ(played(), std::vector<std::string>{full(GetParam().expectedFile)});
}

INSTANTIATE_TEST_SUITE_P(Effects, AudioEffects,
                         ::testing::Values(EffectRow{"file", "sound/click.wav", kClick},
                                           EffectRow{"macro", "##sound_button##", kClick},
                                           EffectRow{"missing_file", "sound/missing.wav", nullptr},
                                           EffectRow{"unknown_macro", "##sound_unknown##", nullptr},
                                           EffectRow{"empty", "", nullptr}),
                         [](const ::testing::TestParamInfo<EffectRow>& info) { return std::string(info.param.name); });

TEST_F(AudioEngineTest, EffectTheEngineRefusesGivesNoId) {
    // The music takes the single instance allowed, so the engine has none left for the effect and
    // the wrapper passes the failure on as -1.
    cocos2d::experimental::AudioEngine::setMaxAudioInstance(1);
    audio().playMusic(kMenu);
    EXPECT_EQ(audio().playEffect(kClick), -1);
}

// ---- stopping ----

TEST_F(AudioEngineTest, StopAllEffectsKeepsTheMusic) {
    bindSettings();
    audio().playMusic(kMenu);
    int music = audio().getMusicId();
    int click = audio().playEffect(kClick);
    int coin = audio().playEffect(kCoin, true);
    harness.step();

    audio().stopAllEffects();
    EXPECT_FALSE(playing(click));
    EXPECT_FALSE(playing(coin));
    // Effects are stopped in the order they were started, and the id of the music is not among
    // them.
    EXPECT_EQ(stopped(), (std::vector<int>{click, coin}));
    EXPECT_EQ(audio().getMusicId(), music);
    EXPECT_TRUE(playing(music));

    // Effects started afterwards are followed again.
    int next = audio().playEffect(kClick);
    audio().setSoundEnabled(false);
    // Only an effect the wrapper still follows can be silenced by the switch, so this shows that
    // its list works again after being emptied.
    EXPECT_FLOAT_EQ(volume(next), 0.0f);
    EXPECT_FLOAT_EQ(volume(music), 0.3f);
}

TEST_F(AudioEngineTest, StopEffectStopsThatEffectAlone) {
    audio().playMusic(kMenu);
    int music = audio().getMusicId();
    int first = audio().playEffect(kClick, true);
    int second = audio().playEffect(kCoin, true);
    // The same file as the first effect but a separate id, so stopping has to go by id and not by
    // name.
    int third = audio().playEffect(kClick);

    audio().stopEffect(second);
    EXPECT_FALSE(playing(second));
    EXPECT_TRUE(playing(first));
    EXPECT_TRUE(playing(third));

    // Nothing else is stopped by a stale, empty or foreign id.
    audio().stopEffect(second);
    audio().stopEffect(-1);
    audio().stopEffect(music);
    EXPECT_TRUE(playing(music));
    // One stop call in all: the repeated id, -1 and the id of the music never reach the engine.
    EXPECT_EQ(stopped(), std::vector<int>{second});

    // The stopped one is forgotten: stopping all reaches only the others.
    audio().stopAllEffects();
    // The second id comes first because it was stopped earlier. It does not appear again, and the
    // other two follow in the order they were started.
    EXPECT_EQ(stopped(), (std::vector<int>{second, first, third}));
}

} // namespace
