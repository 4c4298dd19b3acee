#pragma once
// What a reader of a custom scene class implements. Scene files are our own XML (see
// cocostudio/CSLoader.h); the buffer types below are only names, so that reader classes written
// against the usual signatures compile. The options pointer a reader receives is the loader's
// parsed element; only NodeReader::setPropsWithFlatBuffers looks inside it.
#include <cstdint>

namespace tinyxml2 {
class XMLElement;
}

namespace flatbuffers {
class Table;
class FlatBufferBuilder;

template <typename T>
struct Offset {
    uint32_t o = 0;
    Offset() = default;
    explicit Offset(uint32_t offset) : o(offset) {}
    bool IsNull() const { return o == 0; }
};
} // namespace flatbuffers

namespace cocos2d {
class Node;
}

namespace cocostudio {

class NodeReaderProtocol {
public:
    virtual ~NodeReaderProtocol() = default;

    // Never called by our loader: there is no binary form to write.
    virtual flatbuffers::Offset<flatbuffers::Table> createOptionsWithFlatBuffers(
        const tinyxml2::XMLElement* objectData, flatbuffers::FlatBufferBuilder* builder) = 0;
    virtual void setPropsWithFlatBuffers(cocos2d::Node* node, const flatbuffers::Table* options) = 0;
    virtual cocos2d::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) = 0;
};

} // namespace cocostudio
