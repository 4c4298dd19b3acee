#include "framework/loader/XmlLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "2d/Scene.h"
#include "base/FileUtils.h"
#include "framework/factory/Factory.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/ClassCast.h"
#include "framework/widgets/ScrollMenu.h"
#include "base/ReadLimits.h"

using namespace cocos2d;

namespace xmlLoader {
namespace {

std::deque<NodeExt*>& stack() {
    static std::deque<NodeExt*> entries;
    return entries;
}

// Far beyond any honest description; what lies deeper is skipped before the stack runs out.
const int kMaxTemplateChain = limits::kTemplateChain;
const int kMaxNesting = limits::kDescriptionDepth;

// The files being applied right now, outermost first, by where they were found: the lookup
// ignores case, so "A.xml" may well be "a.xml". Entries point into fileKeys().
std::vector<const std::string*>& openFiles() {
    static std::vector<const std::string*> files;
    return files;
}

// Where each name asked for was found, normalised; a battle asks for the same few names
// thousands of times. Forgotten when the search paths change.
const std::string& fileKey(const std::string& path) {
    static std::unordered_map<std::string, std::string> keys;
    static size_t generation = 0;
    // Open entries point into the map: it is renewed between loads only (element references
    // stay valid as it grows).
    if (generation != FileUtils::lookupGeneration() && openFiles().empty()) {
        keys.clear();
        generation = FileUtils::lookupGeneration();
    }
    FileUtils* files = FileUtils::getInstance();
    auto found = keys.find(path);
    if (found != keys.end()) return found->second;
    std::string full = files->fullPathForFilename(path);
    std::string key = full.empty() ? path : std::filesystem::path(full).lexically_normal().string();
    return keys.emplace(path, std::move(key)).first->second;
}

// Marks a file as being applied for its lifetime. Refused (and logged) when the file is being
// applied already, as a template that names itself or closes a cycle, or the chain is too long.
class FileInUse {
public:
    explicit FileInUse(const std::string& path) {
        const std::string& key = fileKey(path);
        std::vector<const std::string*>& files = openFiles();
        auto same = [&key](const std::string* open) { return *open == key; };
        if (std::find_if(files.begin(), files.end(), same) != files.end()) {
            logMessage("xml template loads itself, skipped. path=[%s]", path.c_str());
            return;
        }
        if (files.size() >= static_cast<size_t>(kMaxTemplateChain)) {
            logMessage("xml templates nest deeper than %d, skipped. path=[%s]", kMaxTemplateChain, path.c_str());
            return;
        }
        files.push_back(&key);
        _accepted = true;
    }
    ~FileInUse() {
        if (_accepted) openFiles().pop_back();
    }
    FileInUse(const FileInUse&) = delete;
    FileInUse& operator=(const FileInUse&) = delete;
    bool accepted() const { return _accepted; }

private:
    bool _accepted = false;
};

// How deep element descriptions are being applied.
int g_nesting = 0;

class NestingLevel {
public:
    NestingLevel() { ++g_nesting; }
    ~NestingLevel() { --g_nesting; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    bool tooDeep() const { return g_nesting > kMaxNesting; }
};

// Whether nodes of a class are a Scene, learned from the first node of each class:
// screens build thousands of nodes of a handful of classes, and a cast that fails walks the
// whole class tree. A class that is one still gets its cast.
struct ClassFacts {
    const std::type_info* type = nullptr;
    bool scene = false;
};

const ClassFacts& factsOf(Node* node) {
    static ClassFacts cache[32];
    const std::type_info& type = typeid(*node);
    ClassFacts& slot = cache[(reinterpret_cast<std::uintptr_t>(&type) >> 4) % 32];
    if (slot.type != &type) {
        slot.type = &type;
        slot.scene = dynamic_cast<Scene*>(node) != nullptr;
    }
    return slot;
}

NodeExt* extOf(Node* node) { return castByClass<NodeExt>(node); }

// The attributes the loader itself reads, found in one walk over the element's attributes
// (each is otherwise a walk with a string compare per attribute). The first of each name counts,
// as with pugi's own look-up. The same walk keeps every attribute with its property id, so that
// applying them needs neither another walk nor another look-up.
struct KeyAttributes {
    // One of them, with its value as read in the walk: the checks every element makes (mostly
    // of attributes it does not have) then need no call into the library.
    struct Key {
        pugi::xml_attribute_struct* object = nullptr;   // null: the element has none
        const char* text = "";

        explicit operator bool() const { return object != nullptr; }
        pugi::xml_attribute attribute() const { return pugi::xml_attribute(object); }
    };
    Key type, name, path, templatePath, macroses;

