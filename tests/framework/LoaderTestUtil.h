#pragma once
// Test-only types for the loader tests: a command that records its runs, a node that records
// what loading does to it, a component, and the registration of these names.
#include <pugixml.hpp>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/PlatformLog.h"
#include "framework/events/EventBase.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/NodeComponent.h"
#include "framework/nodes/NodeExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/ScrollMenu.h"
#include "testing/Harness.h"

namespace loadertest {

using namespace cocos2d;

inline std::vector<std::string>& records() {
    static std::vector<std::string> lines;
    return lines;
}

// <record id="..."/>: each run appends "id@name of the context node".
class RecordCommand : public EventBase {
public:
    static IntrusivePtr<RecordCommand> create() { return makeIntrusive<RecordCommand>(); }
    void execute(NodeExt* context) override {
        Node* node = context->asNode();
        records().push_back(_id + "@" + (node ? node->getName() : std::string("?")));
    }
    void setParam(const std::string& name, const std::string& value) override {
        if (name == "id") _id = value;
        else EventBase::setParam(name, value);
    }
    std::string getParam(const std::string& name) override { return name == "id" ? _id : std::string(); }
    void loadXmlEntity(const std::string& tag, const pugi::xml_node&) override { children.push_back(tag); }

    std::vector<std::string> children;

private:
    std::string _id;
};

// A node that keeps what the loader told it.
class ProbeNode : public NodeExt_ {
public:
    static IntrusivePtr<ProbeNode> create() { return make<ProbeNode>(); }

    void onLoaded() override {
        ++loadedCalls;
        NodeExt_::onLoaded();
    }
    bool setProperty(const std::string& name, const std::string& value) override {
        byName.push_back(name + "=" + value);
        if (name == "stack") {
            for (NodeExt* entry : xmlLoader::loadingStack()) stackSeen.push_back(entry->asNode()->getName());
            return true;
        }
        if (name == "grab") {
            grabbed = xmlLoader::getCallbackFromLoadingStack(value);
            return true;
        }
        return NodeExt_::setProperty(name, value);
    }
    bool setProperty(int id, const std::string& value) override {
        // Takes "pos" itself: the built-in positioning must not run.
        if (id == 21 && takePos) {
            posSeen = value;
            return true;
        }
        return NodeExt_::setProperty(id, value);
    }
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override {
        if (description.rfind("probe:", 0) == 0) return [this, description](Ref*) { calls.push_back(description); };
        return NodeExt_::getCallbackByDescription(description);
    }

    int loadedCalls = 0;
    bool takePos = false;
    std::string posSeen;
    std::vector<std::string> byName;
    std::vector<std::string> stackSeen;
    std::vector<std::string> calls;
    std::function<void(Ref*)> grabbed;
};

inline std::vector<std::string>& componentLog() {
    static std::vector<std::string> lines;
    return lines;
}

// <tracker label="..."/>: logs its load, attach, and whether the owner was set at each step.
class TrackerComponent : public NodeComponent {
public:
    static IntrusivePtr<TrackerComponent> create() { return make<TrackerComponent>(); }
    void load(const pugi::xml_node& xml) override {
        label = xml.attribute("label").as_string();
        componentLog().push_back("load " + label + (getOwner() ? " owned" : " unowned"));
    }
    void onAttached() override { componentLog().push_back("attached " + label + (getOwner() ? " owned" : " unowned")); }
    std::string label;
};

// A scrolling menu that shows the column counts it is laid out with.
class RecordingMenu : public ScrollMenu {
public:
    static IntrusivePtr<RecordingMenu> create() { return make<RecordingMenu>(); }
    void setColumns(int columns) override {
        columnsSet.push_back(columns);
        ScrollMenu::setColumns(columns);
    }
    std::vector<int> columnsSet;
};

inline void registerTestTypes() {
    Factory& factory = Factory::shared();
    factory.registerType<RecordCommand>("record");
    factory.registerType<ProbeNode>("probe");
    factory.registerType<TrackerComponent>("tracker");
    factory.registerType<RecordingMenu>("scrollmenu");
}

inline const char* fixtureRoot() { return "tests/fixtures/framework/loader"; }

inline platform::test::HarnessOptions withRoots(const std::vector<std::string>& roots) {
    platform::test::HarnessOptions options;
    options.resourceRoots = roots;
    return options;
}

inline Node* addTaggedChild(Node* parent, const char* name, int tag) {
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    parent->addChild(node);
    return node;
}

// The context the event command tests run on:
//   ctx
//     a (tag 3)
//       b (tag 7)
//     c (tag 7)
inline IntrusivePtr<NodeExt_> makeCommandContext() {
    IntrusivePtr<NodeExt_> context = NodeExt_::create();
    context->setName("ctx");
    Node* a = addTaggedChild(context, "a", 3);
    addTaggedChild(a, "b", 7);
    addTaggedChild(context, "c", 7);
    return context;
}

// Parses a description kept in the test; the document must outlive the element.
inline pugi::xml_node parse(pugi::xml_document& doc, const char* text) {
    doc.load_string(text);
    return doc.document_element();
}

inline std::vector<std::string> childNames(Node* node) {
    std::vector<std::string> names;
    for (Node* child : node->getChildren()) names.push_back(child->getName());
    return names;
}

inline bool logged(const std::string& fragment) { return platform::Log::contains(fragment); }

inline int loggedLines(const std::string& fragment) {
    int lines = 0;
    for (const std::string& line : platform::Log::captured())
        if (line.find(fragment) != std::string::npos) ++lines;
    return lines;
}

} // namespace loadertest
