/*
 * Lets the scene loader build card pack opening nodes: registration hands the loader a name and a
 * factory, and the factory returns one shared reader.
 */
#include "cards/CardpackOpeningNodeReader.h"

#include "cards/CardpackOpeningNode.h"
#include "editor-support/cocostudio/ActionTimeline/CSLoader.h"

namespace cocos2d {

CardpackOpeningNodeReader* CardpackOpeningNodeReader::getInstance() {
    // The loader keeps readers for the whole run.
    static CardpackOpeningNodeReader* reader = new CardpackOpeningNodeReader();
    return reader;
}

Ref* CardpackOpeningNodeReader::instance() { return getInstance(); }

void CardpackOpeningNodeReader::registerReader() {
    CSLoader::getInstance()->registReaderObject("CardpackOpeningNodeReader", &CardpackOpeningNodeReader::instance);
}

// The node is initialised before the options are applied to it. It is returned autoreleased, so a
// caller that keeps it must retain it or give it a parent.
Node* CardpackOpeningNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options) {
    auto* node = new CardpackOpeningNode();
    node->init();
    node->autorelease();
    setPropsWithFlatBuffers(node, options);
    return node;
}

} // namespace cocos2d
