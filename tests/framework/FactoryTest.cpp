// Building objects by their XML type name, as the base the caller can use.
#include <gtest/gtest.h>

#include "cocos2d.h"

#include <string>
#include <string_view>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "framework/factory/Factory.h"
#include "framework/nodes/LayerExt.h"
#include "framework/nodes/MenuExt.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/nodes/SpriteExt.h"
#include "framework/widgets/ScrollMenu.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Counts live commands, subclasses included: the constructor adds one and the destructor takes one
// away. Zero after a run of builds means that none of the commands leaked.
int g_commandsAlive = 0;

// Stands in for an event command: a Ref that is not a node, made by our own create.
class TestCommand : public Ref {
public:
    TestCommand() { ++g_commandsAlive; }
    ~TestCommand() override { --g_commandsAlive; }
    static IntrusivePtr<TestCommand> create() { return makeIntrusive<TestCommand>(); }
    std::string state;
};

// Inherits the counting. Its own static create hides the base's, so registering this class builds
// a TestRunCommand and runs init(), which leaves the "run" that a later test looks for.
class TestRunCommand : public TestCommand {
public:
    bool init() {
        state = "run";
        return true;
    }
    static IntrusivePtr<TestRunCommand> create() { return make<TestRunCommand>(); }
};

// Its init() fails, so create has no object to hand out and a build by name must come back empty.
class BrokenNode : public Node {
public:
    bool init() override { return false; }
    static IntrusivePtr<BrokenNode> create() { return make<BrokenNode>(); }
};

// An engine-style class whose only create takes a pointer, filled in later.
class TestTimer : public Node {
public:
    static TestTimer* create(Node* shown) {
        auto* timer = new TestTimer();
        timer->shown = shown;
        // new leaves the timer with one reference, and autorelease hands that one to the pool. The
        // caller gets a plain pointer and has to take its own reference if the timer is to outlive
        // the drain.
        timer->autorelease();
        return timer;
    }
    // Starts as a non-null marker that must not be dereferenced. A null found here later can
    // therefore only have been written by create, not left over from construction.
    Node* shown = reinterpret_cast<Node*>(1);
};

class FactoryTest : public ::testing::Test {
protected:
    // Runs before each test, while the factory is shared by all of them, so these names are
    // registered again and again. That works because a later registration replaces the earlier
    // one.
    void SetUp() override {
        Factory& factory = Factory::shared();
        factory.registerType<TestCommand>("testcommand");
        factory.registerType<TestRunCommand>("testRunCommand");
        factory.registerType<BrokenNode>("brokennode");
        factory.registerPointerType<TestTimer>("testtimer");
    }
    // A fixture member, so it is built before SetUp runs and lives until the test is over.
    platform::test::Harness harness;
};

// A build has to pass two checks: the name must be registered, and the object made must be of the
// requested base. The same name can thus succeed for one base and give an empty handle for
// another.
TEST_F(FactoryTest, BuildsByNameAsTheRequestedBase) {
    struct Row {
        const char* name;
        bool asNode;        // asked for as Node, otherwise as TestCommand
        bool expectObject;
    };
    const Row rows[] = {
        {"node", true, true},
        {"layer", true, true},
        {"sprite", true, true},
        {"menu", true, true},
        {"progresstimer", true, true},
        {"testcommand", false, true},
        {"testRunCommand", false, true},
        {"testtimer", true, true},
        {"Node", true, false},             // names are case-sensitive
        {"testruncommand", false, false},
        {"nosuchtype", true, false},
        {"", true, false},
        {"node", false, false},            // wrong base
        {"testcommand", true, false},      // wrong base
        {"brokennode", true, false},       // init failed
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + (row.asNode ? " as Node" : " as command"));
        // The handle is a temporary that is turned into a bool and dropped at the end of the
        // statement, so objects from one row are not kept for the next.
        bool made = row.asNode ? bool(Factory::shared().build<Node>(row.name))
                               : bool(Factory::shared().build<TestCommand>(row.name));
        EXPECT_EQ(made, row.expectObject);
    }
    // For the row "testcommand" as Node the count goes from 0 to 1 while the object exists, and
    // must be back at 0 once the cast has failed.
    EXPECT_EQ(g_commandsAlive, 0) << "a command made for a wrong base is destroyed at once";
}

TEST_F(FactoryTest, EachBuildIsANewObjectOfTheRegisteredClass) {
    // Both handles are kept while the addresses are compared. If the first node were released
    // before the second build, the allocator could give the same address again.
    IntrusivePtr<Node> a = Factory::shared().build<Node>("node");
    IntrusivePtr<Node> b = Factory::shared().build<Node>("node");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(dynamic_cast<Layer*>(Factory::shared().build<Node>("layer").get()), nullptr);
    // Until the drain the pool holds a reference besides the handle's, so the count below is 1
    // only after this call.
    platform::test::drainPool();   // what the end of a frame does
    EXPECT_EQ(a->getReferenceCount(), 1u) << "after the frame only the handle owns the node";
}

