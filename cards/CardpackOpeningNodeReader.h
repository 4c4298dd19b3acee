#pragma once
// The scene loader's reader of the custom class "CardpackOpeningNode": registered at start-up
// under "CardpackOpeningNodeReader".
#include "base/Ref.h"
#include "cocostudio/NodeReader.h"

namespace cocos2d {

class CardpackOpeningNodeReader : public cocostudio::NodeReader {
public:
    static CardpackOpeningNodeReader* getInstance();
    // The loader's factory form.
    static Ref* instance();
    // Registers the reader with the scene loader.
    static void registerReader();

    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
};

} // namespace cocos2d
