#pragma once
// A menu that can be described in XML ("menuext").
#include "2d/Menu.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class MenuExt : public Menu, public NodeExt {
public:
    MenuExt() = default;
    static IntrusivePtr<MenuExt> create();
    bool init() override;
};

} // namespace cocos2d
