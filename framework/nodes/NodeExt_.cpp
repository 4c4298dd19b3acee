/*
 * Sends init to Node, as both bases declare one.
 */
#include "framework/nodes/NodeExt_.h"

namespace cocos2d {

IntrusivePtr<NodeExt_> NodeExt_::create() { return make<NodeExt_>(); }

bool NodeExt_::init() { return Node::init(); }

} // namespace cocos2d
