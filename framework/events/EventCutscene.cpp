/*
 * Shows a Studio file as a scene of its own. The same bytes are read twice, once for the node tree
 * and once for the timeline; the node is centred, started and put in a new scene that replaces the
 * running one. The callback on the last frame then pops that scene. If either half fails to load,
 * the running scene stays.
 */
#include "framework/events/EventCutscene.h"

#include "2d/Scene.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/CSLoader.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {
namespace {

void popAfterCutscene() {
    Director* director = Director::getInstance();
    // With nothing below, a pop would end the game: the cutscene stays on screen instead.
    if (director->getSceneCount() <= 1) {
        logMessage("cutscene ended with no scene below it to return to");
        return;
    }
    director->popScene();
}

} // namespace

void EventCutscene::execute(NodeExt*) {
    if (_path.empty()) return;
    Data data = FileUtils::getInstance()->getDataFromFile(_path);
    if (data.isNull()) return;
    Node* node = CSLoader::createNode(data);
    cocostudio::timeline::ActionTimeline* timeline = CSLoader::createTimeline(data, _path);
    // Without its timeline the scene would never end.
    if (!node || !timeline) return;

    const Size visible = Director::getInstance()->getVisibleSize();
    node->setPosition(visible.width * 0.5f, visible.height * 0.5f);
    // The timeline only advances as an action of the node; with looping off it reaches its last
    // frame once.
    node->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    timeline->setLastFrameCallFunc(popAfterCutscene);

    Scene* scene = Scene::create();
    scene->addChild(node);
    // Replacing keeps the stack depth: with two scenes stacked, the cutscene takes the top place
    // and the pop uncovers the first.
    Director::getInstance()->replaceScene(scene);
}

void EventCutscene::setParam(const std::string& name, const std::string& value) {
    if (name == "path") _path = xmlLoader::substituteMacroses(value);
}

std::string EventCutscene::getParam(const std::string& name) { return name == "path" ? _path : std::string(); }

} // namespace cocos2d
