#pragma once
// A spot of the battle map where a tower can be built. The map layer names and numbers it; only
// an active spot loads its look (an opponent's spot in a duel has a look of its own).
#include <string>

#include "2d/Node.h"
#include "battle/TowerPlaceInfo.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class TowerPlace : public Node, public NodeExt {
public:
    TowerPlace() = default;
    ~TowerPlace() override;
    static IntrusivePtr<TowerPlace> create(const TowerPlaceInfo& info);

    Node* asNode() override { return this; }
    bool init() override { return Node::init(); }
    using Node::init;
    bool init(const TowerPlaceInfo& info);

    virtual int getIndex() const { return _index; }
    virtual void setIndex(int index) { _index = index; }
    virtual std::string getTowerAngles() const { return _towerAngles; }
    virtual void setTowerAngles(const std::string& angles) { _towerAngles = angles; }
    virtual bool isActive() const { return _active; }
    virtual void activate();

    bool isOpponent() const { return _opponent; }
    void showIdle();
    void hideIdle();

private:
    void loadLook();

    int _index = 0;
    std::string _towerAngles;
    bool _active = true;
    bool _opponent = false;
};

} // namespace cocos2d