    struct Entry {
        pugi::xml_attribute_struct* attribute;
        const char* name;
        const char* value;
        int id;
        bool removed;
    };
    // An element with more is walked again when applied.
    static constexpr int kCapacity = 16;
    Entry entries[kCapacity];
    int count = 0;
    bool complete = true;

    explicit KeyAttributes(const pugi::xml_node& xml) {
        for (pugi::xml_attribute at = xml.first_attribute();; at = at.next_attribute()) {
            // The object itself ends the walk: the library's own test would be one more call.
            pugi::xml_attribute_struct* object = at.internal_object();
            if (!object) break;
            const char* key = at.name();
            const int id = getPropertyId(key);
            const char* value = at.value();
            if (count < kCapacity) entries[count++] = Entry{object, key, value, id, false};
            else complete = false;
            Key* slot = nullptr;
            switch (id) {
            case kPropertyType:
                slot = &type;
                break;
            case kPropertyName:
                slot = &name;
                break;
            case kPropertyPath:
                slot = &path;
                break;
            case kPropertyTemplate:
                slot = &templatePath;
                break;
            case kPropertyUnknown:
                if (std::strcmp(key, "macroses") == 0) slot = &macroses;
                break;
            default:
                break;
            }
            if (slot && !slot->object) *slot = Key{object, value};
        }
    }

    // Before the attribute leaves the element: it is not applied then.
    void forget(const Key& key) {
        if (!key) return;
        for (int i = 0; i < count; ++i)
            if (entries[i].attribute == key.object) entries[i].removed = true;
    }
};

// The "template" attribute with macros expanded; empty without one.
std::string templateOf(const KeyAttributes& keys) {
    return keys.templatePath ? substituteMacroses(std::string(keys.templatePath.text)) : std::string();
}

// The "macroses" attribute goes into the global macro table and off the element.
void storeMacrosesAttribute(pugi::xml_node xml, pugi::xml_attribute attribute) {
    if (!attribute) return;
    ParamCollection macros(attribute.as_string());
    xml.remove_attribute(attribute);
    for (const auto& pair : macros) setMacro(pair.first, pair.second);
}

void storeMacrosesAttribute(pugi::xml_node xml) { storeMacrosesAttribute(xml, xml.attribute("macroses")); }

// The public forms with the element's attributes already found; each keeps `keys` true to the
// element as it removes attributes, so a child element is walked for them once.
IntrusivePtr<Node> findOrCreateChildWith(const pugi::xml_node& xml, Node* parent, int level, KeyAttributes& keys);
void loadWith(const pugi::xml_node& xml, Node* node, int level, KeyAttributes& keys);

void storeMacrosesElement(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        setMacro(child.attribute("name").as_string(), child.attribute("value").as_string());
    }
}

void applyAttribute(const NodeKinds& kinds, const char* name, const char* text, int id) {
    if (id == kPropertyTemplate) return;
    // Read where it stands in the document; only a class of its own needs a string.
    setProperty(kinds, id, name, text);
}

void applyAttributes(pugi::xml_node xml, Node* node, NodeExt* ext, const KeyAttributes& keys) {
    // The node's kinds once for all its attributes.
    const NodeKinds kinds(node, ext);
    if (keys.complete) {
        for (int i = 0; i < keys.count; ++i) {
            const KeyAttributes::Entry& entry = keys.entries[i];
            if (!entry.removed) applyAttribute(kinds, entry.name, entry.value, entry.id);
        }
    } else {
        for (pugi::xml_attribute attribute = xml.first_attribute(); attribute; attribute = attribute.next_attribute())
            applyAttribute(kinds, attribute.name(), attribute.value(), getPropertyId(attribute.name()));
    }
    // Applied once: the same element object applied again sets nothing.
    xml.remove_attributes();
}

void attachChild(Node* parent, Node* child, bool nonScissor) {
    if (nonScissor) {
        auto* menu = static_cast<ScrollMenu*>(parent);
        menu->addChildNonScissor(child, child->getLocalZOrder());
    } else {
        parent->addChild(child, child->getLocalZOrder());
    }
}

// A node without a parent that a path found above the parent (its own root, the scene) is
// described in place: adding it under the parent would close a loop in the tree.
bool canAdopt(Node* parent, Node* node) {
    if (node->getParent() || factsOf(node).scene) return false;
    for (Node* at = parent; at; at = at->getParent())
        if (at == node) return false;
    return true;
}

void loadChildNodes(const pugi::xml_node& xml, Node* parent, int level, bool nonScissor) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::strcmp(child.name(), "node") != 0) continue;
        if (g_nesting >= kMaxNesting) {
            logMessageOnce("xml nodes nest deeper than %d, skipped. path=[%s]", kMaxNesting, documentPath(xml).c_str());
            return;
        }
        KeyAttributes keys(child);
        IntrusivePtr<Node> node = findOrCreateChildWith(child, parent, level, keys);
        if (!node) continue;
        loadWith(child, node, level, keys);
        // Added after its own description, children included, so equal z keeps document order.
        // A node found elsewhere in the tree stays where it is.
        if (canAdopt(parent, node)) attachChild(parent, node, nonScissor);
    }
}

} // namespace

