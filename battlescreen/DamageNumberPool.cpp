#include "battlescreen/DamageNumberPool.h"

#include <algorithm>

#include <pugixml.hpp>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/ClassCast.h"

namespace cocos2d {

namespace {
// More at once than this are built and let go, not kept.
constexpr size_t kMostKept = 256;
// Numbers built one at a time before the pool starts doubling.
constexpr size_t kBeforeSpares = 4;
} // namespace

IntrusivePtr<Node> DamageNumberPool::take(const std::string& path) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return xmlLoader::loadNode(path);
    static const std::string name(kName);   // looked up for every number
    auto* pool = dynamic_cast<DamageNumberPool*>(scene->getChildByName(name));
    if (!pool) {
        IntrusivePtr<DamageNumberPool> made = make<DamageNumberPool>();
        made->setName(kName);
        made->setVisible(false);
        scene->addChild(made);
        pool = made.get();
    }
    return pool->takeFrom(path);
}

IntrusivePtr<Node> DamageNumberPool::takeFrom(const std::string& path) {
    Shelf& shelf = _shelves[path];
    const size_t count = shelf.numbers.size();
    for (size_t looked = 0; shelf.reusable && looked < count; ++looked) {
        Pooled& pooled = shelf.numbers[shelf.cursor];
        shelf.cursor = (shelf.cursor + 1) % count;
        Node* node = pooled.node.get();
        // Still on its unit, or held elsewhere: not free.
        if (node->getParent() || node->getReferenceCount() > 1) continue;
        node->stopAllActions();
        node->setPosition(pooled.position);
        node->setScaleX(pooled.scaleX);
        node->setScaleY(pooled.scaleY);
        node->setRotation(pooled.rotation);
        node->setOpacity(pooled.opacity);
        node->setColor(pooled.color);
        node->setVisible(pooled.visible);
        if (shelf.replayable) {
            replay(shelf, pooled);
            return pooled.node;
        }
        // The description applied again: the text with today's macros, the animation anew.
        pugi::xml_document doc;
        xmlLoader::load(xmlLoader::readDocument(doc, path), node);
        return pooled.node;
    }
    return build(path, shelf);
}

IntrusivePtr<Node> DamageNumberPool::build(const std::string& path, Shelf& shelf) {
    const size_t kept = shelf.numbers.size();
    IntrusivePtr<Node> node = buildOne(path, shelf);
    // All are in use: past a few, the pool doubles at once, so that a battle's busier moments
    // stop building numbers soon instead of one more at each new peak.
    if (node && shelf.spares && kept >= kBeforeSpares && shelf.numbers.size() > kept) {
        const size_t target = std::min(kMostKept, 2 * kept);
        while (shelf.numbers.size() < target) {
            const size_t before = shelf.numbers.size();
            IntrusivePtr<Node> spare = buildOne(path, shelf);
            if (!spare || shelf.numbers.size() == before) break;
            // Its animation starts when it is taken.
            spare->stopAllActions();
        }
    }
    return node;
}

IntrusivePtr<Node> DamageNumberPool::buildOne(const std::string& path, Shelf& shelf) {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    // Read before loading, which takes the attributes off the element.
    if (shelf.numbers.empty()) learn(root, shelf);
    IntrusivePtr<Node> node = xmlLoader::loadNode(root);
    if (!node) return node;
    // Applying a description again finds its children by name only: a description with
    // children is built afresh each time.
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) shelf.reusable = false;
    if (shelf.reusable && shelf.numbers.size() < kMostKept) {
        Pooled pooled;
        pooled.node = node;
        pooled.position = node->getPosition();
        pooled.scaleX = node->getScaleX();
        pooled.scaleY = node->getScaleY();
        pooled.rotation = node->getRotation();
        pooled.opacity = node->getOpacity();
        pooled.color = node->getColor();
        pooled.visible = node->isVisible();
        if (shelf.replayable && !shelf.animation.empty()) pooled.animation = xmlLoader::buildAction(shelf.animation);
        shelf.numbers.push_back(pooled);
    }
    return node;
}

// Replayable: attributes only, none the loader reads itself ("template", "macroses"), and an
// animation without macros.
void DamageNumberPool::learn(const pugi::xml_node& root, Shelf& shelf) {
    shelf.replayable = false;
    shelf.spares = false;
    shelf.attributes.clear();
    shelf.animation.clear();
    // Spares are built before they are needed, so building one must draw nothing from the
    // battle's generator: no value may be a range ("a..b") or a macro that could expand to one,
    // but the text, from which no number is read.
    bool drawsNothing = true;
    for (pugi::xml_attribute attribute = root.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        Attribute kept;
        kept.name = attribute.name();
        kept.value = attribute.value();
        kept.id = xmlLoader::getPropertyId(kept.name);
        if (kept.name == "template" || kept.name == "macroses") return;
        if (kept.id == xmlLoader::kPropertyAnimation) {
            if (xmlLoader::mayHoldMacro(kept.value) || !shelf.animation.empty()) return;
            shelf.animation = kept.value;
        }
        if (kept.id != xmlLoader::kPropertyText &&
            (kept.value.find("..") != std::string::npos || xmlLoader::mayHoldMacro(kept.value)))
            drawsNothing = false;
        shelf.attributes.push_back(std::move(kept));
    }
    shelf.replayable = true;
    shelf.spares = drawsNothing;
}

// The attributes set again in their order, texts with today's macros; where the animation stood,
// the number's own animation starts over, as one built anew would.
void DamageNumberPool::replay(const Shelf& shelf, Pooled& pooled) {
    Node* node = pooled.node.get();
    NodeExt* ext = castByClass<NodeExt>(node);
    const xmlLoader::NodeKinds kinds(node, ext);
    // As the loader does, for callbacks the attributes may ask for.
    if (ext) xmlLoader::beginLoading(ext);
    for (const Attribute& attribute : shelf.attributes) {
        if (attribute.id != xmlLoader::kPropertyAnimation) {
            xmlLoader::setProperty(kinds, attribute.id, attribute.name, attribute.value);
            continue;
        }
        // Still listed with the action manager until its next pass: a new one then.
        if (!pooled.animation || pooled.animation->getReferenceCount() > 1)
            pooled.animation = xmlLoader::buildAction(shelf.animation);
        if (pooled.animation) node->runAction(pooled.animation.get());
    }
    if (ext) xmlLoader::endLoading(ext);
}

size_t DamageNumberPool::pooledCount(const std::string& path) const {
    auto found = _shelves.find(path);
    return found == _shelves.end() ? 0 : found->second.numbers.size();
}

} // namespace cocos2d
