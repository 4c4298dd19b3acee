#pragma once
// A plain node that can be described in XML ("nodeext").
#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class NodeExt_ : public Node, public NodeExt {
public:
    NodeExt_() = default;
    static IntrusivePtr<NodeExt_> create();
    bool init() override;
};

} // namespace cocos2d