namespace {

pugi::xml_node parseFile(pugi::xml_document& doc, const std::string& path) {
    std::string bytes = FileUtils::getInstance()->getStringFromFile(path);
    if (bytes.empty()) return pugi::xml_node();
    if (!doc.load_buffer(bytes.data(), bytes.size())) {
        doc.reset();
        return pugi::xml_node();
    }
    return doc.first_child();
}

struct ParsedFiles {
    int scopes = 0;
    int parsed = 0;
    // A missing or broken file is kept as an empty document: asking again costs no disk probe.
    std::unordered_map<std::string, std::unique_ptr<pugi::xml_document>> documents;
};

ParsedFiles& parsedFiles() {
    static ParsedFiles files;
    return files;
}

} // namespace

pugi::xml_node readDocument(pugi::xml_document& doc, const std::string& path) {
    if (path.empty()) return pugi::xml_node();
    ParsedFiles& cache = parsedFiles();
    if (cache.scopes == 0) {
        ++cache.parsed;
        return parseFile(doc, path);
    }
    auto found = cache.documents.find(path);
    if (found == cache.documents.end()) {
        auto parsed = std::make_unique<pugi::xml_document>();
        parseFile(*parsed, path);
        ++cache.parsed;
        found = cache.documents.emplace(path, std::move(parsed)).first;
    }
    // A copy: applying a description consumes its attributes.
    doc.reset(*found->second);
    return doc.first_child();
}

DescriptionCache::DescriptionCache() { ++parsedFiles().scopes; }

DescriptionCache::~DescriptionCache() {
    ParsedFiles& cache = parsedFiles();
    if (--cache.scopes == 0) cache.documents.clear();
}

int DescriptionCache::filesParsed() { return parsedFiles().parsed; }

std::string documentPath(const pugi::xml_node& xml) {
    std::vector<std::string> tags;
    for (pugi::xml_node at = xml; at && at.type() != pugi::node_document; at = at.parent()) tags.push_back(at.name());
    std::string path;
    for (auto it = tags.rbegin(); it != tags.rend(); ++it) path += "/" + *it;
    return path;
}

IntrusivePtr<Node> loadNode(const std::string& path, const std::string& type, int level) {
    FileInUse file(path);
    if (!file.accepted()) return nullptr;
    pugi::xml_document doc;
    pugi::xml_node root = readDocument(doc, path);
    return loadNode(root, type, level);
}

IntrusivePtr<Node> loadNode(const pugi::xml_node& xml, const std::string& type, int level) {
    storeMacrosesAttribute(xml);
    const std::string nodeType = !type.empty() ? type : std::string(xml.attribute("type").as_string());
    // After this element's macros: a template path may use them here.
    const std::string templatePath = substituteMacroses(xml.attribute("template").as_string());

    IntrusivePtr<Node> node;
    if (!templatePath.empty()) {
        // The element's or the caller's type decides over the template root's.
        node = loadNode(templatePath, nodeType, level + 1);
        pugi::xml_node(xml).remove_attribute("template");
        if (node) load(xml, node, level + 1);
    } else {
        node = Factory::shared().build<Node>(nodeType);
        if (node) load(xml, node, level);
    }
    if (level == 0) {
        if (auto* ext = dynamic_cast<NodeExt*>(node.get())) ext->onLoaded();
    }
    return node;
}

void load(const std::string& path, Node* node, int level) {
    FileInUse file(path);
    if (!file.accepted()) return;
    pugi::xml_document doc;
    pugi::xml_node root = readDocument(doc, path);
    load(root, node, level);
}

void load(const pugi::xml_node& xml, Node* node, int level) {
    if (!node) return;
    KeyAttributes keys(xml);
    loadWith(xml, node, level, keys);
}

