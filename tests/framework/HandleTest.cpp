// Ownership rules: IntrusivePtr counts, makeIntrusive/create, and the singleton's creation hook.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Raised by Probe's constructor and lowered by its destructor, so a reading of 0 proves that the
// objects a test made are destroyed.
int g_alive = 0;

class Probe : public Ref {
public:
    Probe() { ++g_alive; }
    ~Probe() override { --g_alive; }
    bool init() { return true; }
    // The label is stored before the verdict is returned, so a refused probe has also received its
    // arguments.
    bool init(bool ok, const std::string& label) {
        this->label = label;
        return ok;
    }
    static IntrusivePtr<Probe> create(bool ok, const std::string& label) { return make<Probe>(ok, label); }
    std::string label;
};

class DerivedProbe : public Probe {};

// One row of the counting table: an operation on a handle and the reference count it must leave.
struct CountCase {
    const char* name;
    // Works on a probe held by exactly one handle; returns the handles it keeps alive.
    std::function<std::vector<IntrusivePtr<Probe>>(IntrusivePtr<Probe>&)> op;
    unsigned int expected;   // the probe's count afterwards, the first handle included
};

TEST(IntrusivePtr, CountsFollowTheHandles) {
    const CountCase cases[] = {
        {"acquire from raw", [](IntrusivePtr<Probe>& p) {
             // The initializer list holds copies of its own, but they are gone once the vector is
             // returned, which leaves p and the vector's element: 2.
             return std::vector<IntrusivePtr<Probe>>{IntrusivePtr<Probe>(p.get())};
         }, 2},
        {"copy", [](IntrusivePtr<Probe>& p) { return std::vector<IntrusivePtr<Probe>>{p}; }, 2},
        {"two copies", [](IntrusivePtr<Probe>& p) { return std::vector<IntrusivePtr<Probe>>{p, p}; }, 3},
        {"assign same handle", [](IntrusivePtr<Probe>& p) {
             IntrusivePtr<Probe>& alias = p;
             // Both sides are the same handle with a count of 1. Releasing before retaining would
             // reach 0 and destroy the probe in the middle of the assignment.
             p = alias;
             return std::vector<IntrusivePtr<Probe>>{};
         }, 1},
        {"assign same raw", [](IntrusivePtr<Probe>& p) {
             // The same object arrives as a raw pointer this time, so comparing the addresses of
             // two handles would not catch the self-assignment. The count must still end at 1.
             p = p.get();
             return std::vector<IntrusivePtr<Probe>>{};
         }, 1},
        {"copy then drop", [](IntrusivePtr<Probe>& p) {
             { IntrusivePtr<Probe> copy = p; }
             return std::vector<IntrusivePtr<Probe>>{};
         }, 1},
        {"reassign empty handle", [](IntrusivePtr<Probe>& p) {
             IntrusivePtr<Probe> other;
             other = p;
             // The local handle dies on return, so only its copy in the vector counts beside p: 1
             // + 1 = 2.
             return std::vector<IntrusivePtr<Probe>>{other};
         }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            IntrusivePtr<Probe> p = makeIntrusive<Probe>();
            ASSERT_EQ(p->getReferenceCount(), 1u);
            // The returned handles need a name to stay alive through the count check. Dropped at
            // once, the "two copies" row would read 1 instead of 3.
            auto kept = c.op(p);
            EXPECT_EQ(p->getReferenceCount(), c.expected);
        }
        // Checked outside the inner scope, after kept and then p have been destroyed.
        EXPECT_EQ(g_alive, 0) << "the last handle destroys the object";
    }
}

TEST(IntrusivePtr, ConvertingCopyTakesOneReferenceAndGivesItBack) {
    IntrusivePtr<DerivedProbe> derived = makeIntrusive<DerivedProbe>();
    {
        IntrusivePtr<Ref> base(derived);
        EXPECT_EQ(derived->getReferenceCount(), 2u);
        EXPECT_EQ(base.get(), static_cast<Ref*>(derived.get()));
        IntrusivePtr<Probe> middle;
        // Assignment across types is a separate path from the converting constructor above, and it
        // too adds exactly one reference: derived, base and middle make 3.
        middle = derived;
        EXPECT_EQ(derived->getReferenceCount(), 3u);
    }
    EXPECT_EQ(derived->getReferenceCount(), 1u);
}

TEST(IntrusivePtr, SelfAssignmentOfTheOnlyOwnerKeepsTheObject) {
    IntrusivePtr<Probe> p = makeIntrusive<Probe>();
    Probe* raw = p.get();
    // This yields p itself, so it is a plain self-assignment; the next line repeats it through the
    // raw pointer.
    p = *&p;
    p = raw;
    ASSERT_EQ(p.get(), raw);
    EXPECT_EQ(g_alive, 1);
    EXPECT_EQ(raw->getReferenceCount(), 1u);
}

