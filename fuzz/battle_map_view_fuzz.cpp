// The battle map as the screen builds it: a level file loaded through the map layer (picture,
// decorations, animations, tower places, game parameters), the decoration description it names,
// then shot-effect descriptions between two units, played for a few seconds.
// Input: the map file, the decoration file "ini/maps/animations/rock.xml", "ini/gameparams.xml"
// and one shot-effect description per line, cut at lines "----".
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "2d/Scene.h"
#include "base/Director.h"
#include "battle/GameBoard.h"
#include "battle/units/Unit.h"
#include "battlescreen/GameLayer.h"
#include "battlescreen/ShootsEffects.h"
#include "framework/factory/Factory.h"
#include "framework/services/Config.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    static const bool registered = [] {
        Factory::shared().registerType<Unit>("unit");
        return true;
    }();
    (void)registered;

    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 4);
    const unsigned int tail = fuzz::tailByte(data, size);
    engine.addResource("ini/maps/map0.xml", parts[0]);
    engine.addResource("ini/maps/animations/rock.xml", parts[1]);
    engine.addResource("ini/gameparams.xml", parts[2]);
    Config::shared().set("isometricValue", tail % 3 == 0 ? "0" : "0.7");
    Config::shared().set("scrollerEnabled", tail % 2 == 0 ? "yes" : "no");

    IntrusivePtr<Scene> scene(Scene::create());
    Director::getInstance()->runWithScene(scene);
    IntrusivePtr<GameBoard> board = makeIntrusive<GameBoard>();
    {
        IntrusivePtr<GameLayer> layer = make<GameLayer>(nullptr, board.get());
        if (!layer) return 0;
        board->setView(layer.get());
        scene->addChild(layer);
        board->loadLevel(0, 1 + static_cast<int>(tail % 2));
        layer->panCameraTo(Vec2(static_cast<float>(tail), 300));

        IntrusivePtr<Unit> shooter = Unit::create();
        IntrusivePtr<Unit> target = Unit::create();
        shooter->setBoard(board.get());
        target->setBoard(board.get());
        shooter->setRadius(static_cast<float>(tail % 200));
        target->getDamageParams().states[UnitDamageParams::kElectro].value = 1;
        target->getDamageParams().states[UnitDamageParams::kFire].value = 1;
        target->getDamageParams().states[UnitDamageParams::kVelocity] = {1, 1, 1};
        layer->getObjects()->addChild(shooter);
        layer->getObjects()->addChild(target);
        std::istringstream lines(parts[3]);
        std::string description;
        int frame = 0;
        while (std::getline(lines, description) && frame < 200) {
            target->getParamCollection().parse(description);
            layer->addShootEffects(shooter, target, description);
            engine.harness().step(frame % 7 == 0 ? 1.0f : 1.0f / 20);
            ++frame;
        }
        engine.harness().run(2.0f, 1.0f / 10);
        layer->removeFromParent();
        board->setView(nullptr);
    }
    board->clear();
    return 0;
}
