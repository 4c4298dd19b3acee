// Unit files: the description cache with a template, the upgrade table with the card catalogue,
// and a unit built from the file, then walked, aimed, hurt, upgraded and killed for a few frames.
// Input: the unit file, its template ("ini/units/templates/base.xml") and "ini/cards/cards.xml",
// cut at lines "----".
#include <cstddef>
#include <cstdint>

#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/ProgressIndicatorNode.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitInfo.h"
#include "battle/units/UnitUpgrader.h"
#include "framework/factory/Factory.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    // The entry point runs many times in one process; the static initialiser registers the types
    // on the first run only.
    static const bool registered = [] {
        Factory::shared().registerType<Unit>("unit");
        Factory::shared().registerType<IndicatorNode>("indicator_node");
        Factory::shared().registerType<ProgressIndicatorNode>("progressindicator_node");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    engine.addResource("ini/units/fuzz_unit.xml", parts[0]);
    engine.addResource("ini/units/templates/base.xml", parts[1]);
    engine.addResource("ini/cards/cards.xml", parts[2]);
    // The byte is read, not removed, so it also remains the last character of the input's final
    // part. It ranges from 0 to 255, and is 0 for empty input.
    const unsigned int tail = fuzz::tailByte(data, size);

    (void)UnitInfo::shared().getInfo("fuzz_unit");
    UnitUpgrader::shared().load();

    IntrusivePtr<Unit> unit = loadUnit("fuzz_unit", "unit");
    if (!unit) return 0;
    auto board = makeIntrusive<GameBoard>();
    RecordingBattleView view;
    board->setView(&view);
    unit->setBoard(board.get());
    IntrusivePtr<Unit> other = Unit::create();
    other->setBoard(board.get());
    // The byte slides the target along a diagonal: 0 leaves it at the origin, 200 puts it at (200,
    // -200).
    other->setPosition(Vec2(static_cast<float>(tail), -static_cast<float>(tail)));

    unit->setPosition(Vec2(10, 10));
    unit->setRoute({Vec2(0, 0), Vec2(100, 0), Vec2(100, -100)});
    unit->pushEvent(MachineUnit::kEventMove);
    for (int frame = 0; frame < 30; ++frame) {
        // Frames 3, 10, 17 and 24 pass an empty list, so the unit loses its target and gets it
        // back one frame later.
        unit->setTargets(frame % 7 == 3 ? std::vector<IntrusivePtr<Unit>>() : std::vector<IntrusivePtr<Unit>>{other});
        unit->update(1.0f / 30);
        // The unit is hit at frames 0, 5, 10 and so on up to 25, with the last argument true at 0,
        // 10 and 20. The other unit is hit one frame after each of these.
        if (frame % 5 == 0) Unit::applyDamage(unit, 1, other, frame % 10 == 0);
        if (frame % 5 == 1) Unit::applyDamage(other, 1, unit, false);
    }
    // Goes one past the last branch so that an index out of range is tried too: two branches give
    // 0, 1 and 2. The level, tail % 4, stays within 0 to 3 whatever the file defines.
    for (size_t branch = 0; branch < unit->getUpgradeBranches().size() + 1; ++branch) {
        (void)unit->canUpgrade(static_cast<int>(branch));
        (void)unit->getUpgradeParam(static_cast<int>(branch), static_cast<int>(tail % 4), "desc");
        unit->setUpgradeLevel(static_cast<int>(branch), static_cast<int>(tail % 4));
    }
    unit->applyUpgrades();
    unit->pushEvent(MachineUnit::kEventStop);
    unit->pushEvent(MachineUnit::kEventDie);
    // Ten coarse steps add up to 2.5 seconds after the stop and die events, against one second for
    // the 30 fine steps above.
    for (int frame = 0; frame < 10; ++frame) unit->update(0.25f);
    // Locals are destroyed in reverse order, so the unit outlives the view and the local board
    // pointer. Clearing here happens while both still exist.
    unit->clear();
    other->clear();
    return 0;
}
