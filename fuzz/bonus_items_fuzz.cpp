// The bonus items file: any bytes in "ini/bonusitems.xml" must read without harm where a battle
// reads it: the default items the first board gives, added to the profile's counts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "battle/GameBoard.h"
#include "fuzz/support/FuzzEngine.h"
#include "profile/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/bonusitems.xml", std::string(reinterpret_cast<const char*>(data), size));
    for (int round = 0; round < 2; ++round) {
        // The second board finds the defaults given: the profile flag says so.
        IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
        for (int item = -1; item < 4; ++item) (void)UserData::shared().getBonusItem(item);
        board->clear();
        UserData::shared().setBool("bonusitemdefaultgetted", true);
    }
    return 0;
}
