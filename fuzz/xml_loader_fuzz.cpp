// The XML node loader: types, templates (files of their own, so cycles between them can form),
// macros, children, menus, actions and events, then a few frames of the scene it built.
// Input: up to three files "a.xml", "b.xml", "c.xml", cut at lines "----".
#include <cstddef>
#include <cstdint>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    xmlLoader::macroses().clear();
    std::vector<std::string> parts = fuzz::splitInput(data, size, 3);
    engine.addResource("a.xml", parts[0]);
    engine.addResource("b.xml", parts[1]);
    engine.addResource("c.xml", parts[2]);

    Scene* scene = Scene::create();
    if (IntrusivePtr<Node> node = xmlLoader::loadNode("a.xml")) scene->addChild(node);
    // Applied over a node that exists already, as screens load their descriptions.
    if (IntrusivePtr<Node> node = Factory::shared().build<Node>("node")) {
        xmlLoader::load("b.xml", node);
        scene->addChild(node);
    }
    Director::getInstance()->runWithScene(scene);
    engine.harness().steps(3);
    engine.harness().step(2.0f);
    xmlLoader::macroses().clear();
    return 0;
}
