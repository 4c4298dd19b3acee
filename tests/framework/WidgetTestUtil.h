#pragma once
// What the widget tests share: a headless harness over the widget fixtures (images, hot keys)
// and the audio fixtures (the click sound), a running scene named "main", and small readers of
// what the engine recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "audio/include/AudioEngine.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "framework/loader/XmlMacros.h"
#include "testing/Harness.h"

namespace widgettest {

inline platform::test::HarnessOptions options() {
    platform::test::HarnessOptions o;
    o.resourceRoots = {"tests/fixtures/framework/widgets", "tests/fixtures/framework/audio"};
    return o;
}

class WidgetTest : public ::testing::Test {
protected:
    WidgetTest() : harness(options()) {
        scene = cocos2d::Scene::create();
        scene->setName("main");
        cocos2d::Director::getInstance()->runWithScene(scene);
        harness.step();
        xmlLoader::setMacro("sound_button", "sound/click.wav");
        platform::audio::clearCalls();
    }

    // Paths of the sounds started so far.
    static std::vector<std::string> soundsPlayed() {
        std::vector<std::string> paths;
        for (const platform::audio::Call& call : platform::audio::calls())
            if (call.op == "play2d") paths.push_back(call.path);
        return paths;
    }

    platform::test::Harness harness;
    cocos2d::Scene* scene = nullptr;
};

} // namespace widgettest