TEST(IntrusivePtr, ReassignmentRetainsTheNewObjectBeforeReleasingTheOld) {
    // The new object is owned only by the old one: releasing first would destroy it.
    class Holder : public Ref {
    public:
        IntrusivePtr<Probe> inner = makeIntrusive<Probe>();
    };
    IntrusivePtr<Holder> holder = makeIntrusive<Holder>();
    // A raw pointer adds no reference, so the Holder's member remains the only owner.
    Probe* inner = holder->inner.get();
    IntrusivePtr<Ref> handle(holder);
    // From here handle alone keeps the Holder alive, so replacing what it points to destroys the
    // Holder.
    holder.reset();
    handle = inner;
    ASSERT_EQ(handle.get(), static_cast<Ref*>(inner));
    // The count goes from 1 to 2 when handle retains the probe, then back to 1 as the dying Holder
    // releases its member.
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    EXPECT_EQ(g_alive, 1);
}

TEST(IntrusivePtr, ResetAndEmptiness) {
    IntrusivePtr<Probe> p = makeIntrusive<Probe>();
    EXPECT_TRUE(p);
    EXPECT_FALSE(p.empty());
    p.reset();
    EXPECT_FALSE(p);
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(g_alive, 0);
    p.reset();   // resetting an empty handle is harmless
    EXPECT_EQ(p.get(), nullptr);
}

TEST(IntrusivePtr, StandsInWhereRawPointersGo) {
    // Declared first and therefore destroyed last, so the node handles below let go while the
    // engine is still up.
    platform::test::Harness harness;
    IntrusivePtr<Node> parent = Node::create();
    IntrusivePtr<Node> child = Node::create();
    parent->addChild(child);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_TRUE(child != parent);
    EXPECT_FALSE(child == nullptr);
    IntrusivePtr<Node> none;
    EXPECT_TRUE(none == nullptr);
    std::map<IntrusivePtr<Node>, int> keyed{{parent, 1}, {child, 2}};
    // Indexing a map inserts 0 for an absent key, so reading 2 shows that the handle was found by
    // the object it points to.
    EXPECT_EQ(keyed[child], 2);
    IntrusivePtr<Ref> asRef = child;
    EXPECT_TRUE(asRef == static_cast<Ref*>(child.get()));
}

TEST(IntrusivePtr, MakeIntrusiveOwnsAloneWithoutThePool) {
    platform::test::Harness harness;
    IntrusivePtr<Probe> p = makeIntrusive<Probe>();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_FALSE(PoolManager::getInstance()->getCurrentPool()->contains(p.get()));
    p.reset();
    EXPECT_EQ(g_alive, 0) << "destroyed at once, no frame needed";
}

TEST(IntrusivePtr, EngineCreatedNodeIsSharedWithThePoolUntilTheFrameEnds) {
    platform::test::Harness harness;
    IntrusivePtr<Node> node = Node::create();
    // One reference is the handle's; the other belongs to the autorelease pool, which gives it
    // back when drained.
    EXPECT_EQ(node->getReferenceCount(), 2u);
    platform::test::drainPool();   // what the end of a frame does
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST(Create, InitDecidesBetweenObjectAndEmptyHandle) {
    struct Row {
        bool ok;
        bool expectObject;
    };
    for (const Row& row : {Row{true, true}, Row{false, false}}) {
        SCOPED_TRACE(row.ok);
        IntrusivePtr<Probe> p = Probe::create(row.ok, "hello");
        EXPECT_EQ(bool(p), row.expectObject);
        if (p) {
            EXPECT_EQ(p->label, "hello") << "create's arguments go to init";
            EXPECT_EQ(p->getReferenceCount(), 1u);
        }
        // On the failing row p is already empty and this does nothing, so the zero below comes
        // from create itself having destroyed the probe.
        p.reset();
        EXPECT_EQ(g_alive, 0) << "a failed init destroys the half-made object";
    }
}

// --- singletons

int g_hookRuns = 0;
// Stays false if the hook does not run, or if the accessor hands out a different instance inside
// it.
bool g_readyInHook = false;

class HookedService : public Singlton<HookedService> {
public:
    int constructed = 0;
    HookedService() { ++constructed; }
    void onCreate() override {
        ++g_hookRuns;
        // Reaching the service from its own hook gives the same instance, hook not rerun.
        g_readyInHook = &Singlton<HookedService>::shared() == this;
    }
};

// Leaves onCreate alone, so it covers a service that relies on the base class's hook.
class PlainService : public Singlton<PlainService> {
public:
    PlainService() : value(42) {}
    int value;
};

TEST(Singlton, HookRunsOnceOnFirstUse) {
    // Holds only if nothing in the process has used HookedService before, so another test that
    // touches it must not share the process.
    EXPECT_EQ(g_hookRuns, 0) << "nothing is made before the first use";
    HookedService& first = HookedService::shared();
    EXPECT_EQ(g_hookRuns, 1);
    EXPECT_TRUE(g_readyInHook);
    HookedService& second = HookedService::shared();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(g_hookRuns, 1);
    EXPECT_EQ(first.constructed, 1);
}

TEST(Singlton, DefaultHookIsReadyAfterConstruction) {
    EXPECT_EQ(PlainService::shared().value, 42);
    EXPECT_EQ(&PlainService::shared(), &PlainService::shared());
}

} // namespace
