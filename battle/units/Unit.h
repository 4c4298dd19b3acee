#pragma once
// A battle unit described by "ini/units/<name>.xml". Only what the cards need to make one from
// a card; the battle's unit brings its state machine, movement and damage.
#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Unit : public Node, public NodeExt {
public:
    static IntrusivePtr<Unit> create();

    bool init() override;
};

} // namespace cocos2d
