/*
 * Builds the fixture shared by online fuzz targets in three steps: register the game types, put
 * the level's files into the engine, then make a board that loads them. The order matters, because
 * the board reads its level while it is being made. Names tie the files together, so a rename must
 * be made in each file that uses it.
 */
#pragma once
// A small duel level for the online fuzz targets: a route, two tower places, creeps, a tower,
// an ability, a hero and a bonus item that the boards know by name.
#include "app/GameTypes.h"
#include "battle/RecordingBattleView.h"
#include "framework/services/Config.h"
#include "fuzz/support/FuzzEngine.h"
#include "online/GameBoardOnline.h"

namespace fuzz {

inline void registerGameTypesOnce() {
    // A function-local static runs its initialiser once per process, so calling this for every
    // input registers the types a single time.
    static const bool registered = [] {
        cocos2d::registerGameTypes();
        return true;
    }();
    (void)registered;
}

inline void addOnlineLevel(FuzzEngine& engine) {
    // The grid's 8 columns and 4 rows of 100x100 cells cover 800x400, the map size makeOnlineBoard
    // gives the view; change both together.
    engine.addResource("ini/maps/online_0.xml",
                       R"(<map><routes><route name="0" type="earth"><main><p x="0" y="100"/><p x="400" y="100"/>)"
                       R"(<p x="800" y="100"/></main></route></routes><towerplaces><place x="100" y="200" active="yes"/>)"
                       R"(<place x="300" y="200" active="yes"/></towerplaces><normal startscore="300" healths="20"/>)"
                       R"(<waves><wave defaultname="creep" count="2" defaultdelay="1" defaulthealthrate="1"/></waves>)"
                       R"(<grid rows="4" cols="8" cellsize="100x100" grid="11111111111111111111111111111111"/></map>)");
    // The wave's defaultname "creep" refers to this file.
    engine.addResource("ini/units/creep.xml",
                       R"(<unit type="unit" unittype="creep" velocity="20" health="10"><machine_unit start_state="stop">)"
                       R"(<transitions><stop move="move"/><move stop="stop"/><move die="death"/><stop die="death"/>)"
                       R"(<death stop="stop"/></transitions><params><state_death duration="0.5"/></params></machine_unit>)"
                       R"(</unit>)");
    engine.addResource("ini/units/gun.xml", R"(<unit type="unit" unittype="tower" health="50" radius="120"/>)");
    engine.addResource("ini/units/trio.xml", R"(<unit type="unit" unittype="desant" health="5"/>)");
    engine.addResource("ini/units/hero1.xml", R"(<unit type="hero" unittype="hero" health="80"/>)");
    engine.addResource("ini/units/bomb.xml", R"(<unit type="unit" unittype="skill" health="1"/>)");
    // The card names gun, trio and hero1 match the unit files above.
    engine.addResource("ini/cards/cards.xml",
                       R"(<cardsconfig><cards><tower name="gun" rarity="0" paramcollection="cost:100"/>)"
                       R"(<ability name="trio" rarity="0" target="road" paramcollection="cost:30"/>)"
                       R"(<hero name="hero1" rarity="0" paramcollection="cost:40"/></cards></cardsconfig>)");
    engine.addResource("ini/bonusitems.xml", R"(<bonusitems><bomb default="1"/></bonusitems>)");
}

// A board of the side on the level of addOnlineLevel, shown by the view; attempt 0.
inline cocos2d::IntrusivePtr<cocos2d::GameBoardOnline> makeOnlineBoard(int side, cocos2d::RecordingBattleView& view,
                                                                       bool bot) {
    using namespace cocos2d;
    // Set before the board exists, so that loading already sees this value.
    Config::shared().set("isometricValue", "1");
    view.setMapSize(Size(800, 400));
    IntrusivePtr<GameBoardOnline> board = makeIntrusive<GameBoardOnline>(side);
    // The board gets the address of the caller's view, so the view has to outlive the board's use
    // of it. Both directions are linked before loading starts.
    board->setView(&view);
    view.setBoard(board.get());
    if (bot) board->runBot();
    board->setAttempt(0);
    board->loadLevel(0, 4);
    board->onLevelLoaded();
    return board;
}

} // namespace fuzz
