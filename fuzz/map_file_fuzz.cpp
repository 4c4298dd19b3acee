// Map files: a level loaded from the file in the mode the input's last byte picks, with the
// creep file its waves and pre-placed units name, then played for a few seconds.
// Input: the map file, then the unit file "ini/units/runner.xml", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/Unit.h"
#include "framework/factory/Factory.h"
#include "framework/services/Config.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    static const bool registered = [] {
        Factory::shared().registerType<Unit>("unit");
        Factory::shared().registerType<IndicatorNode>("indicator_node");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    const unsigned int tail = fuzz::tailByte(data, size);
    const int mode = 1 + static_cast<int>(tail % 5);   // 5: a mode without maps
    const char* names[] = {"map0.xml", "map0.xml", "survival_0.xml", "online_0.xml", "map0.xml"};
    engine.addResource(std::string("ini/maps/") + names[mode - 1], parts[0]);
    engine.addResource("ini/units/runner.xml", parts[1]);
    Config::shared().set("isometricValue", "0.7");

    RecordingBattleView view;
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    board->setView(&view);
    view.setBoard(board.get());
    board->loadLevel(0, mode);
    for (int frame = 0; frame < 120; ++frame) {
        board->getWaveGenerator().running = true;
        board->update(frame % 17 == 0 ? 2.0f : 1.0f / 20);
    }
    (void)board->getWaveGenerator().countCreeps();
    board->clear();
    return 0;
}
