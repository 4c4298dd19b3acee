#include "framework/nodes/NodeExt.h"

#include "framework/services/ClassCast.h"
#include "framework/factory/Factory.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

NodeExt::NodeExt() = default;

NodeExt::~NodeExt() = default;

Node* NodeExt::asNode() { return castByClass<Node>(this); }

std::function<void(Ref*)> NodeExt::getCallbackByDescription(const std::string&) {
    return std::function<void(Ref*)>();
}

bool NodeExt::init() { return true; }

void NodeExt::load(const pugi::xml_node& xml) {
    // The stack entry keeps the node alive while its own description runs.
    xmlLoader::beginLoading(this);
    xmlLoader::load(xml, asNode(), 0);
    xmlLoader::endLoading(this);
    onLoaded();
}

void NodeExt::load(const std::string& path) {
    if (path.empty()) return;
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    load(root);
}

void NodeExt::load(const std::string& dir, const std::string& file) {
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    load(path + file);
}

void NodeExt::onLoaded() {
    Node* node = asNode();
    if (!node) return;
    // A snapshot: a child's onLoaded may add or remove nodes.
    Vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        if (auto* ext = dynamic_cast<NodeExt*>(child)) ext->onLoaded();
    }
}

bool NodeExt::setProperty(const std::string&, const std::string&) { return false; }

bool NodeExt::setProperty(int, const std::string&) { return false; }

bool NodeExt::loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) {
    if (tag == "paramcollection") {
        xmlLoader::loadParamCollection(_params, xml);
        return true;
    }
    if (tag == "components") {
        for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            IntrusivePtr<NodeComponent> component = Factory::shared().build<NodeComponent>(child.name());
            if (!component) continue;
            component->load(child);
            component->setOwner(this);
            _components.push_back(component);
            component->onAttached();
        }
        return true;
    }
    return false;
}

namespace {

// Lists run lists ("runevent"), on this node or others; a list that reaches itself again would
// recurse until the stack ends. Main thread only, like every list.
int s_eventDepth = 0;

} // namespace

bool NodeExt::runEvent(const std::string& name) {
    auto it = _events.find(name);
    if (it == _events.end()) return false;
    if (s_eventDepth >= kMaxEventDepth) {
        logMessage("event list [%s] not run: lists nested deeper than %d", name.c_str(), kMaxEventDepth);
        return true;
    }
    // A command may take the node's last owner away (a unit's list removing the unit); the node
    // stays until its list is done.
    IntrusivePtr<Node> keep(asNode());
    ++s_eventDepth;
    executeEvents(it->second, this);
    --s_eventDepth;
    return true;
}

IntrusivePtr<Action> NodeExt::getAction(const std::string& name) {
    auto it = _actions.find(name);
    return it == _actions.end() ? IntrusivePtr<Action>() : it->second;
}

void NodeExt::loadActions(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // The name as written: action names are not macro-expanded.
        std::string name = child.attribute("name").as_string();
        _actions[name] = xmlLoader::buildAction(child);
    }
}

void NodeExt::loadEvents(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::string name = xmlLoader::substituteMacroses(child.attribute("name").as_string());
        EventList& list = _events[name];
        if (child.attribute("override").as_bool()) list.clear();
        for (pugi::xml_node entry = child.first_child(); entry; entry = entry.next_sibling()) {
            if (entry.type() != pugi::node_element) continue;
            IntrusivePtr<EventBase> event = xmlLoader::loadEvent(entry);
            if (event) list.push_back(event);
        }
    }
}

const EventList* NodeExt::getEventList(const std::string& name) const {
    auto it = _events.find(name);
    return it == _events.end() ? nullptr : &it->second;
}

} // namespace cocos2d
