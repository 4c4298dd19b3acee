// Skeletons: the JSON and its text atlas, then every animation set, queued and mixed, every skin,
// and frames drawn at the frame rate and with a long frame.
// Input: "hero.json" and "hero.atlas", cut at a line "----".
#include <cstddef>
#include <cstdint>

#include "2d/Scene.h"
#include "base/Director.h"
#include "fuzz/support/FuzzEngine.h"
#include "spine/spine-cocos2dx.h"

// Names are gathered from the loaded skeleton itself, so the input decides which animations and
// skins are run, and the harness steps between the calls advance the scene that holds it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    fuzz::FuzzEngine engine;
    std::vector<std::string> parts = fuzz::splitInput(data, size, 2);
    engine.addResource("hero.json", parts[0]);
    engine.addResource("hero.atlas", parts[1]);

    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    spine::SkeletonAnimation* skeleton = spine::SkeletonAnimation::createWithJsonFile("hero.json", "hero.atlas", 0.5f);
    if (!skeleton) return 0;
    scene->addChild(skeleton);
    skeleton->setDebugBonesEnabled(true);
    skeleton->setDebugSlotsEnabled(true);
    skeleton->setEventListener([](spTrackEntry*, spEvent*) {});
    spSkeletonData* skeletonData = skeleton->getSkeletonData();
    std::vector<std::string> animations, skins;
    // Null skeleton data leaves both lists empty, and the loops over them then do nothing.
    for (int i = 0; skeletonData && i < skeletonData->animationsCount; ++i)
        animations.push_back(skeletonData->animations[i]->name);
    for (int i = 0; skeletonData && i < skeletonData->skinsCount; ++i) skins.push_back(skeletonData->skins[i]->name);

    // Covers each ordered pair, a name with itself included: three animations give nine mixes.
    // They are set before any track starts, so the transitions below can use them.
    for (const std::string& from : animations)
        for (const std::string& to : animations) skeleton->setMix(from, to, 0.2f);
    for (const std::string& name : animations) {
        skeleton->setAnimation(0, name, true);
        // The next pass's setAnimation replaces what track 0 holds, but nothing resets track 1
        // inside the loop, so its queue can grow with each name.
        skeleton->addAnimation(0, name, false, 0.1f);
        skeleton->addAnimation(1, name, false);
        engine.harness().steps(2);
        (void)skeleton->getBoundingBox();
    }
    for (const std::string& name : skins) {
        skeleton->setSkin(name);
        engine.harness().step();
    }
    // Comes before clearTracks so that the long frame meets whatever both tracks still hold; the
    // last step then runs with the tracks empty.
    engine.harness().step(1000.0f);
    skeleton->clearTracks();
    engine.harness().step();
    return 0;
}
