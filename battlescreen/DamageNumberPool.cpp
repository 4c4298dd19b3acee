#include "battlescreen/DamageNumberPool.h"

#include <pugixml.hpp>

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

namespace {
// More at once than this are built and let go, not kept.
constexpr size_t kMostKept = 256;
} // namespace

IntrusivePtr<Node> DamageNumberPool::take(const std::string& path) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return xmlLoader::loadNode(path);
    auto* pool = dynamic_cast<DamageNumberPool*>(scene->getChildByName(kName));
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
        // The description applied again: the text with today's macros, the animation anew.
        pugi::xml_document doc;
        xmlLoader::load(xmlLoader::readDocument(doc, path), node);
        return pooled.node;
    }
    return build(path, shelf);
}

IntrusivePtr<Node> DamageNumberPool::build(const std::string& path, Shelf& shelf) {
    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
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
        shelf.numbers.push_back(pooled);
    }
    return node;
}

size_t DamageNumberPool::pooledCount(const std::string& path) const {
    auto found = _shelves.find(path);
    return found == _shelves.end() ? 0 : found->second.numbers.size();
}

} // namespace cocos2d
