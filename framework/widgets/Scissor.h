#pragma once
// A node class turned into a clipping container: ordinary children go into an inner container
// (the clipped content), drawn through the scissor test inside a rectangle of this node and
// within any scissor an outer container has set; addChildNonScissor puts a node on this node
// itself, outside the clip and under the content.
#include <functional>
#include <string>

#include "2d/Node.h"
#include "base/Director.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Renderer;

namespace detail {

// What an outer clip had set before a container drew its content (valid during one frame).
struct ScissorSaved {
    Rect outer;
    bool outerWasOn = false;
};

// Queues a function the renderer runs in drawing order.
void queueRenderFunction(Renderer* renderer, float globalZ, const std::function<void()>& func);
// Clips to the world rectangle, within an outer clip when one is on (an outer clip that the
// rectangle misses stays as it is).
void beginScissor(const Rect& world, ScissorSaved& saved);
void endScissor(const ScissorSaved& saved);

} // namespace detail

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

    // The clipped content answers for the children, except while this node walks its own.
    Vector<Node*>& getChildren() override { return _ownChildren ? T::getChildren() : _container->getChildren(); }
    const Vector<Node*>& getChildren() const override {
        return _ownChildren ? T::getChildren() : _container->getChildren();
    }
    ssize_t getChildrenCount() const override { return _container->getChildrenCount(); }

    void setScissorRect(const Rect& rect) {
        _scissorRect = rect;
        _container->setContentSize(rect.size);
    }
    Rect getScissorRect() const { return _scissorRect; }
    void setScissorEnabled(bool enabled) { _scissorEnabled = enabled; }
    bool isScissorEnabled() const { return _scissorEnabled; }

    using T::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        if (!this->isVisible()) return;
        // The unclipped children first, under the content.
        T::visit(renderer, parentTransform, parentFlags);
        if (!_scissorEnabled) {
            visitContent(renderer, parentTransform, parentFlags);
            return;
        }
        detail::queueRenderFunction(renderer, this->getGlobalZOrder(), [this] { beforeVisit(); });
        _container->setVisible(true);
        visitContent(renderer, parentTransform, parentFlags);
        detail::queueRenderFunction(renderer, this->getGlobalZOrder(), [this] { afterVisit(); });
    }

    void cleanup() override {
        T::cleanup();
        _container->cleanup();
    }

    void onEnter() override {
        walkOwnChildren([this] { T::onEnter(); });
        _container->onEnter();
    }
    void onExit() override {
        walkOwnChildren([this] { T::onExit(); });
        _container->onExit();
    }

    void updateDisplayedOpacity(GLubyte parentOpacity) override {
        this->_displayedOpacity = static_cast<GLubyte>(this->_realOpacity * parentOpacity / 255);
        this->updateColor();
        if (!this->_cascadeOpacityEnabled) return;
        for (Node* child : T::getChildren()) child->updateDisplayedOpacity(this->_displayedOpacity);
        for (Node* child : _container->getChildren()) child->updateDisplayedOpacity(this->_displayedOpacity);
    }

    Node* getContainer() const { return _container; }

protected:
    void visitContent(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
        Director* director = Director::getInstance();
        director->pushMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        director->loadMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, this->_modelViewTransform);
        _container->visit(renderer, parentTransform * this->getNodeToParentTransform(),
                          parentFlags | FLAGS_TRANSFORM_DIRTY);
        director->popMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }

    // Run by the renderer, so nesting follows the drawing order.
    void beforeVisit() {
        Rect world;
        world.origin = this->convertToWorldSpace(_scissorRect.origin);
        world.size = SizeApplyAffineTransform(_scissorRect.size, this->getNodeToWorldAffineTransform());
        detail::beginScissor(world, _saved);
    }
    void afterVisit() { detail::endScissor(_saved); }

    // The engine walks a node's children through getChildren(); the unclipped ones must hear of
    // entering and leaving too, so the walk sees them while the base runs.
    template <class F>
    void walkOwnChildren(F&& f) {
        const bool was = _ownChildren;
        _ownChildren = true;
        f();
        _ownChildren = was;
    }

    IntrusivePtr<Node> _container;
    Rect _scissorRect;
    detail::ScissorSaved _saved;
    bool _scissorEnabled = false;
    bool _forwardChildren = true;
    bool _ownChildren = false;
};

} // namespace cocos2d
