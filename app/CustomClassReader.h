#pragma once
// The scene loader's reader of one game class: scene nodes whose custom class is T are made as a
// T and then given the node properties the scene file holds. One reader per class, made on first
// use and kept for the whole run.
#include "base/Ref.h"
#include "cocostudio/NodeReader.h"

namespace cocos2d {

template <class T>
class CustomClassReader : public cocostudio::NodeReader {
public:
    // The form the scene loader's registry wants of an instance function.
    static Ref* getInstance() {
        if (!s_instance) s_instance = new CustomClassReader<T>();
        return s_instance;
    }

    Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override {
        T* node = new T();
        // A node whose init failed is still handed to the loader: the scene keeps its place.
        node->init();
        node->autorelease();
        setPropsWithFlatBuffers(node, options);
        return node;
    }

private:
    CustomClassReader() = default;
    static inline CustomClassReader<T>* s_instance = nullptr;
};

} // namespace cocos2d
