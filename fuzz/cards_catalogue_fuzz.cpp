// The card catalogue reader: any bytes in "ini/cards/cards.xml" must read (or read as nothing)
// without harm, and the queries over what was read must be safe.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "cards/CardsController.h"
#include "framework/loader/XmlMacros.h"
#include "fuzz/FuzzTempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    FileUtils::getInstance()->setWritablePath(fuzzing::tempFolder("cards-catalogue-fuzz"));
    CardsController& controller = CardsController::shared();
    controller.cards.clear();
    controller.slots.clear();
    controller.upgradeTimes.clear();

    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    controller.loadCards(root);
    controller.loadSlots(root);
    controller.loadUpgradeTimes(root);

    (void)controller.getCardsByType(31);
    (void)controller.getCollectedCards(15);
    (void)controller.getUnlockedDeckSlots();
    for (int level : {-1, 0, 1, 2, 1000}) (void)controller.getUpgradeTime(level);
    for (auto& entry : controller.cards) {
        (void)entry.second.getParamInt("cost");
        (void)entry.second.getParamFloat("cooldown");
        setTowerLevelMacro(&entry.second);
    }
    controller.saveCollection();
    controller.loadCollection();
    // The macro table lives for the process: leave it as it was.
    for (auto& entry : controller.cards) xmlLoader::removeMacro(entry.first + "_lvl");
    return 0;
}
