/*
 * Implements the scene-graph node: an owned, z-ordered child list, cached transforms, colour and
 * opacity passed down the tree, drawing, and enter and exit calls. Changes mostly set dirty flags
 * or leave null slots, and the sorting, compacting and matrix work waits until a reader needs it.
 * Callbacks may change the tree, so lifecycle walks run over retained snapshots and check the
 * parent again. Actions, schedules and listeners live in the Director's shared services; a node
 * registers itself there as target, paused until it has entered.
 */
#include "2d/Node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>

#include "2d/Action.h"
#include "2d/ChildNameIndex.h"
#include "2d/Component.h"
#include "2d/Scene.h"
#include "base/ActionManager.h"
#include "base/BlockPool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/MainThread.h"
#include "base/Touch.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"

namespace cocos2d {

// Shared by all nodes and only counted up, so a child added or reordered later gets a higher
// number than its siblings and comes last among equal z orders.
unsigned long Node::s_globalOrderOfArrival = 1;

Node::Node() {
    PLATFORM_ASSERT_MAIN_THREAD("Node::Node");
    // The services are kept as plain pointers without a reference, and the destructor still calls
    // them, so they have to outlive the nodes.
    Director* director = Director::getInstance();
    _scheduler = director->getScheduler();
    _actionManager = director->getActionManager();
    _eventDispatcher = director->getEventDispatcher();
}

Node::~Node() {
    // The loop below dereferences each entry, so the null slots left by removals must be gone.
    settleChildren();
    // A child that someone else retains survives this node, and must not keep a pointer to it.
    for (Node* child : _children) child->_parent = nullptr;
    _children.clear();
    if (_extras) {
        // Runs while the node's services can still be used, as components get their onRemove call
        // with this node as owner.
        removeAllComponents();
        CC_SAFE_RELEASE_NULL(_extras->userObject);
    }
    CC_SAFE_RELEASE_NULL(_glProgramState);
    // Most nodes never ran an action nor had anything scheduled; their entry pointers say so.
    if (_actionEntry || _actionManager->listsTargetsElsewhere()) _actionManager->removeAllActionsFromTarget(this);
    if (_schedulerEntry || _scheduler->listsUnslottedTargets()) _scheduler->unscheduleAllForTarget(this);
    // A node with listeners in any dispatcher holds its first registration; without one, no
    // dispatcher would find any for it.
    if (_listenerEntry) _eventDispatcher->removeEventListenersForTarget(this);
}

// ---------------------------------------------------------------- memory

namespace {

// Sanitizer builds keep every node on the heap, where a use after free or a leaked node is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolNodes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolNodes = false;
#else
constexpr bool kPoolNodes = true;
#endif
#else
constexpr bool kPoolNodes = true;
#endif

// One pool per size step up to the largest node classes; a larger class goes to the heap.
constexpr std::size_t kPoolStep = 64;
// 32 classes in steps of 64 bytes cover sizes up to 2048 bytes.
constexpr std::size_t kPoolClasses = 32;

// A function template, so that each block size has its own function whose address can stand in the
// table.
template <std::size_t Size>
void* takeNodeBlock() {
    void* block = platform::BlockPool<Size>::take();
    platform::BlockPool<Size>::prefetchNext();
    return block;
}

template <std::size_t... I>
constexpr std::array<void* (*)(), sizeof...(I)> poolTakers(std::index_sequence<I...>) {
    return {&takeNodeBlock<(I + 1) * kPoolStep>...};
}
template <std::size_t... I>
constexpr std::array<void (*)(void*), sizeof...(I)> poolGivers(std::index_sequence<I...>) {
    return {&platform::BlockPool<(I + 1) * kPoolStep>::give...};
}
constexpr auto kTakers = poolTakers(std::make_index_sequence<kPoolClasses>());
constexpr auto kGivers = poolGivers(std::make_index_sequence<kPoolClasses>());

} // namespace

void* Node::operator new(std::size_t size) {
    // Rounds up to whole steps: 200 bytes give (200 + 63) / 64 = 4, so kTakers[3] hands out 256
    // bytes. 2048 gives 32, the last class, and 2049 gives 33 and goes to the heap.
    const std::size_t step = (size + kPoolStep - 1) / kPoolStep;
    if (!kPoolNodes || step == 0 || step > kPoolClasses) return ::operator new(size);
    return kTakers[step - 1]();
}

// The destructor is virtual, so size is that of the object's real class. The same calculation as
// in operator new then leads back to the place the block came from.
void Node::operator delete(void* pointer, std::size_t size) {
    if (!pointer) return;
    const std::size_t step = (size + kPoolStep - 1) / kPoolStep;
    if (!kPoolNodes || step == 0 || step > kPoolClasses) ::operator delete(pointer);
    else kGivers[step - 1](pointer);
}

Node* Node::create() {
    Node* node = new Node();
    return autoreleasedIf(node, node->init());
}

bool Node::init() { return true; }

std::string Node::getDescription() const {
    char buf[128];
    // snprintf cuts the text at 127 characters plus the terminator, so a long name is shortened
    // and does not overrun the buffer.
    std::snprintf(buf, sizeof buf, "<Node | Tag = %d | Name = %s>", _tag, _name.c_str());
    return buf;
}

// ---------------------------------------------------------------- children

namespace {

// The walks' lists by nesting depth, and the depth in use.
thread_local std::deque<std::vector<Ref*>> s_lists;
// Each thread has its own lists and depth, so no locking is needed.
thread_local size_t s_depth = 0;

// What a walk over children or components calls, each one held: callbacks that add or remove
// them neither move the walk nor free what it stands on. The lists are kept by nesting depth
// and keep their room, so entering and leaving allocate nothing once the graph is steady.
template <class T>
class HeldList {
public:
    explicit HeldList(const Vector<T*>& items) : _list(claim()) {
        try {
            // A throw here leaves the object unconstructed and its destructor does not run, so the
            // depth is given back by hand. With the room reserved, the push_back calls below
            // cannot fail.
            _list.reserve(items.rawData().size());
        } catch (...) {
            --s_depth;
            throw;
        }
        for (T* item : items.rawData()) {
            item->retain();
            _list.push_back(item);
        }
    }
    ~HeldList() {
        // Releasing may free an item, whose teardown may walk again: one level deeper.
        for (Ref* item : _list) item->release();
        // clear keeps the capacity for the next walk. The depth goes down last, so a walk started
        // by a release above could not claim this same list.
        _list.clear();
        --s_depth;
    }
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;

