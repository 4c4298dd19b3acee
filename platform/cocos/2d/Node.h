/*
 * Holds the base of the scene graph: a tree of nodes, each with its own placement, colour, timers
 * and actions, drawn by passing the parent's matrix and flags down through visit(). Work that
 * follows from a change is put off: changes leave marks (stale matrices, unsorted children, empty
 * slots in the child list) and a later read settles them, which is why those fields are mutable
 * and const methods may write to them. Code that uses the child list directly therefore has to
 * settle it first, and sort it where order matters. Timers, actions and events are run by three
 * managers that the node points at and that keep their own entries in it. One counter shared by
 * all nodes tells outside caches when the drawing order may have changed.
 */
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "base/Macros.h"
#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/Geometry.h"
#include "math/Mat4.h"

namespace cocos2d {

class Action;
class ActionManager;
class ChildNameIndex;
class Component;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

enum {
    FLAGS_TRANSFORM_DIRTY = (1 << 0),
    FLAGS_CONTENT_SIZE_DIRTY = (1 << 1),
    FLAGS_RENDER_AS_3D = (1 << 3),
    // Picks out the bits that mean something moved or changed size, which is 1 | 2 = 3. Flags of 9
    // (transform dirty, rendered as 3D) masked with it give 1, while 8 alone gives 0, so the 3D
    // bit by itself never counts as a change.
    FLAGS_DIRTY_MASK = (FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY),
};

class Node : public Ref {
public:
    // The tag a node has until setTag() is called, so many siblings can share it and it identifies
    // no particular child.
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();

    // Nodes of every class come from block pools by size: screens build and drop thousands.
    static void* operator new(std::size_t size);
    // The size has to be the one given to operator new, since it selects the pool. Deleting a
    // subclass through a Node pointer still passes the subclass's size, because the destructor is
    // virtual. Declaring these two in the class also hides the global placement and nothrow forms
    // of new for nodes.
    static void operator delete(void* pointer, std::size_t size);

    // --- children ---
    virtual void addChild(Node* child);
    // A subclass that overrides one of these overloads hides the others for calls made through the
    // subclass type, unless it brings them back with a using declaration.
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // T is the pointer type itself, as in getChildByName<Scene*>(name). The cast is unchecked: a
    // missing child stays null, but a child of another class gives a pointer that must not be
    // used, so the caller has to know the type.
    template <typename T>
    T getChildByName(const std::string& name) const { return static_cast<T>(getChildByName(name)); }
    // Gives the live list, not a copy. A removal made while the reference is held can leave null
    // slots in it, so ask again after removing children, or test each element for null.
    virtual Vector<Node*>& getChildren();
    virtual const Vector<Node*>& getChildren() const;
    virtual ssize_t getChildrenCount() const;
    // Room for that many more children, for a caller that knows how many it will add.
    void reserveChildren(size_t count);
    virtual void setParent(Node* parent);
    Node* getParent() { return _parent; }
    const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // The default for cleanup is taken from the static type of the pointer used in the call, so an
    // override should repeat the same value, true.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    // --- identity ---
    virtual void setLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float globalZOrder) {
        // Counts real changes only: setting 2 on a node already at 2 leaves the version alone, so
        // listener orders built on it stay valid.
        if (globalZOrder != _globalZOrder) ++s_sceneGraphVersion;
        _globalZOrder = globalZOrder;
    }
    virtual float getGlobalZOrder() const { return _globalZOrder; }
    unsigned long getOrderOfArrival() const { return _orderOfArrival; }
    // Compare it for equality with a value kept earlier. The counter covers all nodes, so a change
    // in an unrelated tree also moves it, and a difference means that the order may have changed,
    // not that it did.
    static uint64_t sceneGraphVersion() { return s_sceneGraphVersion; }
    // Just stores the number: nothing keeps tags unique among siblings.
    virtual void setTag(int tag) { _tag = tag; }
    virtual int getTag() const { return _tag; }
    // Renaming has to go through here rather than by writing _name, because the parent may hold an
    // index of its children by name that must follow the change.
    virtual void setName(const std::string& name);
    virtual const std::string& getName() const { return _name; }
    virtual void setUserData(void* userData) { _userData = userData; }
    virtual void* getUserData() { return _userData; }
    virtual void setUserObject(Ref* userObject);
    // Tests for the extras instead of calling extras(), so that merely asking does not allocate
    // them for a node that has none.
    virtual Ref* getUserObject() { return _extras ? _extras->userObject : nullptr; }

