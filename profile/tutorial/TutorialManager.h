#pragma once
// The tutorial: small windows that open and close on named game events. The game only posts
// event names here; the list of tutorials and the tables of events that open and close them
// come from "ini/tutorial/tutorials.xml". Showings are counted per run of a group, and a group
// whose every tutorial reached its limit is written to the save file and never shown again.
#include <map>
#include <string>

#include <pugixml.hpp>

#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "profile/tutorial/Tutorial.h"

namespace cocos2d {

class Node;

struct TutorialInfo {
    std::string filename;
    std::string group;
    std::string after;
    // Showings allowed per run of the group, 2 per showing; a name without an entry gets 1.
    int count = 1;
    bool forced = false;
    float predelay = 0.0f;
};

class TutorialManager : public Singlton<TutorialManager> {
public:
    // The list, the windows and the counts belong to one run of the engine.
    static constexpr bool kRebuiltBetweenTests = true;

    using EventTable = std::multimap<std::string, std::string>;

    // Registers the window properties, so the first window file already finds them.
    TutorialManager();
    ~TutorialManager();
    // Reads the list, then switches older profiles over once and reads whether tutorials run.
    void onCreate() override;

    // True when a window was opened, scheduled or closed, or a stale one was dropped.
    bool onEvent(const std::string& name);
    // Forms the battle and the screens post with: the node or count adds nothing.
    bool onEvent(const std::string& name, Node* node);
    bool onEvent(const std::string& name, int count);

    bool open(const std::string& name, bool immediate);
    // True when the window was not the current one, or the current one names a next tutorial.
    bool close(Tutorial* window, bool noNext);
    bool canOpen(const std::string& name);

    bool isChainStart(const std::string& name) const;
    int shownCount(const std::string& name) const;
    bool isFinished(const std::string& name) const;
    bool isGroupComplete(const std::string& group) const;
    void countShown(const std::string& name);
    void resetChain(const std::string& name);

    void loadTutorials();
    void loadTutorials(const pugi::xml_node& root);
    void readEnabled();

    Tutorial* getCurrent() const { return _current; }
    bool isEnabled() const { return _enabled; }
    const std::map<std::string, TutorialInfo>& getTutorials() const { return _tutorials; }
    const EventTable& getRunTable() const { return _run; }
    const EventTable& getCloseTable() const { return _close; }

    static const char* const kListFile;   // "ini/tutorial/tutorials.xml"

private:
    void switchOver();
    void openDelayed(const std::string& name, float delay);
    void onDelayedOpen(const std::string& name);
    const TutorialInfo* find(const std::string& name) const;

    IntrusivePtr<Tutorial> _current;
    std::map<std::string, TutorialInfo> _tutorials;
    EventTable _run;
    EventTable _close;
    bool _enabled = true;
    std::map<std::string, std::map<std::string, int>> _runCounts;
};

} // namespace cocos2d
