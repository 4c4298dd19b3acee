// Waves elements: the timetable read from the element and run on a board of two routes, finite
// or without end as the input's last byte says.
// Input: the waves element, then the unit file "ini/units/runner.xml", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/WaveGenerator.h"
#include "battle/units/Unit.h"
#include "framework/factory/Factory.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    static const bool registered = [] {
        Factory::shared().registerType<Unit>("unit");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("ini/units/runner.xml", parts[1]);
    const unsigned int tail = fuzz::tailByte(data, size);

    pugi::xml_document doc;
    doc.load_buffer(parts[0].data(), parts[0].size());

    RecordingBattleView view;
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    board->setView(&view);
    TripleRoute route;
    route.type = 1;
    route.main = {Vec2(0, 0), Vec2(50, 0)};
    route.left = {Vec2(0, 5), Vec2(50, 5)};
    route.right = {Vec2(0, -5), Vec2(50, -5)};
    board->setRoutes({route, route});
    WaveGenerator& waves = board->getWaveGenerator();
    waves.load(doc.document_element(), (tail & 1) != 0);
    waves.start();
    for (int frame = 0; frame < 200; ++frame) {
        if (frame % 3 == 0) waves.running = true;
        board->update(frame % 13 == 0 ? 5.0f : 0.1f);
    }
    (void)waves.countCreeps();
    board->clear();
    return 0;
}
