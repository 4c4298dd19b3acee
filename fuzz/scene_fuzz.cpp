// Our scene files: the node tree with its layout, and the timeline played through every named
// animation, looping and not, at the frame rate and with a long frame.
#include <cstddef>
#include <cstdint>

#include <pugixml.hpp>

#include "2d/Scene.h"
#include "base/Director.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/CSLoader.h"
#include "fuzz/support/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    using cocostudio::timeline::ActionTimeline;
    fuzz::FuzzEngine engine;
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine.addResource("scene.csb", text);

    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Node* root = CSLoader::createNodeWithVisibleSize("scene.csb");
    ActionTimeline* timeline = CSLoader::createTimeline("scene.csb");
    if (!root || !timeline) return 0;
    scene->addChild(root);
    root->runAction(timeline);
    timeline->setFrameEventCallFunc([](cocostudio::timeline::Frame*) {});
    timeline->setLastFrameCallFunc([] {});
    engine.harness().step();

    // The game plays its animations by name; the names are only in the file.
    std::vector<std::string> names;
    pugi::xml_document doc;
    if (doc.load_buffer(text.data(), text.size()))
        for (pugi::xml_node animation : doc.child("Scene").child("Timeline").children("Animation"))
            names.push_back(animation.attribute("name").value());

    const bool loop = fuzz::tailByte(data, size) & 1;
    timeline->gotoFrameAndPlay(0, loop);
    engine.harness().steps(3);
    engine.harness().step(1000.0f);
    for (const std::string& name : names) {
        timeline->play(name, loop);
        engine.harness().steps(2);
        engine.harness().step(1000.0f);
        engine.harness().steps(2);
    }
    timeline->gotoFrameAndPause(timeline->getDuration());
    timeline->resume();
    engine.harness().steps(2);
    return 0;
}
