#pragma once
// A node class turned into a clipping container: ordinary children go into an inner container
// (the clipped content); addChildNonScissor puts a node on this node itself, outside the clip.
// The scissor test itself is not here yet: the content is drawn unclipped.
#include <string>

#include "2d/Node.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

template <class T>
class Scissor : public T {
public:
    Scissor() : _container(Node::create()) {
        // The container belongs here without being one of the children.
        _container->setParent(this);
        this->setCascadeColorEnabled(true);
        this->setCascadeOpacityEnabled(true);
        _container->setCascadeColorEnabled(true);
        _container->setCascadeOpacityEnabled(true);
    }
    ~Scissor() override { _container->setParent(nullptr); }

    using T::addChild;
    void addChild(Node* child, int localZOrder, int tag) override {
        if (_forwardChildren) _container->addChild(child, localZOrder, tag);
        else T::addChild(child, localZOrder, tag);
    }
    void addChild(Node* child, int localZOrder, const std::string& name) override {
        if (_forwardChildren) _container->addChild(child, localZOrder, name);
        else T::addChild(child, localZOrder, name);
    }
    void addChild(Node* child, int localZOrder) override {
        addChild(child, localZOrder, child ? child->getName() : std::string());
    }
    void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }

    virtual void addChildNonScissor(Node* child, int localZOrder, const std::string& name) {
        _forwardChildren = false;
        T::addChild(child, localZOrder, name);
        _forwardChildren = true;
    }
    virtual void addChildNonScissor(Node* child, int localZOrder, int tag) {
        _forwardChildren = false;
        T::addChild(child, localZOrder, tag);
        _forwardChildren = true;
    }
    virtual void addChildNonScissor(Node* child, int localZOrder) {
        addChildNonScissor(child, localZOrder, child ? child->getName() : std::string());
    }
    virtual void addChildNonScissor(Node* child) {
        addChildNonScissor(child, child ? child->getLocalZOrder() : 0);
    }

    // The clipped content answers for the children.
    Vector<Node*>& getChildren() override { return _container->getChildren(); }
    const Vector<Node*>& getChildren() const override { return _container->getChildren(); }
    ssize_t getChildrenCount() const override { return _container->getChildrenCount(); }

    // The unclipped children first, under the content. No clipping yet.
    using T::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!this->isVisible()) return;
        T::visit(renderer, parentTransform, parentFlags);
        _container->visit(renderer, this->_modelViewTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
    }

    void cleanup() override {
        T::cleanup();
        _container->cleanup();
    }

    void onEnter() override {
        T::onEnter();
        _container->onEnter();
    }
    void onExit() override {
        T::onExit();
        _container->onExit();
    }

    Node* getContainer() const { return _container; }

protected:
    IntrusivePtr<Node> _container;
    bool _forwardChildren = true;
};

} // namespace cocos2d