    size_t size() const { return _list.size(); }
    // The cast is valid because the constructor fills the list from a vector of T alone.
    T* operator[](size_t i) const { return static_cast<T*>(_list[i]); }

private:
    static std::vector<Ref*>& claim() {
        // A deque: a deeper level added later leaves the lists in use where they are.
        if (s_depth == s_lists.size()) s_lists.emplace_back();
        return s_lists[s_depth++];
    }
    std::vector<Ref*>& _list;
};

// A list of the same store that holds nothing: bookkeeping of a walk, without an allocation
// each time once the lists have their room.
class ScratchList {
public:
    // Takes the next level of the same depth counter as HeldList, so the two must end in reverse
    // order of their creation, as scoped locals do.
    ScratchList() : _list(claim()) {}
    ~ScratchList() {
        _list.clear();
        --s_depth;
    }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<Ref*>& operator*() { return _list; }
    std::vector<Ref*>* operator->() { return &_list; }

private:
    static std::vector<Ref*>& claim() {
        if (s_depth == s_lists.size()) s_lists.emplace_back();
        return s_lists[s_depth++];
    }
    std::vector<Ref*>& _list;
};

} // namespace

// Const because the const getters call it too. Sorting is put off until someone reads the order,
// so adding many children costs one sort.
void Node::sortIfDirty() const {
    settleChildren();
    if (!_reorderChildDirty) return;
    auto& raw = _children.rawData();
    // Lower z first, then earlier arrival. Pairs of z and arrival (0, 7), (-1, 9), (0, 3) become
    // (-1, 9), (0, 3), (0, 7).
    std::stable_sort(raw.begin(), raw.end(), [](Node* a, Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    // Sorting moved the entries, so the slots the children remember are written again.
    for (size_t i = 0; i < raw.size(); ++i) raw[i]->_slotInParent = static_cast<int32_t>(i);
    _reorderChildDirty = false;
}

// Packs the list in place and keeps its order: [A, null, B, null] becomes [A, B], and B's slot
// goes from 2 to 1. The write position never passes the read position, so no entry is overwritten
// before it is read.
void Node::closeChildHoles() const {
    auto& raw = _children.rawData();
    size_t kept = 0;
    for (Node* child : raw) {
        if (!child) continue;
        child->_slotInParent = static_cast<int32_t>(kept);
        raw[kept++] = child;
    }
    raw.resize(kept);
    _childHoles = 0;
}

void Node::sortAllChildren() { sortIfDirty(); }

// Both sides lvalues, so the child's own name goes by reference and setName sees it unchanged; a
// literal on one side made a temporary copy of the name, and that copy went back into the name.
static const std::string& noName() {
    static const std::string empty;
    return empty;
}

// A null child is let through with filler values, so that the helper reports it in one place.
void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0, child ? child->_name : noName()); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->_name : noName()); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    // With setTag true the empty name is not used, and the child keeps the name it has.
    addChildHelper(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // INVALID_TAG is only a filler: with setTag false the child keeps its own tag.
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag) {
    if (!child) {
        log("Node::addChild: child is null");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: child already has a parent");
        return;
    }
    // Starts at this node, so adding a node to itself is refused as well.
    for (const Node* up = this; up; up = up->_parent) {
        if (up == child) {
            // A cycle would make every walk up or down the tree endless.
            CCASSERT(false, "Node::addChild: refused: the child is this node or one of its ancestors");
            return;
        }
    }
    // The vector takes the reference that keeps the child alive; detachChild gives it back.
    _children.pushBack(child);
    child->_slotInParent = static_cast<int32_t>(_children.size() - 1);
    _reorderChildDirty = true;
    ++s_sceneGraphVersion;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = s_globalOrderOfArrival++;
    // Must come before setParent. While the child has no parent, setName leaves the name index
    // alone, and the child is entered there exactly once below.
    if (setTag) child->setTag(tag);
    else child->setName(name);
    child->setParent(this);
    if (_childrenByName) indexChildName(child);

    // This node's own enter calls have already gone out, so a late child gets them here.
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // Recomputed from this node downwards, so the new child takes on the inherited colour at once.
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

// The first match in child order, without sorting: a loader adding siblings one by one and
// looking each up would otherwise sort the whole list again per child.
template <class Match>
static Node* firstInChildOrder(const Vector<Node*>& children, bool sorted, Match match) {
    Node* best = nullptr;
    for (Node* child : children) {
        if (!match(child)) continue;
        // In a sorted list the first match is the answer. Otherwise the whole list is read and the
        // lowest z wins, then the earliest arrival: of (1, 4), (0, 9) and (0, 6) that is (0, 6).
        if (sorted) return child;
        if (!best || child->getLocalZOrder() < best->getLocalZOrder() ||
            (child->getLocalZOrder() == best->getLocalZOrder() && child->getOrderOfArrival() < best->getOrderOfArrival()))
            best = child;
    }
    return best;
}

Node* Node::getChildByTag(int tag) const {
    settleChildren();
    return firstInChildOrder(_children, !_reorderChildDirty, [tag](Node* c) { return c->_tag == tag; });
}

// Lists shorter than this are searched in place.
static constexpr size_t kNameIndexFrom = 32;

// Expects the index to exist; the callers test for it or have just built it.
void Node::indexChildName(Node* child) const { _childrenByName->add(child); }

void Node::unindexChildName(Node* child, const std::string& name) const { _childrenByName->remove(child, name); }

void Node::setName(const std::string& name) {
    // addChild passes the child's own name: nothing to change, nothing to index again.
    if (&name == &_name) return;
    if (_parent && _parent->_childrenByName) {
        // Taken out under the old name before the name changes, because the index is told which
        // name to look under.
        _parent->unindexChildName(this, _name);
        _name = name;
        _parent->indexChildName(this);
        return;
    }
    _name = name;
}

Node* Node::getChildByName(const std::string& name) const {
    settleChildren();
    // The index counts every child once; a list changed behind its back is indexed again.
    if (_childrenByName && _childrenByName->size() != static_cast<size_t>(_children.size())) _childrenByName.reset();
    // Built on the first lookup that finds 32 or more children, and then kept up to date by
    // addChild, setName and the removals. Smaller lists are read through directly.
    if (!_childrenByName && static_cast<size_t>(_children.size()) >= kNameIndexFrom) {
        _childrenByName = std::make_unique<ChildNameIndex>();
        _childrenByName->reserve(static_cast<size_t>(_children.size()));
        for (Node* child : _children) indexChildName(child);
    }
    if (!_childrenByName)
        return firstInChildOrder(_children, !_reorderChildDirty, [&name](Node* c) { return c->_name == name; });
    // Child order is z order, then arrival: the earliest of the matches comes first.
    Node* best = nullptr;
    // Several children may share a name, and the index does not have to follow child order, so the
    // matches are compared here.
    _childrenByName->forEachNamed(name, [&best](Node* child) {
        if (!best || child->_localZOrder < best->_localZOrder ||
            (child->_localZOrder == best->_localZOrder && child->_orderOfArrival < best->_orderOfArrival))
            best = child;
    });
    return best;
}

// Returns the live list, not a copy. It is in draw order at this moment, but adding or removing
// children inside a loop over it changes what the loop stands on.
Vector<Node*>& Node::getChildren() {
    sortIfDirty();
    return _children;
}

const Vector<Node*>& Node::getChildren() const {
    sortIfDirty();
    return _children;
}

// Null slots are subtracted rather than closed: 5 slots with 2 holes count as 3 children.
ssize_t Node::getChildrenCount() const { return _children.size() - _childHoles; }

// The count is the number of further children, on top of the slots already there.
void Node::reserveChildren(size_t count) { _children.rawData().reserve(_children.rawData().size() + count); }

// The parent is not retained. The child list holds the reference in the other direction, and one
// each way would keep both alive forever.
void Node::setParent(Node* parent) {
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// Tries one entry from the front and one from the back in turn, so a child near either end is
// found in a few steps. Returns -1 if the two meet without a match.
static ssize_t indexFromBothEnds(const Vector<Node*>& children, const Node* child) {
    const auto& raw = children.rawData();
    size_t front = 0, back = raw.size();
    while (front < back) {
        if (raw[front] == child) return static_cast<ssize_t>(front);
        --back;
        if (raw[back] == child) return static_cast<ssize_t>(back);
        ++front;
    }
    return -1;
}

// The slot the child knows, checked; else searched from both ends at once (children are mostly
// removed from one end or the other).
ssize_t Node::slotOfChild(const Node* child) const {
    const auto& raw = _children.rawData();
    const int32_t slot = child->_slotInParent;
    // The remembered slot is only a hint, so it is trusted only if that entry really is this
    // child.
    if (slot >= 0 && static_cast<size_t>(slot) < raw.size() && raw[static_cast<size_t>(slot)] == child) return slot;
    return indexFromBothEnds(_children, child);
}


void Node::removeChild(Node* child, bool cleanup) {
    if (_children.empty() || !child) return;
    // A child already let go by a removeAllChildren under way is still listed until that ends.
    if (child->_letGoInBatch && child->_parent != this) return;
    ssize_t index = slotOfChild(child);
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup) {
    child->retain();   // keep alive through the exit calls
    // A child removing itself from its own exit calls is not told again by that inner removal;
    // whatever the callbacks did with it (removed, moved elsewhere) stands.
    if (_running && !child->_exiting) {
        child->_exiting = true;
        child->onExitTransitionDidStart();
        child->onExit();
        child->_exiting = false;
        // The inner change has already dealt with the list, so only the reference taken above is
        // given back.
        if (child->_parent != this) {
            child->release();
            return;
        }
    }
    // Runs while the child still has its parent, so cleanup code can still reach the tree above
    // it.
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    // Callbacks may have changed the list.
    if (index < 0 || index >= _children.size() || _children.at(index) != child) index = slotOfChild(child);
    if (index >= 0) {
        // The index is told before the list lets go, with the name the child was entered under.
        if (_childrenByName) unindexChildName(child, child->_name);
        auto& raw = _children.rawData();
        if (static_cast<size_t>(index) + 1 == raw.size()) raw.pop_back();
        else {
            // A hole leaves the siblings where they are, so their slots stay right and the removal
            // costs the same for any length. Removing B from [A, B, C] leaves [A, null, C], with C
            // still at 2.
            raw[static_cast<size_t>(index)] = nullptr;
            ++_childHoles;
        }
        child->_slotInParent = -1;
        // Working on the raw vector bypasses the container's own reference counting, so this
        // reference is released by hand. The one from the top of the method keeps the child alive
        // to the last line.
        child->release();   // the list's reference
    }
    ++s_sceneGraphVersion;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    // With several children of the same tag, only the first in child order is removed.
    Node* child = getChildByTag(tag);
    if (child) removeChild(child, cleanup);
    else log("Node::removeChildByTag: child not found (tag %d)", tag);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (child) removeChild(child, cleanup);
    else log("Node::removeChildByName: child not found (%s)", name.c_str());
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Each child is let go in turn as detachChild does, but stays listed until the end, when the
// list drops them all at once: taking the first of thousands out one by one would move the rest
// every time. Meanwhile the list shows the children let go with no parent, as the snapshot keeps
// them alive.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    settleChildren();
    if (_children.empty()) return;
    HeldList<Node> snapshot(_children);
    for (size_t at = 0; at < snapshot.size(); ++at) {
        Node* child = snapshot[at];
        // An earlier child's callbacks may have removed or moved this one, which is then no longer
        // ours to tell.
        if (child->_parent != this) continue;
        child->retain();
        if (_running && !child->_exiting) {
            child->_exiting = true;
            child->onExitTransitionDidStart();
            child->onExit();
            child->_exiting = false;
            if (child->_parent != this) {   // the callbacks removed or moved it
                child->release();
                continue;
            }
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        // Marks an entry that is still listed but already let go, so removeChild ignores it and
        // the loop below can recognise it.
        child->_letGoInBatch = true;
        if (_childrenByName) unindexChildName(child, child->_name);
        ++s_sceneGraphVersion;
        child->release();
    }
    // Drop what was let go; a child added back meanwhile is listed twice, and keeps its new place.
    settleChildren();
    auto& raw = _children.rawData();
    ScratchList dropped, addedBack;
    size_t kept = raw.size();
    // Goes from the back because a child added back is listed again at the end. In [A, B, A] the
    // last A is kept, B has no parent and is dropped, and the first A is found in addedBack and
    // dropped as the old listing.
    for (size_t i = raw.size(); i-- > 0;) {
        Node* child = raw[i];
        bool drop = child->_parent != this;
        if (!drop && child->_letGoInBatch) {
            drop = std::find(addedBack->begin(), addedBack->end(), static_cast<Ref*>(child)) != addedBack->end();
            if (!drop) addedBack->push_back(child);
        }
        if (drop) {
            child->_letGoInBatch = false;
            dropped->push_back(child);
        } else {
            // Entries that stay are packed towards the end, which keeps their order while going
            // backwards.
            raw[--kept] = child;
        }
    }
    // The dropped entries leave the list before any of them is released, so a destructor run by
    // the last loop meets a finished list.
    raw.erase(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(kept));
    for (size_t i = 0; i < raw.size(); ++i) raw[i]->_slotInParent = static_cast<int32_t>(i);
    for (Ref* child : *addedBack) static_cast<Node*>(child)->_letGoInBatch = false;
    for (Ref* child : *dropped) child->release();   // the list's own references
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_localZOrder == localZOrder) return;   // the same z again changes nothing
    _reorderChildDirty = true;
    ++s_sceneGraphVersion;
    // A new arrival number puts the child last among those with its new z: C moved from 1 to 0 is
    // drawn after A and B that were at 0 already.
    child->_orderOfArrival = s_globalOrderOfArrival++;
    child->_localZOrder = localZOrder;
}

void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == _localZOrder) return;
    // Goes through the parent, whose list has to be marked for sorting. Without a parent there is
    // no order to update.
    if (_parent) _parent->reorderChild(this, localZOrder);
    else _localZOrder = localZOrder;
}

// Created on first use, so nodes without callbacks, components or a user object do not pay for the
// block.
Node::Extras& Node::extras() {
    if (!_extras) _extras = std::make_unique<Extras>();
    return *_extras;
}

void Node::setUserObject(Ref* userObject) {
    // Clearing what was never set does not create the side block.
    if (!userObject && !_extras) return;
    Ref*& held = extras().userObject;
    // Retained before the old one is released, so setting the same object again cannot free it in
    // between.
    CC_SAFE_RETAIN(userObject);
    CC_SAFE_RELEASE(held);
    held = userObject;
}

// ---------------------------------------------------------------- geometry

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    _usingNormalizedPosition = false;
    markTransformDirty();
}

