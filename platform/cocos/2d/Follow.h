#pragma once
#include "2d/Action.h"
#include "math/Geometry.h"

namespace cocos2d {

// Keeps the followed node at the window centre by moving the target (a layer holding it). With
// a boundary the target stays where the boundary still covers the window; an axis narrower than
// the window is centred. Done once the followed node stops running.
class Follow : public Action {
public:
    static Follow* create(Node* followedNode, const Rect& rect = Rect::ZERO);
    bool initWithTarget(Node* followedNode, const Rect& rect = Rect::ZERO);
    Follow* clone() const override;
    Follow* reverse() const override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    bool isBoundarySet() const { return _boundarySet; }

protected:
    Follow() = default;
    ~Follow() override;
    Node* _followedNode = nullptr;
    Rect _worldRect;
    bool _boundarySet = false;
};

} // namespace cocos2d