namespace {

void loadWith(const pugi::xml_node& xml, Node* node, int level, KeyAttributes& keys) {
    NestingLevel nesting;
    if (nesting.tooDeep()) {
        logMessageOnce("xml nodes nest deeper than %d, skipped. path=[%s]", kMaxNesting, documentPath(xml).c_str());
        return;
    }
    // Before this element's own macros exist.
    const std::string templatePath = templateOf(keys);
    keys.forget(keys.macroses);
    if (keys.macroses) storeMacrosesAttribute(xml, keys.macroses.attribute());
    keys.macroses = KeyAttributes::Key();
    if (!templatePath.empty()) load(templatePath, node, level + 1);

    NodeExt* ext = extOf(node);
    if (ext) beginLoading(ext);

    applyAttributes(xml, node, ext, keys);

    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        const char* tag = child.name();
        if (std::strcmp(tag, "children") == 0) {
            loadChildren(child, node, level);
        } else if (std::strcmp(tag, "items") == 0) {
            if (auto* menu = castByClass<ScrollMenu>(node)) loadMenuItems(child, menu, level);
        } else if (std::strcmp(tag, "children_nonscissor") == 0) {
            if (auto* menu = castByClass<ScrollMenu>(node)) loadChildrenNonScissor(child, menu, level);
        } else if (std::strcmp(tag, "actions") == 0) {
            if (ext) ext->loadActions(child);
        } else if (std::strcmp(tag, "events") == 0) {
            if (ext) ext->loadEvents(child);
        } else if (std::strcmp(tag, "macroses") == 0) {
            storeMacrosesElement(child);
        } else if (!ext || !ext->loadXmlEntity(tag, child)) {
            logMessageOnce("xml node will not reading. path=[%s]", documentPath(child).c_str());
        }
    }

    if (ext) endLoading(ext);
}

IntrusivePtr<Node> findOrCreateChildWith(const pugi::xml_node& xml, Node* parent, int level, KeyAttributes& keys) {
    // Read in place: most elements have a name and no path, and only a template needs the type
    // as a string.
    const char* type = keys.type.text;
    const char* name = keys.name.text;
    const char* path = keys.path.text;
    const std::string templatePath = templateOf(keys);
    keys.forget(keys.macroses);
    if (keys.macroses) storeMacrosesAttribute(xml, keys.macroses.attribute());
    keys.macroses = KeyAttributes::Key();

    IntrusivePtr<Node> node;
    if (*path && parent) node = getNodeByPath(parent, path);
    if (!node && *name && parent) node = parent->getChildByName(name);
    if (!node && !templatePath.empty()) {
        // One level down, as the element form builds its template: onLoaded comes once, from
        // the top of the load.
        node = loadNode(templatePath, std::string(type), level + 1);
        keys.forget(keys.templatePath);
        pugi::xml_node(xml).remove_attribute(keys.templatePath.attribute());
        keys.templatePath = KeyAttributes::Key();
    }
    if (!node) node = Factory::shared().build<Node>(type);
    // A node found by path or name keeps "template": the load that follows applies it once.
    return node;
}

} // namespace

IntrusivePtr<Node> findOrCreateChild(const pugi::xml_node& xml, Node* parent, int level) {
    KeyAttributes keys(xml);
    return findOrCreateChildWith(xml, parent, level, keys);
}

void loadChildren(const pugi::xml_node& xml, Node* parent, int level) {
    if (!parent) return;
    loadChildNodes(xml, parent, level, false);
}

void loadChildrenNonScissor(const pugi::xml_node& xml, ScrollMenu* menu, int level) {
    if (!menu) return;
    loadChildNodes(xml, menu, level, true);
}

namespace {

// The attributes an item is made from, with macros expanded. Found among those of the element's
// one walk; the first of each name counts, as with pugi's own look-up.
struct MenuItemAttributes {
    std::string imageN, imageS, imageD, text, font, name;

    // Read afresh from an element; the texts keep their room from the item before.
    void read(const pugi::xml_node& xml, const KeyAttributes& keys) {
        const char* found[kCount] = {};
        std::fill(std::begin(entry), std::end(entry), -1);
        if (keys.complete) {
            for (int i = 0; i < keys.count; ++i) {
                const int which = indexOf(keys.entries[i].name);
                if (which >= 0 && !found[which]) {
                    found[which] = keys.entries[i].value;
                    entry[which] = i;
                }
            }
        } else {
            for (int which = 0; which < kCount; ++which) found[which] = xml.attribute(kNames[which]).as_string();
        }
        std::string* fields[kCount] = {&imageN, &imageS, &imageD, &text, &font, &name};
        for (int which = 0; which < kCount; ++which) {
            std::string& field = *fields[which];
            field.clear();
            if (!found[which] || !*found[which]) continue;
            const std::string_view value = substituteMacroses(std::string_view(found[which]), field);
            if (value.data() != field.data()) field.assign(value.data(), value.size());
        }
    }

