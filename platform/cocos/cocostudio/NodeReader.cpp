/*
 * Reads plain nodes by passing the element held in the options back to the SceneBuilder that
 * supplied it, which applies the properties. The write direction yields only a null offset.
 */
#include "cocostudio/NodeReader.h"

#include "2d/Node.h"
#include "base/Macros.h"
#include "cocostudio/SceneBuilder.h"

namespace cocostudio {

NodeReader* NodeReader::getInstance() {
    return platform::EngineSingleton<NodeReader>::instance();
}

flatbuffers::Offset<flatbuffers::Table> NodeReader::createOptionsWithFlatBuffers(const tinyxml2::XMLElement*,
                                                                                 flatbuffers::FlatBufferBuilder*) {
    return flatbuffers::Offset<flatbuffers::Table>();
}

// With a null node, options or builder it logs and leaves the node untouched.
void NodeReader::setPropsWithFlatBuffers(cocos2d::Node* node, const flatbuffers::Table* options) {
    if (!node || !options || !options->builder) {
        cocos2d::log("NodeReader: no node or no scene element to read");
        return;
    }
    options->builder->applyProperties(node, options->element);
}

// Null options still give a node, with its default properties.
cocos2d::Node* NodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    cocos2d::Node* node = cocos2d::Node::create();
    setPropsWithFlatBuffers(node, options);
    return node;
}

} // namespace cocostudio
