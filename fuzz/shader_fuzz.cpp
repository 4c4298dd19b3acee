// Shader sources: any bytes as a custom shader's ".vsh" and ".fsh" files must make a program (or
// none) without harm, set on a sprite that is drawn, then reloaded as after a lost renderer.
// Input: the vertex source, then the fragment source, cut at a line "----".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "framework/services/CustomShadersCache.h"
#include "fuzz/support/FuzzEngine.h"
#include "renderer/GLProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("shaders/fuzz.vsh", parts[0]);
    engine.addResource("shaders/fuzz.fsh", parts[1]);
    IntrusivePtr<GLProgram> program = CustomShadersCache::shared().create("shaders/fuzz");
    if (!program) return 0;
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create();
    sprite->setTextureRect(Rect(0, 0, 8, 8));
    sprite->setGLProgram(program.get());
    scene->addChild(sprite);
    Director::getInstance()->runWithScene(scene);
    program->setUniformLocationWith1f(program->getUniformLocation("u_amount"), 0.5f);
    engine.harness().steps(2);
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("event_renderer_recreated");
    engine.harness().steps(1);
    return 0;
}
