#pragma once
#include "2d/Node.h"

namespace cocos2d {

// Root of a screen. Anchored at its centre with the anchor ignored for position, so its
// position names its bottom-left corner while scale and rotation pivot on the middle.
class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithSize(const Size& size);
    bool init() override;
    virtual bool initWithSize(const Size& size);
    std::string getDescription() const override { return "<Scene>"; }
    // Transition scenes answer true; the director treats them specially at a switch.
    virtual bool isTransitionScene() const { return false; }

protected:
    Scene();
};

} // namespace cocos2d