TEST_F(FactoryTest, OurCreateRunsItsInitialiserAndOwnsAlone) {
    IntrusivePtr<TestCommand> run = Factory::shared().build<TestCommand>("testRunCommand");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->state, "run");
    // No drain comes first here, unlike for the engine's node: an object from our own create has
    // one owner from the start and does not pass through the pool.
    EXPECT_EQ(run->getReferenceCount(), 1u);
    IntrusivePtr<TestCommand> plain = Factory::shared().build<TestCommand>("testcommand");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->state, "");
}

TEST_F(FactoryTest, EngineRowsMakeTheirEngineClasses) {
    EXPECT_NE(dynamic_cast<Sprite*>(Factory::shared().build<Node>("sprite").get()), nullptr);
    EXPECT_NE(dynamic_cast<Menu*>(Factory::shared().build<Node>("menu").get()), nullptr);
    // The requested base can be narrower than Node, which gives access to getSprite() without a
    // cast.
    auto timer = Factory::shared().build<ProgressTimer>("progresstimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->getSprite(), nullptr);   // the "image" property gives it one later
    platform::test::drainPool();
}

TEST_F(FactoryTest, FrameworkRowsMakeTheirClasses) {
    Factory& factory = Factory::shared();
    EXPECT_NE(dynamic_cast<NodeExt_*>(factory.build<Node>("nodeext").get()), nullptr);
    EXPECT_NE(dynamic_cast<LayerExt*>(factory.build<Node>("layerext").get()), nullptr);
    EXPECT_NE(dynamic_cast<SpriteExt*>(factory.build<Node>("spriteext").get()), nullptr);
    EXPECT_NE(dynamic_cast<MenuExt*>(factory.build<Node>("menuext").get()), nullptr);
    EXPECT_NE(dynamic_cast<ScrollMenu*>(factory.build<Node>("scrollmenu").get()), nullptr);
    platform::test::drainPool();
}

TEST_F(FactoryTest, PointerBuilderPassesNull) {
    // The builder has no argument to offer, so it calls create with null. The field must have
    // changed from its marker value to nullptr.
    IntrusivePtr<TestTimer> timer = Factory::shared().build<TestTimer>("testtimer");
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->shown, nullptr);
}

TEST_F(FactoryTest, LaterRegistrationReplacesTheBuilder) {
    Factory& factory = Factory::shared();
    factory.registerType<TestCommand>("replaceable");
    EXPECT_TRUE(factory.build<TestCommand>("replaceable"));
    // The name now makes nodes. Asking for a TestCommand fails below because the old builder is
    // gone, not kept beside the new one.
    factory.registerType<Node>("replaceable");
    EXPECT_FALSE(factory.build<TestCommand>("replaceable"));
    EXPECT_TRUE(factory.build<Node>("replaceable"));
}

TEST_F(FactoryTest, ANameIsFoundByItsExactLettersAtAnyLength) {
    // Every length up to past three words, each name a prefix of the next: the look-up reads the
    // name in words and must neither stop short nor read past its end.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    Factory& factory = Factory::shared();
    // Registers the odd sizes only, so names have 5, 7 and so on up to 35 characters with the
    // prefix. Each even size, such as "len_ab", then falls between the registered "len_a" and
    // "len_abc" and must not match either.
    for (size_t size = 1; size <= 31; size += 2) factory.registerType<TestCommand>("len_" + letters.substr(0, size));
    // Goes one past the last registered size, so the final name is longer than any registered
    // here.
    for (size_t size = 1; size <= 32; ++size) {
        const std::string name = "len_" + letters.substr(0, size);
        SCOPED_TRACE(name);
        EXPECT_EQ(factory.isRegistered(name), size % 2 == 1);
        // The same letters seen inside a longer text.
        EXPECT_EQ(bool(factory.build<TestCommand>(std::string_view(name + "z").substr(0, name.size()))), size % 2 == 1);
    }
    // The view ends after "sprite", but the letters "sheet" follow in memory. A look-up that ran
    // on to the terminator would miss the name; below, "sprit" must not become "sprite" by reading
    // one letter too many.
    EXPECT_NE(dynamic_cast<Sprite*>(factory.build<Node>(std::string_view("spritesheet").substr(0, 6)).get()), nullptr);
    EXPECT_FALSE(factory.build<Node>(std::string_view("sprite").substr(0, 5)));
    platform::test::drainPool();
}

TEST_F(FactoryTest, UnknownNameAddsNothing) {
    Factory& factory = Factory::shared();
    // The build comes before the isRegistered check on purpose: if a failed look-up inserted an
    // empty entry, the next line would show it.
    EXPECT_FALSE(factory.build("neverRegistered"));
    EXPECT_FALSE(factory.isRegistered("neverRegistered"));
    EXPECT_TRUE(factory.isRegistered("node"));
}

} // namespace
