/*
 * Fills the configuration's fallback values and turns the result into macros that the XML
 * descriptions can refer to. The defaults come in two tables because the fuel macros are worked
 * out between them from a value the first one supplies. The sound macros are a separate, later
 * step: the folders and extensions are set first, then the names read from the sound file, then
 * the platform and hero room switches.
 */
#include "app/ConfigDefaults.h"

#include "base/FileUtils.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Config.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

namespace {

const char* yesNo(bool value) { return value ? "yes" : "no"; }

} // namespace

// Values are kept as text, numbers and switches alike, and are interpreted by whoever reads the
// key.
const std::vector<ConfigDefault>& configDefaultsBeforeFuel() {
    static const std::vector<ConfigDefault> table = {
        {"useInapps", "yes"},
        {"useFuel", "yes"},
        {"useFreeFuel", "yes"},
        {"useFreeGold", "yes"},
        {"useStarsForUnlock", "no"},
        {"useBoughtLevelScoresOnEveryLevel", "yes"},
        {"useBoughtLevelScoresOnlyRestartLevel", "no"},
        {"useAds", "yes"},
        {"useLeaderboards", "no"},
        {"useEula", "no"},
        {"useUsersGift", "no"},
        {"useRateSpeedButton", "no"},
        {"speedRate", "2"},
        {"useDailyReward", "no"},
        {"useRateMe", "yes"},
        {"useRestoreButton", "no"},
        {"useStatistic", "yes"},
        {"levelMapSize", "1024x768"},
        {"designresolution", "default"},
        {"SmartSceneOpacityBackLayer", "204"},
        {"showAdInPause", "no"},
        {"multipleActiveSkills", "no"},
        {"levelForLaunchPromo", "5"},
        {"launchPromoAfterHeroroom", "no"},
        {"useDialogs", "no"},
        {"instanttowerbuild", "no"},
        {"online_frequencyGameUpdate", "0.5"},
        {"online_disconnectGameDuration", "10"},
        {"online_runbot_duration", "7"},
        {"scrollerEnabled", "no"},
        {"easyRate", "1"},
        {"normalRate", "1.2"},
        {"hardRate", "1.5"},
        {"chaosRate", "2"},
    };
    return table;
}

const std::vector<ConfigDefault>& configDefaultsAfterFuel() {
    static const std::vector<ConfigDefault> table = {
        {"adsTypeBanner", "none"},
        {"useSpecialOffer", "true"},
    };
    return table;
}

void setConfigDefaults() {
    Config& config = Config::shared();
    for (const ConfigDefault& row : configDefaultsBeforeFuel()) config.setDefault(row.key, row.value);

    // Read after the first table is applied, so an unset "useFuel" counts as "yes". The two macros
    // are always opposites, which lets a description switch on either case without a negation.
    bool fuel = config.getBool("useFuel");
    xmlLoader::setMacro("use_fuel", yesNo(fuel));
    xmlLoader::setMacro("unuse_fuel", yesNo(!fuel));

    for (const ConfigDefault& row : configDefaultsAfterFuel()) config.setDefault(row.key, row.value);

    // The byte keeps the low eight bits, as the opacity always did.
    SmartScene::setShadowOpacity(static_cast<GLubyte>(config.getInt("SmartSceneOpacityBackLayer")));

    // Comes last so that values filled in by both tables are there to be copied.
    for (const auto& pair : config) xmlLoader::setMacro(pair.first, pair.second);
}

void loadSoundMacros() {
    // Set first: the names of the sound file may be written with them.
    xmlLoader::setMacro("sound_dir", "audio/sound/");
    xmlLoader::setMacro("sound_ext", ".mp3");
    xmlLoader::setMacro("music_dir", "audio/music/");
    xmlLoader::setMacro("music_ext", ".mp3");

    // Without the file there are no sound names, and nothing to say about it.
    ParamCollection sounds;
    if (FileUtils::getInstance()->isFileExist("ini/sounds.xml")) xmlLoader::loadParamCollection(sounds, "ini/sounds.xml");
    // The names are added after the folder and extension macros that their values may be built
    // from.
    for (const auto& pair : sounds) xmlLoader::setMacro(pair.first, pair.second);

    xmlLoader::setMacro("PLATFORM_PC", "yes");
    // Again a pair of opposites, one for each case a description may ask about.
    bool heroRoom = Config::shared().getBool("useHeroRoom");
    xmlLoader::setMacro("USE_HEROROOM", yesNo(heroRoom));
    xmlLoader::setMacro("NOUSE_HEROROOM", yesNo(!heroRoom));
}

} // namespace cocos2d
