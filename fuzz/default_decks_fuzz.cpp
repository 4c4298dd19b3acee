// The default decks file: any bytes in "ini/cards/default_decks.xml" must make decks (or none)
// without harm over a small catalogue, on a first start when no card is in a deck.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cards/CardsController.h"
#include "fuzz/support/FuzzEngine.h"
#include "fuzz/support/SmallCardCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/cards/cards.xml", fuzz::kSmallCardCatalogue);
    engine.addResource("ini/cards/default_decks.xml", std::string(reinterpret_cast<const char*>(data), size));
    CardsController& cards = CardsController::shared();
    for (int mask : {kCardTower, kCardHero, kCardAbility, kCardHangar}) (void)cards.getDeckCards(mask).size();
    return 0;
}