void Node::setPosition(float x, float y) { setPosition(Vec2(x, y)); }
void Node::setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
void Node::setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
void Node::setPosition3D(const Vec3& position) {
    setPositionZ(position.z);
    setPosition(Vec2(position.x, position.y));
}

void Node::setNormalizedPosition(const Vec2& position) {
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    // Without a parent the size is zero and so is the position; visit works it out again once
    // there is a parent.
    Size parentSize = _parent ? _parent->getContentSize() : Size::ZERO;
    Vec2 p(position.x * parentSize.width, position.y * parentSize.height);
    setPosition(p);
    // Set once more, because setPosition clears the flag whenever the position changes. With (0.5,
    // 0.25) in a 200x100 parent the position is (100, 25), and visit keeps it in step with the
    // parent's size.
    _usingNormalizedPosition = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }
void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    // A two-value scale carries x over to z.
    _scaleZ = scaleX;
    markTransformDirty();
}
void Node::setScaleX(float scaleX) { _scaleX = scaleX; markTransformDirty(); }
void Node::setScaleY(float scaleY) { _scaleY = scaleY; markTransformDirty(); }
float Node::getScale() const {
    // Once per process: per-frame readers of uneven nodes would flood the log.
    static bool warned = false;
    if (_scaleX != _scaleY && !warned) {
        warned = true;
        log("Node::getScale: scaleX != scaleY, returning scaleX");
    }
    return _scaleX;
}

