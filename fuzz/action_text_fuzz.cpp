// Action texts come from content: any bytes must build an action or nothing, within bounded
// depth and memory. What was built also runs a few steps on a label and on a sprite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/Action.h"
#include "2d/Label.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/Ref.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/services/IntrusivePtr.h"

namespace {

// Driven by hand: no director or action manager is needed for a few steps.
void runOn(cocos2d::Action* action, cocos2d::Node* target) {
    if (!action || !target) return;
    cocos2d::IntrusivePtr<cocos2d::Action> hold(action);
    cocos2d::IntrusivePtr<cocos2d::Node> node(target);
    action->startWithTarget(target);
    for (int i = 0; i < 4 && !action->isDone(); ++i) action->step(0.25f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        cocos2d::IntrusivePtr<cocos2d::Action> action = xmlLoader::buildAction(text);
        if (action) {
            cocos2d::Label* label = cocos2d::Label::create();
            label->setString("12");
            runOn(action->clone(), label);
            runOn(action, cocos2d::Sprite::create());
        }
    }
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
