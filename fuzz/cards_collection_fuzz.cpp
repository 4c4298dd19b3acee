// The saved collection and the card-related texts of the profile: any "cards_collection",
// "cards_to_upgrade" or "new_cards" text must read without harm over a fixed catalogue.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "cards/CardsController.h"
#include "cards/NewCardsCollection.h"
#include "fuzz/FuzzTempFolder.h"
#include "fuzz/support/SmallCardCatalogue.h"
#include "profile/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    FileUtils::getInstance()->setWritablePath(fuzzing::tempFolder("cards-collection-fuzz"));
    CardsController& controller = CardsController::shared();
    static const bool catalogued = [&controller] {
        pugi::xml_document doc;
        doc.load_string(fuzz::kSmallCardCatalogue);
        controller.loadCards(doc.first_child());
        controller.loadUpgradeTimes(doc.first_child());
        return true;
    }();
    (void)catalogued;

    const std::string text(reinterpret_cast<const char*>(data), size);
    UserData& profile = UserData::shared();
    profile.setString("cards_collection", text);
    controller.loadCollection();
    controller.saveCollection();
    (void)controller.getCollectedCards(15);

    profile.setString("cards_to_upgrade", text);
    controller.loadUpgradeState();
    (void)controller.getUpgradeTimeLeft();
    (void)controller.getUpgradeCard();
    if (const CardData* card = controller.getCard(controller.upgradeCardName)) {
        // The merge itself, without the file write of collectUpgrade.
        (void)card->levels.count(controller.upgradeLevel);
    }

    profile.setString("new_cards", text);
    NewCardsCollection& marks = NewCardsCollection::shared();
    marks.newCards.clear();
    marks.newHangarCards.clear();
    marks.load();
    return 0;
}
