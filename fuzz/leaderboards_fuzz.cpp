// The leaderboards file: any bytes in "ini/leaderboards.xml" must read (or read as no boards)
// without harm, and the boards it names must take scores and sum their records safely.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/FuzzEngine.h"
#include "profile/Leaderboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    engine.addResource("ini/leaderboards.xml", std::string(reinterpret_cast<const char*>(data), size));
    Leaderboard& boards = Leaderboard::shared();
    for (int level : {-2147483647 - 1, -1, 0, 1, 5, 2147483647}) {
        // Campaign, survival and the duel keep records of their own.
        for (int mode : {1, 3, 4}) {
            (void)boards.getId(level, mode);
            boards.submitScore(level, mode, 2147483647);
            (void)boards.getRecord(level, mode);
        }
    }
    (void)boards.getTotalRecord();
    engine.harness().steps(2, 1.0f);
    return 0;
}
