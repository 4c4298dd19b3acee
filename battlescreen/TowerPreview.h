#pragma once
// A tower's range circle and, over a free tower place while its card is dragged, the tower
// itself. What each event shows is up to "ini/gamescene/towerpreview.xml".
#include <string>

#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class TowerPreview : public Node, public NodeExt {
public:
    TowerPreview() = default;
    ~TowerPreview() override;
    // radius 0: the tower's own radius from its unit description.
    static IntrusivePtr<TowerPreview> create(const std::string& towerName, float radius);

    Node* asNode() override { return this; }
    bool init() override { return Node::init(); }
    using Node::init;
    bool init(const std::string& towerName, float radius);

    void showRadius();
    void showTower();
    void hideRadius();
    void hideTower();
    void destroy();
};

} // namespace cocos2d
