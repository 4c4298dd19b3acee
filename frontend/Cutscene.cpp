/*
 * Plays a dialog scene driven by the timeline's frame events and by taps. loadCutscene builds the
 * scene, starts the timeline and reads the lines into groups; "startDialog" then shows the first
 * line of the front group. Lines are consumed: advance erases the current one from the front of
 * _groups and shows the next, so the front line is the one on screen while _typing is set. Once no
 * groups are left, advance starts the closing animation and the boss, and the "finish" event pops
 * the scene.
 */
#include "frontend/Cutscene.h"

#include <cstdio>

#include "2d/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"
#include "cocostudio/ActionTimeline/Frame.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/Text.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/Language.h"
#include "ui/UIText.h"
#include "base/ReadLimits.h"

namespace cocos2d {

namespace {

// Only the first character counts: "1", "true" and "Yes" are true, while "0", "false" and an empty
// value are false. The fallback is for a missing attribute alone.
bool readFlag(const pugi::xml_attribute& attribute, bool fallback) {
    if (!attribute) return fallback;
    const char c = attribute.as_string()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Group numbers far beyond any scene's would only make empty groups.
const int kMaxGroup = limits::kCutsceneGroup;

void setLabelText(Node* label, const std::string& text) {
    // ui::Text contains a Label but is not derived from one, so both kinds need a cast of their
    // own. A node of another type keeps its content.
    if (auto* widget = dynamic_cast<ui::Text*>(label)) widget->setString(text);
    else if (auto* plain = dynamic_cast<Label*>(label)) plain->setString(text);
}

} // namespace

IntrusivePtr<Cutscene> loadCutscene(const std::string& scenePath, const std::string& dataPath) {
    IntrusivePtr<Node> node(CSLoader::createNode(scenePath));
    IntrusivePtr<Cutscene> scene(dynamic_cast<Cutscene*>(node.get()));
    if (!scene) return scene;
    scene->onCsbLoaded(scenePath);
    scene->loadData(dataPath);
    return scene;
}

Cutscene::~Cutscene() {
    // The frame callback captures this scene, and the timeline is shared with the action system,
    // so the link is cut before the scene goes.
    if (_timeline) _timeline->clearFrameEventCallFunc();
    // The purge below spares frames that a sprite still holds, so the children are released before
    // it.
    removeAllChildren();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

bool Cutscene::init() {
    if (!Scene::init()) return false;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void Cutscene::onEnter() {
    Scene::onEnter();
    AudioEngine::shared().playMusic("##music_cutscene##");
}

void Cutscene::onCsbLoaded(const std::string& path) { setupTimeline(path); }

ui::Widget::ccWidgetClickCallback Cutscene::onLocateClickCallback(const std::string& name) {
    if (name == "onSkipPressed") return [](Ref*) { Director::getInstance()->popScene(); };
    return NodeCsb::onLocateClickCallback(name);
}

void Cutscene::setupTimeline(const std::string& path) {
    _timeline = CSLoader::createTimeline(path);
    if (!_timeline) return;
    // Running the action binds the timeline to the nodes it animates, so this comes before play.
    runAction(_timeline.get());
    _timeline->play("begin", false);
    _timeline->setFrameEventCallFunc([this](cocostudio::timeline::Frame* frame) {
        if (auto* event = dynamic_cast<cocostudio::timeline::EventFrame*>(frame)) onFrameEvent(event->getEvent());
    });
}

void Cutscene::loadData(const std::string& path) {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    loadDialogs(root);
    _boss = root.child("boss").text().as_string();
    _endAnimation = root.child("end_animation").text().as_string();
    // Needs _boss, which is read just above.
    loadBoss();
}

void Cutscene::loadDialogs(const pugi::xml_node& root) {
    _userSkipEnabled = readFlag(root.attribute("enableUserSkipReplica"), true);
    for (pugi::xml_node line : root.child("dialogs").children()) {
        if (line.type() != pugi::node_element) continue;
        CutsceneReplica replica;
        // The element's name is the speaker: showReplica looks for a child of "background" with
        // that name.
        replica.speaker = line.name();
        replica.text = line.text().as_string();
        replica.pause = readFlag(line.attribute("pause"), false);
        // A line without the attribute goes to group 1. A value that is not a number reads as 0,
        // which addReplica also moves to group 1.
        addReplica(line.attribute("group") ? line.attribute("group").as_int(1) : 1, replica);
    }
}

void Cutscene::addReplica(int group, const CutsceneReplica& replica) {
    // Groups count from 1; a number out of range joins the nearest end.
    if (group < 1) group = 1;
    if (group > kMaxGroup) group = kMaxGroup;
    const size_t index = static_cast<size_t>(group - 1);
    // Group 3 added to an empty list gives index 2 and a size of 3; groups 1 and 2 stay empty
    // until lines arrive, and dropEmptyGroups passes over those still empty when they reach the
    // front.
    if (_groups.size() <= index) _groups.resize(index + 1);
    _groups[index].push_back(replica);
}

void Cutscene::loadBoss() {
    if (_boss.empty()) return;
    const std::string path = "cocoscenes/cutscenes/boss_room/units/" + _boss + ".csb";
    _bossNode = CSLoader::createNode(path);
    // The boss needs both its own node and a "background" to stand on. If either is missing,
    // _bossTimeline stays null and showBoss does nothing.
    Node* background = getChildByName("background");
    if (!_bossNode || !background) {
        _bossNode.reset();
        return;
    }
    _bossTimeline = CSLoader::createTimeline(path);
    background->addChild(_bossNode.get());
    if (_bossTimeline) _bossNode->runAction(_bossTimeline.get());
}

void Cutscene::showBoss() {
    if (_boss.empty() || !_bossTimeline || !_bossTimeline->IsAnimationInfoExists("show")) return;
    _bossTimeline->play("show", false);
}

void Cutscene::onFrameEvent(const std::string& event) {
    if (event == "startDialog") {
        dropEmptyGroups();
        showReplica();
    } else if (event == "endDialog") {
        advance(true);
    } else if (event == "finish") {
        Director::getInstance()->popScene();
    }
}

void Cutscene::dropEmptyGroups() {
    while (!_groups.empty() && _groups.front().empty()) _groups.erase(_groups.begin());
    // An empty _typing means that no line is on screen; advance then erases nothing and only
    // checks for the end.
    _typing.reset();
}

void Cutscene::showReplica() {
    // A line whose speaker is not in the scene is passed over, so taps and "endDialog" always
    // have a line to move on from.
    while (!_groups.empty() && !_groups.front().empty()) {
        const CutsceneReplica replica = _groups.front().front();
        Node* background = getChildByName("background");
        Node* speaker = background ? background->getChildByName(replica.speaker) : nullptr;
        Node* bubble = speaker ? speaker->getChildByName("speechBubble") : nullptr;
        if (!bubble) {
            std::printf("Cutscene: no speaker \"%s\" with a speech bubble; the line is skipped\n", replica.speaker.c_str());
            _groups.front().erase(_groups.front().begin());
            continue;
        }
        const std::string text = Language::shared().string(replica.text);
        // Hidden before the new one is shown, because a speaker with two lines in a row uses the
        // same bubble for both.
        if (_bubble) _bubble->setVisible(false);
        _bubble = bubble;
        _bubble->setVisible(true);
        _typing = TypeAction::create(text, kSecondsPerCharacter);
        if (Node* label = bubble->getChildByName("textLabel")) {
            setLabelText(label, " ");
            // The label may still be running the typing of an earlier line, which would write over
            // the new text.
            label->stopAllActions();
            if (_typing) label->runAction(_typing.get());
        }
        // The timeline waits here until advance resumes it.
        if (replica.pause && _timeline && _timeline->isPlaying()) _timeline->pause();
        return;
    }
    // Every line of the group was passed over: the group is done, and so may be the scene.
    if (_timeline && !_timeline->isPlaying()) _timeline->resume();
    dropEmptyGroups();
    // Typing was reset just above, so this call goes straight to the ending and cannot come back
    // into showReplica.
    if (_groups.empty()) advance(true);
}

// Moves on from the current line. An unforced call during typing only stops the typing and keeps
// the line, so a tap then takes a second one to pass it. The result is false when groups remain
// but no line is showing; the touch is then not claimed.
bool Cutscene::advance(bool force) {
    if (_typing) {
        if (!_typing->isDone()) {
            _typing->stop();
            if (!force) return true;
        }
        if (!_groups.empty() && !_groups.front().empty()) _groups.front().erase(_groups.front().begin());
        if (_timeline && !_timeline->isPlaying()) {
            // Looks at the line that is now in front. With two pausing lines in a group, the
            // timeline stays paused after the first and resumes after the second, when the group
            // is empty.
            if (_groups.empty() || _groups.front().empty() || !_groups.front().front().pause) _timeline->resume();
        }
        if (!_groups.empty() && !_groups.front().empty()) {
            showReplica();
            return true;
        }
        if (_bubble) _bubble->setVisible(false);
        // The next group is not opened here; it waits for its own "startDialog" event.
        dropEmptyGroups();
    }
    if (_groups.empty()) {
        // A later "endDialog" event can arrive here again, so the flag keeps the ending from
        // starting twice.
        if (!_ending) {
            _ending = true;
            if (_timeline && !_endAnimation.empty() && _timeline->IsAnimationInfoExists(_endAnimation))
                _timeline->play(_endAnimation, false);
            // Taps are of no use from here on; the closing part runs on frame events alone.
            getEventDispatcher()->removeEventListenersForTarget(this);
            showBoss();
        }
        return true;
    }
    return false;
}

bool Cutscene::onTouchBegan(Touch*, Event*) {
    // This blocks taps only: "endDialog" events still move the lines on.
    if (!_userSkipEnabled) return false;
    return advance(false);
}

} // namespace cocos2d