    // --- geometry ---
    virtual void setPosition(const Vec2& position);
    virtual void setPosition(float x, float y);
    // Refers to the node's own field, so it shows later moves too; copy it to remember an old
    // position.
    virtual const Vec2& getPosition() const { return _position; }
    // Writes through both pointers without a test, so neither may be null.
    virtual void getPosition(float* x, float* y) const { *x = _position.x; *y = _position.y; }
    virtual void setPositionX(float x);
    virtual void setPositionY(float y);
    virtual float getPositionX() const { return _position.x; }
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    // Built on each call, since x and y live in _position and z in a field of its own.
    virtual Vec3 getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }
    virtual void setPositionZ(float z) { _positionZ = z; }
    virtual float getPositionZ() const { return _positionZ; }
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    virtual float getScale() const;
    virtual float getScaleX() const { return _scaleX; }
    virtual float getScaleY() const { return _scaleY; }
    virtual void setRotation(float rotation);
    // Returns the X part alone. After setRotationSkewX(30) and setRotationSkewY(10) the two parts
    // differ, and a caller that needs both has to read them separately.
    virtual float getRotation() const { return _rotationX; }
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationSkewY(float rotationY);
    virtual float getRotationSkewX() const { return _rotationX; }
    virtual float getRotationSkewY() const { return _rotationY; }
    virtual void setSkewX(float skewX);
    virtual void setSkewY(float skewY);
    virtual float getSkewX() const { return _skewX; }
    virtual float getSkewY() const { return _skewY; }
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }
    virtual void setVisible(bool visible) { _visible = visible; }
    // Tells the node's own flag only: a child of a hidden parent can still answer true.
    virtual bool isVisible() const { return _visible; }

    // --- colour ---
    virtual void setOpacity(GLubyte opacity);
    // The node's own setting. The displayed value is kept apart from it, so that what a parent
    // passes down does not overwrite what was set here. Colour is split in the same way.
    virtual GLubyte getOpacity() const { return _realOpacity; }
    virtual GLubyte getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void updateDisplayedOpacity(GLubyte parentOpacity);
    virtual void setColor(const Color3B& color);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool enabled);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool enabled);
    virtual void setOpacityModifyRGB(bool value) { _opacityModifyRGB = value; }
    virtual bool isOpacityModifyRGB() const { return _opacityModifyRGB; }

    // --- transforms ---
    virtual Rect getBoundingBox() const;
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    // Returned by value, unlike the node-to-parent matrix: the result depends on the ancestors
    // too, and markTransformDirty() on one of them leaves this node's flags untouched.
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(Touch* touch) const;

    // --- drawing ---
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void setGLProgram(GLProgram* program);
    virtual GLProgram* getGLProgram() const;
    virtual void setGLProgramState(GLProgramState* state);
    virtual GLProgramState* getGLProgramState() const { return _glProgramState; }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    virtual void pause();
    virtual void resume();
    virtual bool isRunning() const { return _running; }
    virtual Scene* getScene() const;
    void setOnEnterCallback(const std::function<void()>& callback);
    const std::function<void()>& getOnEnterCallback() const;
    void setOnExitCallback(const std::function<void()>& callback);
    const std::function<void()>& getOnExitCallback() const;
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback);
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback);

    // --- actions ---
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag);
    ssize_t getNumberOfRunningActions() const;

    // --- schedules ---
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Overriding this is not enough to have it called each frame: the node must also be registered
    // with scheduleUpdate() or scheduleUpdateWithPriority().
    virtual void update(float delta);
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, const std::string& key);
    void schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key);
    // With the selector alone the interval is 0, the repeats have no limit and there is no delay.
    // Timers are named either by a string key or by a selector, so stop or query one with the
    // overload that matches how it was scheduled.
    void schedule(SEL_SCHEDULE selector, float interval = 0, unsigned int repeat = CC_REPEAT_FOREVER,
                  float delay = 0);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    void unschedule(const std::string& key);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    bool isScheduled(SEL_SCHEDULE selector) const;
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

    // --- components ---
    virtual bool addComponent(Component* component);
    virtual Component* getComponent(const std::string& name);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();

    // Debug description.
    virtual std::string getDescription() const;

