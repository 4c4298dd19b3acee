#pragma once
// Builds node trees from XML descriptions. Two ways in: loadNode makes a new node (by its type
// name through the Factory), load applies an element to a node that already exists. Applying
// consumes the element: its attributes are removed as they are applied. Callers at the top pass
// level 0; onLoaded is called by loadNode at level 0 only, once the whole tree is applied.
#include <deque>
#include <functional>
#include <string>

#include <pugixml.hpp>

#include "2d/Node.h"
#include "framework/events/EventBase.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {
class NodeExt;
class ScrollMenu;
}

namespace xmlLoader {

using cocos2d::IntrusivePtr;
using cocos2d::Node;

// A new node from the root element of a file. A missing or broken file reads as an empty
// element: the result is then a bare node of `type`, or nothing without a type.
IntrusivePtr<Node> loadNode(const std::string& path, const std::string& type = "", int level = 0);
// A new node from an element: the caller's type first, then the element's "type"; a template
// gives the node and the element is applied over it.
IntrusivePtr<Node> loadNode(const pugi::xml_node& xml, const std::string& type = "", int level = 0);

template <class T>
IntrusivePtr<T> loadNode(const std::string& path, const std::string& type = "", int level = 0) {
    return IntrusivePtr<T>(dynamic_cast<T*>(loadNode(path, type, level).get()));
}
template <class T>
IntrusivePtr<T> loadNode(const pugi::xml_node& xml, const std::string& type = "", int level = 0) {
    return IntrusivePtr<T>(dynamic_cast<T*>(loadNode(xml, type, level).get()));
}

// The name the rest of the program knows the loader by.
inline IntrusivePtr<Node> loadXmlNode(const std::string& path, const std::string& type = "", int level = 0) {
    return loadNode(path, type, level);
}
inline IntrusivePtr<Node> loadXmlNode(const pugi::xml_node& xml, const std::string& type = "", int level = 0) {
    return loadNode(xml, type, level);
}
template <class T>
IntrusivePtr<T> loadXmlNode(const std::string& path, const std::string& type = "", int level = 0) {
    return loadNode<T>(path, type, level);
}
template <class T>
IntrusivePtr<T> loadXmlNode(const pugi::xml_node& xml, const std::string& type = "", int level = 0) {
    return loadNode<T>(xml, type, level);
}

// Applies an element (or a file's root element) to an existing node. Never calls onLoaded.
void load(const pugi::xml_node& xml, Node* node, int level = 0);
void load(const std::string& path, Node* node, int level = 0);

// The node a "node" element stands for: found by "path" or "name", else built from its template
// or its type. Null when none.
IntrusivePtr<Node> findOrCreateChild(const pugi::xml_node& xml, Node* parent, int level);
void loadChildren(const pugi::xml_node& xml, Node* parent, int level);
void loadChildrenNonScissor(const pugi::xml_node& xml, cocos2d::ScrollMenu* menu, int level);
void loadMenuItems(const pugi::xml_node& xml, cocos2d::ScrollMenu* menu, int level);
// The command an element describes (its tag is the type name); null for an unknown tag.
IntrusivePtr<cocos2d::EventBase> loadEvent(const pugi::xml_node& xml);

// The NodeExt nodes being applied right now, outermost first. Each entry holds a reference.
const std::deque<cocos2d::NodeExt*>& loadingStack();
void beginLoading(cocos2d::NodeExt* node);
// Drops the first entry for the node, if any, and its reference.
void endLoading(cocos2d::NodeExt* node);

// Asks the nodes being loaded, innermost first, for the callback of a description; the first
// non-empty answer wins. Empty outside a load.
std::function<void(cocos2d::Ref*)> getCallbackFromLoadingStack(const std::string& description);

// Reads a file through the engine's file utilities (search paths apply) into `doc`; the root
// element, or an empty element when the file is missing or broken. While a DescriptionCache
// lives, each path is read and parsed once and later reads get a copy of that document.
pugi::xml_node readDocument(pugi::xml_document& doc, const std::string& path);

// Keeps the files read through readDocument parsed while at least one of these lives: a battle
// builds the same unit, bullet and effect descriptions thousands of times, and each read would
// otherwise go to the disk and the parser. The documents go when the last one ends, so a file
// changed on disk is seen again from the next one on.
class DescriptionCache {
public:
    DescriptionCache();
    ~DescriptionCache();
    DescriptionCache(const DescriptionCache&) = delete;
    DescriptionCache& operator=(const DescriptionCache&) = delete;
    // Files read and parsed through readDocument so far, with or without a cache.
    static int filesParsed();
};

// "/root/child/..." of an element within its document, for log lines.
std::string documentPath(const pugi::xml_node& xml);

} // namespace xmlLoader
