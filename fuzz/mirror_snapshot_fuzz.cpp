// The opponent's states come from the peer: any snapshot text, applied to the opponent's board
// several times over a few frames, must mirror only what the level and the catalogue know, keep
// within the map and within the mirror's caps, and never touch the local player's gears.
#include <cstddef>
#include <cstdint>

#include "app/GameTypes.h"
#include "battle/RecordingBattleView.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "framework/services/Config.h"
#include "framework/services/RapidJsonNode.h"
#include "fuzz/OnlineFuzzLevel.h"
#include "online/GameBoardOnline.h"
#include "online/GameStateSnapshot.h"
#include "profile/ScoreCounter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::registerGameTypesOnce();
    fuzz::FuzzEngine engine;
    fuzz::addOnlineLevel(engine);
    RecordingBattleView view;
    IntrusivePtr<GameBoardOnline> board = fuzz::makeOnlineBoard(1, view, false);
    ScoreCounter::shared().setScore(kScoreGears, 7);

    RapidJsonNode object;
    object.parse(std::string(reinterpret_cast<const char*>(data), size));
    GameStateSnapshot snapshot;
    snapshot.read(object);
    snapshot.sessionid = fuzz::tailByte(data, size) % 3 == 0 ? snapshot.sessionid : 0;
    for (int round = 0; round < 3; ++round) {
        snapshot.id = round;
        board->applySnapshot(snapshot);
        board->update(0.1f);
    }
    if (board->getMirroredCreeps().size() > GameBoardOnline::kMaxMirroredCreeps) __builtin_trap();
    if (board->getMirroredTowers().size() > GameBoardOnline::kMaxMirroredTowers) __builtin_trap();
    if (board->getMirroredHeroes().size() > GameBoardOnline::kMaxMirroredHeroes) __builtin_trap();
    for (const auto& tower : board->getMirroredTowers()) {
        const Vec2 p = tower->getPosition();
        if (p.x < 0 || p.x > 800 || p.y < 0 || p.y > 400) __builtin_trap();
    }
    if (ScoreCounter::shared().getScore(kScoreGears) != 7) __builtin_trap();
    GameBoardOnline::stopSync();
    board->clear();
    return 0;
}
