#pragma once
// The battle board as units see it: where damage, kills and removals are reported, where a
// unit's skills run, and the way to the view. The board proper (levels, waves, targeting) grows
// on this. Units keep a plain pointer to their board: a board takes its units off (or clears
// them) before it goes.
#include "base/Ref.h"

namespace cocos2d {

class BattleView;
class Unit;

class GameBoard : public Ref {
public:
    GameBoard() = default;
    ~GameBoard() override = default;

    virtual void onDamage(Unit* attacker, Unit* target, float dealt);
    virtual void onKill(Unit* killer, Unit* victim);
    virtual void removeUnit(Unit* unit);
    // Runs the unit's skills; true when one of them is active (the unit then skips its frame).
    virtual bool updateUnitSkills(Unit* unit, float dt);

    BattleView* getView() const { return _view; }
    void setView(BattleView* view) { _view = view; }

private:
    BattleView* _view = nullptr;
};

} // namespace cocos2d