void Node::setRotation(float rotation) {
    // Equal angles on both axes make a plain rotation, while different ones skew the node.
    _rotationX = _rotationY = rotation;
    markTransformDirty();
}
void Node::setRotationSkewX(float rotationX) { _rotationX = rotationX; markTransformDirty(); }
void Node::setRotationSkewY(float rotationY) { _rotationY = rotationY; markTransformDirty(); }
void Node::setSkewX(float skewX) { _skewX = skewX; markTransformDirty(); }
void Node::setSkewY(float skewY) { _skewY = skewY; markTransformDirty(); }

void Node::setAnchorPoint(const Vec2& point) {
    _anchorPoint = point;
    // The anchor is cached in points for the transform: (0.5, 0.5) of a 200x100 node is (100, 50).
    // setContentSize has to work it out again, as it depends on both values.
    _anchorPointInPoints = Vec2(_contentSize.width * point.x, _contentSize.height * point.y);
    markTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    markTransformDirty();
}

// ---------------------------------------------------------------- colour

void Node::setOpacity(GLubyte opacity) {
    _displayedOpacity = _realOpacity = opacity;
    // The displayed value set above is only a start; this call replaces it with the product of the
    // parent's and the node's own opacity.
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(GLubyte parentOpacity) {
    // Both factors run from 0 to 255, so a parent at 255 changes nothing. 128 under 128 gives
    // 64.25, cut to 64. The real opacity stays untouched and the product can be taken again at any
    // time.
    _displayedOpacity = static_cast<GLubyte>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    // The walk goes down as long as nodes cascade, and a node that does not cascade shields its
    // own children.
    if (_cascadeOpacityEnabled) {
        settleChildren();
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::updateCascadeOpacity() {
    GLubyte parentOpacity = 255;
    // A missing or non-cascading parent counts as fully opaque, which leaves the node's own value.
    if (_parent && _parent->isCascadeOpacityEnabled()) parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    settleChildren();
    // 255 is the neutral factor, so the children go back to their own opacity.
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacityEnabled == enabled) return;
    _cascadeOpacityEnabled = enabled;
    if (enabled) updateCascadeOpacity();
    else disableCascadeOpacity();
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Per channel, as for opacity: 200 under a parent at 128 gives 100.39, cut to 100.
    _displayedColor.r = static_cast<GLubyte>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<GLubyte>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<GLubyte>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        settleChildren();
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::updateCascadeColor() {
    // White is the neutral colour here: multiplying by 255 and dividing by 255 leaves a channel as
    // it was.
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    _displayedColor = _realColor;
    settleChildren();
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColorEnabled == enabled) return;
    _cascadeColorEnabled = enabled;
    // Switching on recomputes from the parent downwards.
    if (enabled) updateCascadeColor();
    else disableCascadeColor();
}

// ---------------------------------------------------------------- transforms

const Mat4& Node::getNodeToParentTransform() const {
    // The setters only raise the flag, so several changes in one frame cost one calculation.
    if (!_transformDirty) return _transform;
    // Rotation is clockwise in degrees. The X rotation-skew turns the y axis and the Y
    // rotation-skew turns the x axis, so equal angles rotate the whole node.
    float rx = CC_DEGREES_TO_RADIANS(_rotationX);
    float ry = CC_DEGREES_TO_RADIANS(_rotationY);
    // columns of R
    float r00 = std::cos(ry), r10 = -std::sin(ry);   // image of (1, 0)
    float r01 = std::sin(rx), r11 = std::cos(rx);    // image of (0, 1)
    // S * K: (x, y) -> (sx (x + tan(kx) y), sy (tan(ky) x + y))
    float tx = std::tan(CC_DEGREES_TO_RADIANS(_skewX));
    float ty = std::tan(CC_DEGREES_TO_RADIANS(_skewY));
    float sk00 = _scaleX, sk01 = _scaleX * tx;
    float sk10 = _scaleY * ty, sk11 = _scaleY;
    // The product R * S * K: a and b are the image of the x axis, c and d that of the y axis.
    float a = r00 * sk00 + r01 * sk10;
    float c = r00 * sk01 + r01 * sk11;
    float b = r10 * sk00 + r11 * sk10;
    float d = r10 * sk01 + r11 * sk11;
    Vec2 pos = _position;
    // Adding the anchor offset here and taking off the transformed one below puts the unrotated,
    // unscaled node's corner on the position, while rotation and scale still turn about the
    // anchor.
    if (_ignoreAnchorPointForPosition) pos += _anchorPointInPoints;
    // translation = pos - A * anchor
    float x = pos.x - (a * _anchorPointInPoints.x + c * _anchorPointInPoints.y);
    float y = pos.y - (b * _anchorPointInPoints.x + d * _anchorPointInPoints.y);
    _transform = Mat4(a, c, 0, x,
                      b, d, 0, y,
                      0, 0, 1, _positionZ,
                      0, 0, 0, 1);
    _transformDirty = false;
    // The inverse is only marked here and calculated on demand, since many nodes are drawn without
    // anyone asking for it.
    _inverseDirty = true;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return AffineTransformFromMat4(getNodeToParentTransform());
}

const Mat4& Node::getParentToNodeTransform() const {
    // Must be called before the test below, because refreshing the transform is what marks the
    // inverse as stale.
    const Mat4& t = getNodeToParentTransform();
    if (_inverseDirty) {
        _inverse = t.getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return AffineTransformFromMat4(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, as its transform applies after those below it. The
    // result is not cached, so deep trees pay for the whole chain on each call.
    for (const Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return AffineTransformFromMat4(getNodeToWorldTransform());
}

// Inverts the full chain on each call; for many points in one node, fetch the matrix once and
// reuse it.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformFromMat4(getWorldToNodeTransform());
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().transformPoint2(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().transformPoint2(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Measures from the anchor instead of the lower-left corner: (30, 20) with an anchor offset of
    // (20, 10) becomes (10, 10).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    // The upright box around the transformed content rectangle, in the parent's space. A rotated
    // node gets a larger box than its size, and children reaching outside are not counted.
    return RectApplyAffineTransform(Rect(0, 0, _contentSize.width, _contentSize.height),
                                    getNodeToParentAffineTransform());
}

// ---------------------------------------------------------------- drawing

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Skips the whole subtree, not just this node's own drawing.
    if (!_visible) return;
    // The parent may have been resized since the last frame. _position is written directly because
    // setPosition would switch the normalized mode off.
    if (_usingNormalizedPosition && _parent) {
        Size ps = _parent->getContentSize();
        Vec2 p(_normalizedPosition.x * ps.width, _normalizedPosition.y * ps.height);
        if (p != _position) {
            _position = p;
            markTransformDirty();
        }
    }
    _modelViewTransform = parentTransform * getNodeToParentTransform();
    uint32_t flags = parentFlags;
    // The split around draw below relies on the children being in z order.
    sortIfDirty();
    // No copy of the list per frame: a draw may not change the tree, and should one do it, the
    // walk reads the size again and keeps the child it visits alive.
    auto visitChild = [&](Node* child) {
        child->retain();
        child->visit(renderer, _modelViewTransform, flags);
        child->release();
    };
    size_t i = 0;
    // A child removed meanwhile leaves a null slot behind until the list is next read.
    for (; i < static_cast<size_t>(_children.size()); ++i) {
        Node* child = _children.at(static_cast<ssize_t>(i));
        if (!child) continue;
        // Children with a negative z are drawn behind this node. The loop stops at the first other
        // one and i stays there for the second loop: z orders -2, -1, 0, 3 give two children
        // before draw and two after.
        if (child->_localZOrder >= 0) break;
        visitChild(child);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; i < static_cast<size_t>(_children.size()); ++i)
        if (Node* child = _children.at(static_cast<ssize_t>(i))) visitChild(child);
}

void Node::visit() {
    Director* director = Director::getInstance();
    // Entry point for a node visited on its own: it starts from the current model-view matrix with
    // no flags set.
    visit(director->getRenderer(), director->getMatrix(Director::MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW), 0);
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

void Node::setGLProgram(GLProgram* program) {
    // Setting the program already in use keeps the current state object.
    if (_glProgramState && _glProgramState->getGLProgram() == program) return;
    setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

void Node::setGLProgramState(GLProgramState* state) {
    if (state == _glProgramState) return;
    CC_SAFE_RETAIN(state);
    CC_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
}

// ---------------------------------------------------------------- lifecycle

namespace {
// The getters return a reference, so the answer for a node without a side block must be an object
// that outlives the call.
const std::function<void()> kNoCallback;
} // namespace

// An empty callback makes no side block.
void Node::setOnEnterCallback(const std::function<void()>& callback) {
    // An empty callback still goes through if the block exists, which is how an earlier one is
    // cleared.
    if (callback || _extras) extras().onEnter = callback;
}
const std::function<void()>& Node::getOnEnterCallback() const { return _extras ? _extras->onEnter : kNoCallback; }
void Node::setOnExitCallback(const std::function<void()>& callback) {
    if (callback || _extras) extras().onExit = callback;
}
const std::function<void()>& Node::getOnExitCallback() const { return _extras ? _extras->onExit : kNoCallback; }
void Node::setonEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
    if (callback || _extras) extras().onEnterTransitionDidFinish = callback;
}
void Node::setonExitTransitionDidStartCallback(const std::function<void()>& callback) {
    if (callback || _extras) extras().onExitTransitionDidStart = callback;
}

void Node::onEnter() {
    if (_extras && _extras->onEnter) _extras->onEnter();
    // Until the finish call comes, children added to this node do not get theirs from addChild.
    _isTransitionFinished = false;
    // getChildren sorts first, so children enter in draw order. Each is checked for its parent
    // again, because a callback may have taken it out of the tree after the snapshot.
    HeldList<Node> children(getChildren());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->_parent == this) children[i]->onEnter();
    if (_extras) {
        HeldList<Component> components(_extras->components);
        for (size_t i = 0; i < components.size(); ++i) components[i]->onEnter();
    }
    // Actions and schedules started by this node's enter code so far were added paused, since
    // _running was still false. This starts them together with the older ones.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    if (_extras && _extras->onEnterTransitionDidFinish) _extras->onEnterTransitionDidFinish();
    // Set before the snapshot. A child added from now on hears of the finish from addChild, and
    // one added earlier is in the snapshot, so neither is told twice.
    _isTransitionFinished = true;
    HeldList<Node> children(getChildren());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->_parent == this) children[i]->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    if (_extras && _extras->onExitTransitionDidStart) _extras->onExitTransitionDidStart();
    HeldList<Node> children(getChildren());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->_parent == this) children[i]->onExitTransitionDidStart();
}

void Node::onExit() {
    if (_extras && _extras->onExit) _extras->onExit();
    if (_extras) {
        HeldList<Component> components(_extras->components);
        for (size_t i = 0; i < components.size(); ++i) components[i]->onExit();
    }
    // Comes before the children exit, so that a child added by one of their callbacks is not
    // entered into a node that is leaving.
    pause();
    _running = false;
    HeldList<Node> children(getChildren());
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->_parent == this) children[i]->onExit();
}

// Stops this subtree's actions and schedules for good, whereas onExit only pauses them. A node
// removed without cleanup can therefore go on where it was when it is added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    settleChildren();
    // The snapshot keeps each child alive even if the cleanup of another one removes it.
    HeldList<Node> children(_children);
    for (size_t i = 0; i < children.size(); ++i) children[i]->cleanup();
}

// The three services are paused together; resume has to cover the same three, or part of the node
// would stay silent.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

Scene* Node::getScene() const {
    // A node without a parent has no scene, even if it is itself a Scene.
    if (!_parent) return nullptr;
    const Node* top = this;
    while (top->_parent) top = top->_parent;
    // The root of the chain may be a plain node, as in a tree not yet added to a scene; the result
    // is null then.
    return dynamic_cast<Scene*>(const_cast<Node*>(top));
}

// ---------------------------------------------------------------- actions

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The last argument adds the action paused while the node is not running, and onEnter resumes
    // it.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }
// Goes by the action alone, while the tag versions below look only among this node's actions.
void Node::stopAction(Action* action) { _actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) { return _actionManager->getActionByTag(tag, this); }
ssize_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }

