// The profile reader: any bytes in "xmlfile_pugi.xml" must load (or be kept aside) without harm,
// and every typed read of the result must be safe.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/FileUtils.h"
#include "fuzz/FuzzTempFolder.h"
#include "profile/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    const std::string& dir = fuzzing::tempFolder("save-file-fuzz");
    FileUtils::getInstance()->setWritablePath(dir);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (FILE* file = std::fopen((dir + UserData::kFileName).c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    UserData& profile = UserData::shared();
    profile.load();
    (void)profile.getInt("level_passed", 0);
    (void)profile.getInt64("special_offer_time", 0);
    (void)profile.getBool("unlock_shop", false);
    (void)profile.getFloat("sound_volume", 1.0f);
    (void)profile.getSelectedHeroes();
    (void)profile.getLevelScore(3);
    (void)profile.getBonusItem(1);
    (void)profile.getValue("score_timer", "");
    profile.setLevelScore(0, 1);
    (void)profile.save();
    return 0;
}
