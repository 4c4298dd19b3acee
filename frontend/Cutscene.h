#pragma once
// A Studio scene played before a level: its timeline's frame events open groups of lines shown
// in speech bubbles over the characters, may pause while a line waits for a tap, and end the
// scene. The lines, an optional boss and the closing animation come from a cutscene XML file.
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "2d/Scene.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "framework/nodes/NodeCsb.h"
#include "framework/nodes/TypeAction.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Touch;
class Event;

struct CutsceneReplica {
    std::string speaker;
    std::string text;
    bool pause = false;
};

class Cutscene : public Scene, public NodeCsb {
public:
    static constexpr float kSecondsPerCharacter = 0.02f;

    Cutscene() = default;
    ~Cutscene() override;

    bool init() override;
    void onEnter() override;
    void onCsbLoaded(const std::string& path) override;
    ui::Widget::ccWidgetClickCallback onLocateClickCallback(const std::string& name) override;

    // The timeline of the scene file, started on "begin".
    void setupTimeline(const std::string& path);
    // Reads the cutscene XML; a missing file leaves no lines.
    void loadData(const std::string& path);
    void loadDialogs(const pugi::xml_node& root);
    void addReplica(int group, const CutsceneReplica& replica);

    void onFrameEvent(const std::string& event);
    bool advance(bool force);
    bool onTouchBegan(Touch* touch, Event* event);

    const std::vector<std::vector<CutsceneReplica>>& getGroups() const { return _groups; }
    bool isUserSkipEnabled() const { return _userSkipEnabled; }
    const std::string& getBoss() const { return _boss; }
    const std::string& getEndAnimation() const { return _endAnimation; }
    Node* getBubble() const { return _bubble; }
    TypeAction* getTyping() const { return _typing.get(); }
    cocostudio::timeline::ActionTimeline* getTimeline() const { return _timeline.get(); }
    bool isEnding() const { return _ending; }

private:
    void dropEmptyGroups();
    void showReplica();
    void loadBoss();
    void showBoss();

    bool _userSkipEnabled = true;
    std::vector<std::vector<CutsceneReplica>> _groups;
    Node* _bubble = nullptr;   // a node of the scene's own tree
    IntrusivePtr<TypeAction> _typing;
    IntrusivePtr<Node> _bossNode;
    IntrusivePtr<cocostudio::timeline::ActionTimeline> _bossTimeline;
    IntrusivePtr<cocostudio::timeline::ActionTimeline> _timeline;
    std::string _endAnimation;
    std::string _boss;
    bool _ending = false;
};

// Builds the cutscene of a Studio file and sets up its timeline; empty when the root is no
// Cutscene.
IntrusivePtr<Cutscene> loadCutscene(const std::string& scenePath, const std::string& dataPath);

} // namespace cocos2d
