#pragma once
#include "base/Ref.h"
#include "cocostudio/NodeReaderProtocol.h"
#include "base/EngineSingleton.h"

namespace cocostudio {

// The reader of plain nodes, and the base of the game's custom-class readers: those construct
// their class and hand it to setPropsWithFlatBuffers, which applies everything the element says
// (common attributes, the class's own attributes, <Custom> and <Layout>).
class NodeReader : public cocos2d::Ref, public NodeReaderProtocol {
public:
    static NodeReader* getInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(
        const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) override;
    void setPropsWithFlatBuffers(cocos2d::Node* node, const flatbuffers::Table* options) override;
    cocos2d::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
    friend class platform::EngineSingleton<NodeReader>;
    NodeReader() = default;
};

} // namespace cocostudio
