#pragma once
// What the battle model asks of whoever shows it. The battle screen implements it; headless
// runs and tests use RecordingBattleView. The model reaches nothing of the screen, the sound or
// the renderer except through this.
#include <string>

#include "math/Vec2.h"

namespace cocos2d {

class Node;
class Unit;

class BattleView {
public:
    virtual ~BattleView() = default;

    virtual void onLevelStarted() = 0;
    virtual void onUnitCreated(Unit* unit) = 0;
    virtual void onUnitDied(Unit* unit) = 0;
    virtual void onUnitRevived(Unit* unit) = 0;
    virtual void onWaveStarted(int wave) = 0;
    virtual void onWaveFinished() = 0;
    virtual void panCameraTo(const Vec2& point) = 0;
    // Shot effects between two units; an empty description shows nothing.
    virtual void addShootEffects(Unit* shooter, Unit* target, const std::string& description) = 0;
    // The map's "objects" node: units are drawn there ordered by z.
    virtual void addUnitNode(Node* node, int zOrder) = 0;
    virtual void removeUnitNode(Node* node) = 0;
    // A sound of the battle; the id to stop it with, -1 when nothing plays.
    virtual int playSound(const std::string& file, bool loop) = 0;
    virtual void stopSound(int id) = 0;
};

} // namespace cocos2d