// ---------------------------------------------------------------- schedules

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // Added paused if the node is not running, like actions.
    _scheduler->schedulePerFrame([this](float dt) { update(dt); }, this, priority, !_running, this);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    // An interval of 0 means every frame.
    schedule(callback, 0.0f, CC_REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, const std::string& key) {
    schedule(callback, interval, CC_REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned int repeat,
                    float delay, const std::string& key) {
    // The key names the callback within this target, so unschedule and isScheduled need the same
    // key again.
    _scheduler->scheduleRetaining(callback, this, interval, repeat, delay, !_running, key, this);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay, const std::string& key) {
    // The repeat count is the number of runs after the first, so 0 gives a single call once the
    // delay is over.
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned int repeat, float delay) {
    _scheduler->scheduleRetaining(selector, this, interval, repeat, delay, !_running, this);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }
void Node::unschedule(SEL_SCHEDULE selector) { _scheduler->unschedule(selector, this); }
void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }
bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }
bool Node::isScheduled(SEL_SCHEDULE selector) const { return _scheduler->isScheduled(selector, this); }

// ---------------------------------------------------------------- components

bool Node::addComponent(Component* component) {
    if (!component) return false;
    // One component serves one node; it has to be removed from its old owner first.
    if (component->getOwner()) {
        log("Node::addComponent: component already has an owner");
        return false;
    }
    // Components without a name skip this test, so a node can hold several of them, but
    // getComponent cannot tell them apart.
    if (!component->getName().empty() && getComponent(component->getName())) {
        log("Node::addComponent: a component named '%s' already exists", component->getName().c_str());
        return false;
    }
    extras().components.pushBack(component);
    // The owner is set before onAdd, so the component can reach its node from there.
    component->setOwner(this);
    component->onAdd();
    // The node's own onEnter has already passed, so the late component gets its call here.
    if (_running) component->onEnter();
    return true;
}

Component* Node::getComponent(const std::string& name) {
    if (!_extras) return nullptr;
    for (Component* c : _extras->components)
        if (c->getName() == name) return c;
    return nullptr;
}

bool Node::removeComponent(const std::string& name) {
    Component* c = getComponent(name);
    return c ? removeComponent(c) : false;
}

bool Node::removeComponent(Component* component) {
    if (!component || !_extras || !_extras->components.contains(component)) return false;
    // Erasing from the list may drop the last reference, and onRemove still has to run on the
    // component.
    component->retain();
    _extras->components.eraseObject(component);
    component->onRemove();
    // Cleared after onRemove, which can still use the owner. From here on the component can be
    // added to another node.
    component->setOwner(nullptr);
    component->release();
    return true;
}

// Takes the last component each time, so nothing is moved up. The list is read again after each
// removal, so one added by an onRemove call goes as well.
void Node::removeAllComponents() {
    if (!_extras) return;
    while (!_extras->components.empty()) removeComponent(_extras->components.back());
}

} // namespace cocos2d
