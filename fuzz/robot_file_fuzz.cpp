// Robot files: the "parts" and "skills" elements of a robot's unit file with the hangar cards of
// the catalogue, the parts built and their card values applied, the robot's health standing for
// the player's, and the skill cycle run with every skill the file names; the same file read as
// a creep with effect icons and as a rocket launched at a point.
// Input: the robot file ("ini/units/fuzz_robot.xml"), "ini/cards/cards.xml" and the file a skill
// places ("ini/units/fuzz_skill.xml"), cut at lines "----".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/GameBoard.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitRocket.h"
#include "battle/units/UnitUpgrader.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "cards/CardsController.h"
#include "framework/factory/Factory.h"
#include "fuzz/support/FuzzEngine.h"
#include "profile/ScoreCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    static const bool registered = [] {
        Factory& factory = Factory::shared();
        factory.registerType<Unit>("unit");
        factory.registerType<UnitRobot>("robot");
        factory.registerType<UnitRocket>("unitrocket");
        factory.registerType<UnitWithFadeEffects>("creep");
        factory.registerType<IndicatorNode>("indicator_node");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    engine.addResource("ini/units/fuzz_robot.xml", parts[0]);
    engine.addResource("ini/cards/cards.xml", parts[1]);
    engine.addResource("ini/units/fuzz_skill.xml", parts[2]);
    const unsigned int tail = fuzz::tailByte(data, size);

    UnitUpgrader::shared().load();
    CardsController& cards = CardsController::shared();
    std::vector<std::string> fitted;
    for (const auto& entry : cards.getCardsByType(kCardHangar)) {
        cards.addCard(entry.first, 1 + static_cast<int>(tail % 3));
        fitted.push_back(entry.first);
    }
    cards.setDeckCards(fitted, kCardHangar);

    auto board = makeIntrusive<GameBoard>();
    RecordingBattleView view;
    board->setView(&view);
    ScoreCounter::shared().setScore(kScoreHealth, 20, false);

    IntrusivePtr<UnitRobot> robot(dynamic_cast<UnitRobot*>(loadUnit("fuzz_robot", "robot").get()));
    if (robot) {
        robot->setUseAsHealth(true);
        robot->setBoard(board.get());
        robot->setUseAsHealth(tail % 2 == 0);
        robot->buildParts();
        robot->applyPartsParams();
        for (float health : {robot->getMaxHealth() - 1, robot->getMaxHealth() / 2, 1.0f, 0.0f}) robot->setHealth(health);
        std::vector<std::string> names;
        for (const auto& skill : robot->getRobotSkills()) names.push_back(skill.first);
        names.push_back("no_such_skill");
        for (size_t i = 0; i < names.size(); ++i) {
            robot->prepareSkill(names[i]);
            const float step = static_cast<float>(tail) * static_cast<float>(i + 1);
            (void)robot->checkSkillTarget(Vec2(step, -step));
            robot->activateSkill(Vec2(step, step / 2));
            robot->update(0.5f);
            robot->resetSkill();
        }
        robot->pushEvent(MachineUnit::kEventDie);
        for (int frame = 0; frame < 8; ++frame) robot->update(0.25f);
    }

    IntrusivePtr<UnitWithFadeEffects> creep(dynamic_cast<UnitWithFadeEffects*>(loadUnit("fuzz_robot", "creep").get()));
    if (creep) {
        for (int kind = 0; kind < UnitDamageParams::kKindCount; ++kind) {
            creep->getDamageParams().states[kind].time = static_cast<float>((tail >> kind) & 1) * 2;
            creep->getDamageParams().states[kind].total = 1;
        }
        for (int frame = 0; frame < 12; ++frame) creep->update(0.2f);
    }

    IntrusivePtr<UnitRocket> rocket(dynamic_cast<UnitRocket*>(loadUnit("fuzz_skill", "unitrocket").get()));
    if (rocket) {
        rocket->setTargetPoint(Vec2(static_cast<float>(tail), 50));
        rocket->setDirection(Vec2(0, 1));
        rocket->enterState(MachineUnit::kStateCocking);
        for (int frame = 0; frame < 4; ++frame) rocket->update(0.25f);
    }
    board->clear();
    if (robot) robot->releaseSelf();
    return 0;
}