    // An item just made from these attributes has its images and font already: applying them
    // again would only find them equal. They stay when something may change them in between,
    // the element's template or macros (applied before its attributes).
    void skipGiven(KeyAttributes& keys) const {
        if (keys.templatePath || keys.macroses) return;
        for (int which : {kImageN, kImageS, kImageD, kFont})
            if (entry[which] >= 0) keys.entries[entry[which]].removed = true;
    }

private:
    static constexpr int kCount = 6;
    static constexpr const char* kNames[kCount] = {"imageN", "imageS", "imageD", "text", "font", "name"};
    enum { kImageN, kImageS, kImageD, kText, kFont, kName };
    // Where each was found among the element's attributes (-1: not, or not from the one walk).
    int entry[kCount];

    // By the first letter, then one compare.
    static int indexOf(const char* name) {
        int which = -1;
        switch (name[0]) {
        case 'i':
            if (std::strncmp(name, "image", 5) != 0) return -1;
            which = name[5] == 'N' ? 0 : name[5] == 'S' ? 1 : name[5] == 'D' ? 2 : -1;
            break;
        case 't':
            which = 3;
            break;
        case 'f':
            which = 4;
            break;
        case 'n':
            which = 5;
            break;
        default:
            return -1;
        }
        return which >= 0 && std::strcmp(name, kNames[which]) == 0 ? which : -1;
    }
};

// One set of item texts per nesting of item lists (an item's children may hold a menu of their
// own), each kept with its room: an item's picture path is most often too long to be held
// without an allocation. A deque: a set does not move when a deeper one is added.
class ItemTexts {
public:
    ItemTexts() : _texts(take()) {}
    ~ItemTexts() { --depth(); }
    ItemTexts(const ItemTexts&) = delete;
    ItemTexts& operator=(const ItemTexts&) = delete;
    MenuItemAttributes& operator*() { return _texts; }

private:
    static std::deque<MenuItemAttributes>& sets() {
        static std::deque<MenuItemAttributes> all;
        return all;
    }
    static size_t& depth() {
        static size_t inUse = 0;
        return inUse;
    }
    static MenuItemAttributes& take() {
        std::deque<MenuItemAttributes>& all = sets();
        if (depth() == all.size()) all.emplace_back();
        return all[depth()++];
    }
    MenuItemAttributes& _texts;
};

} // namespace

void loadMenuItems(const pugi::xml_node& xml, ScrollMenu* menu, int level) {
    if (!menu) return;
    size_t elements = 0;
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) ++elements;
    menu->reserveItems(elements);
    ItemTexts texts;
    MenuItemAttributes& made = *texts;
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        KeyAttributes keys(child);
        made.read(child, keys);
        IntrusivePtr<Node> item(menu->getMenuItemByName(made.name));
        if (!item) {
            item = menu->addMenuItem(made.imageN, made.imageS, made.imageD, made.font, made.text, nullptr);
            made.skipGiven(keys);
        }
        // The element is applied to the item as a whole (a found item with all its attributes).
        if (item) loadWith(child, item, level, keys);
    }
    menu->align(menu->getColumns());
}

IntrusivePtr<EventBase> loadEvent(const pugi::xml_node& xml) {
    IntrusivePtr<EventBase> event = Factory::shared().build<EventBase>(xml.name());
    if (!event) return event;
    for (pugi::xml_attribute attribute = xml.first_attribute(); attribute; attribute = attribute.next_attribute())
        event->setParam(attribute.name(), substituteMacroses(attribute.value()));
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        event->loadXmlEntity(child.name(), child);
    }
    return event;
}

const std::deque<NodeExt*>& loadingStack() { return stack(); }

void beginLoading(NodeExt* node) {
    if (!node) return;
    stack().push_back(node);
    if (Node* owner = node->asNode()) owner->retain();
}

void endLoading(NodeExt* node) {
    for (auto it = stack().begin(); it != stack().end(); ++it) {
        if (*it != node) continue;
        stack().erase(it);
        if (Node* owner = node->asNode()) owner->release();
        return;
    }
}

std::function<void(Ref*)> getCallbackFromLoadingStack(const std::string& description) {
    // Copied: asking a node may load more.
    std::deque<NodeExt*> entries = stack();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::function<void(Ref*)> callback = (*it)->getCallbackByDescription(description);
        if (callback) return callback;
    }
    return std::function<void(Ref*)>();
}

} // namespace xmlLoader
