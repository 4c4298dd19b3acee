// Action texts come from content: any bytes must build an action or nothing, within bounded
// depth and memory. Also runs what was built on a node for a few steps.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/Ref.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/services/IntrusivePtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        cocos2d::IntrusivePtr<cocos2d::Action> action = xmlLoader::buildAction(text);
        if (action) {
            cocos2d::IntrusivePtr<cocos2d::Node> node(cocos2d::Node::create());
            // Driven by hand: no director or action manager is needed for a few steps.
            action->startWithTarget(node);
            for (int i = 0; i < 4 && !action->isDone(); ++i) action->step(0.25f);
        }
    }
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