protected:
    Node();
    // Must be defined where ChildNameIndex is a complete type. It is only declared in this header,
    // and the unique_ptr that holds it needs the full type to delete it.
    ~Node() override;

    // Does nothing here: a hook for subclasses that have to carry a new colour or opacity into
    // what they draw.
    virtual void updateColor() {}
    void updateCascadeOpacity();
    void disableCascadeOpacity();
    void updateCascadeColor();
    void disableCascadeColor();
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // Both flags go up together because the inverse is derived from the transform: a fresh
    // transform beside an old inverse would convert points with two different placements.
    void markTransformDirty() { _transformDirty = _inverseDirty = true; }
    void sortIfDirty() const;
    // Closes the holes that removals left in the child list (see detachChild).
    void settleChildren() const {
        // The test is inline so that the usual case, a list without holes, costs one comparison.
        // With children A, B, C, D, removing A and B leaves null, null, C, D and a count of 2;
        // closing up gives C, D, whose slots must then read 0 and 1.
        if (_childHoles) closeChildHoles();
    }
    void closeChildHoles() const;
    ssize_t slotOfChild(const Node* child) const;
    void indexChildName(Node* child) const;
    // Takes the name apart from the child, so that an entry can be removed under a name the child
    // no longer has.
    void unindexChildName(Node* child, const std::string& name) const;

    // What few nodes use, apart, so that the thousands a screen is made of stay small (a smaller
    // node is fewer cache lines to build, walk and free): made on first use, never dropped.
    struct Extras {
        std::function<void()> onEnter;
        std::function<void()> onExit;
        std::function<void()> onEnterTransitionDidFinish;
        std::function<void()> onExitTransitionDidStart;
        Ref* userObject = nullptr;
        Vector<Component*> components;
    };
    // Use this to write. Code that only reads should test _extras first, as getUserObject() does.
    Extras& extras();

    Node* _parent = nullptr;
    mutable Vector<Node*> _children;
    // A removed child leaves a null slot, closed up at the next read of the list: taking children
    // out one by one from the front then costs no move of the rest each time. Each child knows its
    // slot, so finding it costs no search either.
    mutable int32_t _childHoles = 0;
    // The index in the parent's _children, or -1 while in no list. It must be renewed whenever the
    // list is sorted or closed up, or a removal would act on the wrong slot.
    mutable int32_t _slotInParent = -1;
    int _localZOrder = 0;
    float _globalZOrder = 0;
    unsigned long _orderOfArrival = 0;
    int _tag = INVALID_TAG;
    // Also the key in the parent's name index, if there is one.
    std::string _name;
    // Children by name, made once a lookup meets a long child list and kept up to date from then
    // on: a loader filling one parent with thousands of named children asks for each name.
    mutable std::unique_ptr<ChildNameIndex> _childrenByName;
    std::unique_ptr<Extras> _extras;
    void* _userData = nullptr;

    Vec2 _position;
    float _positionZ = 0;
    Vec2 _normalizedPosition;
    float _scaleX = 1, _scaleY = 1, _scaleZ = 1;
    float _rotationX = 0, _rotationY = 0;
    float _skewX = 0, _skewY = 0;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;

    mutable Mat4 _transform;
    mutable Mat4 _inverse;
    Mat4 _modelViewTransform;

    // The flags side by side, with the colours: no padding after each.
    GLubyte _displayedOpacity = 255, _realOpacity = 255;
    // Three bytes each, so the opacities and colours take 8 bytes and the twelve flags after them
    // bring the run to 20. A new flag belongs in this run: alone between two pointers it would
    // take 8 bytes on a 64-bit target.
    Color3B _displayedColor = Color3B::WHITE, _realColor = Color3B::WHITE;
    mutable bool _reorderChildDirty = false;
    // Starts true, like the inverse's flag, so that the first read computes the matrix instead of
    // trusting one that was never built.
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _usingNormalizedPosition = false;
    bool _ignoreAnchorPointForPosition = false;
    bool _visible = true;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    bool _opacityModifyRGB = false;
    bool _running = false;
    bool _exiting = false;   // being told of its removal by its parent
    bool _isTransitionFinished = false;

    // These three have no initial value here, unlike the other pointers, so the constructor must
    // set them; the getters hand them out untested.
    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    // --- engine bookkeeping ---
    // This node's entries in the action manager, the scheduler and the event dispatcher, kept by
    // them beside the managers' pointers: registering, pausing and removing a node look nothing up.
    friend class ActionManager;
    friend class EventDispatcher;
    friend class Scheduler;
    // Untyped because their layout is the managers' own business: node code and subclasses should
    // neither interpret nor change them. Null means that no entry has been recorded.
    void* _actionEntry = nullptr;
    void* _schedulerEntry = nullptr;
    void* _listenerEntry = nullptr;
    bool _letGoInBatch = false;   // let go by a removeAllChildren under way, still listed
    // --- end of engine bookkeeping ---
    GLProgramState* _glProgramState = nullptr;

    // Not inline, unlike the counter below, so it needs exactly one definition in a source file.
    static unsigned long s_globalOrderOfArrival;
    // Bumped whenever a child is added or removed, or a z order changes: the event dispatcher
    // keeps its listener order until this moves.
    static inline uint64_t s_sceneGraphVersion = 0;

};

} // namespace cocos2d
