#include <gtest/gtest.h>

#include "TestUtil.h"
#include "cocos2d.h"
#include "testing/Harness.h"

using namespace cocos2d;
using testutil::childNames;
using testutil::LoggingNode;
using Strings = std::vector<std::string>;

namespace {

Node* named(const std::string& name) {
    auto* n = Node::create();
    n->setName(name);
    return n;
}

struct OrderCase {
    const char* title;
    std::function<void(Node*, std::vector<Node*>&)> script;   // parent, children a..d
    Strings expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.title; }

class ChildOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ChildOrder, FollowsZThenArrival) {
    platform::test::Harness h;
    auto* parent = Node::create();
    std::vector<Node*> kids;
    for (const char* n : {"a", "b", "c", "d"}) kids.push_back(named(n));
    GetParam().script(parent, kids);
    EXPECT_EQ(childNames(parent), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ChildOrder,
    ::testing::Values(
        OrderCase{"equal z keeps insertion order",
                  [](Node* p, std::vector<Node*>& k) { for (auto* c : k) p->addChild(c); },
                  {"a", "b", "c", "d"}},
        OrderCase{"z sorts before arrival",
                  [](Node* p, std::vector<Node*>& k) {
                      p->addChild(k[0], 2);
                      p->addChild(k[1], -1);
                      p->addChild(k[2], 2);
                      p->addChild(k[3], 0);
                  },
                  {"b", "d", "a", "c"}},
        OrderCase{"a z change moves a child behind its new equals",
                  [](Node* p, std::vector<Node*>& k) {
                      for (auto* c : k) p->addChild(c, 1);
                      k[0]->setLocalZOrder(5);
                      k[0]->setLocalZOrder(1);
                  },
                  {"b", "c", "d", "a"}},
        OrderCase{"setting the same z again changes nothing",
                  [](Node* p, std::vector<Node*>& k) {
                      for (auto* c : k) p->addChild(c, 1);
                      k[0]->setLocalZOrder(1);
                  },
                  {"a", "b", "c", "d"}},
        OrderCase{"reordering to the same z changes nothing",
                  [](Node* p, std::vector<Node*>& k) {
                      for (auto* c : k) p->addChild(c, 1);
                      p->reorderChild(k[0], 1);
                      p->reorderChild(k[1], 2);
                  },
                  {"a", "c", "d", "b"}},
        OrderCase{"addChild without z keeps the child's own z",
                  [](Node* p, std::vector<Node*>& k) {
                      k[0]->setLocalZOrder(3);
                      p->addChild(k[0]);
                      p->addChild(k[1], 4);
                      p->addChild(k[2]);
                  },
                  {"c", "a", "b"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) {
        std::string s = info.param.title;
        for (auto& c : s) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    });

TEST(NodeTree, NamesTagsAndRefusedAdds) {
    platform::test::Harness h;
    auto* parent = Node::create();
    auto* a = named("x");
    auto* b = named("x");
    parent->addChild(a, 0, 7);
    parent->addChild(b, 0, "x");
    EXPECT_EQ(parent->getChildByTag(7), a);
    EXPECT_EQ(parent->getChildByName("x"), a);   // first in child order
    EXPECT_EQ(parent->getChildByName("missing"), nullptr);

    auto* other = Node::create();
    other->addChild(a);   // already has a parent
    EXPECT_EQ(a->getParent(), parent);
    EXPECT_EQ(other->getChildrenCount(), 0);
    EXPECT_TRUE(platform::Log::contains("already has a parent"));
}

// Long child lists answer name look-ups from an index: every change to names, z orders and
// membership must show in the answer, which is always the first match in child order.
TEST(NodeTree, NameLookUpOnALongChildListFollowsEveryChange) {
    platform::test::Harness h;
    auto* parent = Node::create();
    std::vector<Node*> kids;
    for (int i = 0; i < 80; ++i) {
        kids.push_back(named("n" + std::to_string(i % 20)));
        parent->addChild(kids.back(), (i * 7) % 5);
    }
    auto scan = [parent](const std::string& name) -> Node* {
        for (Node* child : parent->getChildren())
            if (child->getName() == name) return child;
        return nullptr;
    };
    auto agree = [&](const char* step) {
        for (int i = 0; i < 22; ++i) {
            const std::string name = "n" + std::to_string(i);
            Node* expected = scan(name);
            Node* extra = Node::create();   // leaves the list unsorted for the look-up
            parent->addChild(extra);
            parent->removeChild(extra);
            EXPECT_EQ(parent->getChildByName(name), expected) << step << " " << name;
        }
    };
    agree("built");
    kids[3]->setName("n21");
    kids[23]->setName("n3");
    agree("renamed");
    parent->removeChild(kids[5]);
    kids[25]->setLocalZOrder(-1);
    agree("removed and reordered");
    parent->addChild(kids[5], -2);
    parent->addChild(named("n7"), -3, "n8");   // named by the add itself
    agree("added again");
    Node* moved = kids[40];
    moved->retain();
    moved->removeFromParent();
    moved->setName("n0");   // renamed while away: the old parent no longer finds it
    EXPECT_NE(parent->getChildByName("n0"), moved);
    parent->addChild(moved, -9);
    EXPECT_EQ(parent->getChildByName("n0"), moved);
    moved->release();
    agree("moved");
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildByName("n1"), nullptr);
}

// Removing children one by one in a scattered order, names shared and renamed on the way: the
// index gives the same answer as a scan of the list after each step.
TEST(NodeTree, NameLookUpSurvivesRemovingMostOfALongList) {
    platform::test::Harness h;
    auto* parent = Node::create();
    std::vector<Node*> kids;
    for (int i = 0; i < 600; ++i) {
        kids.push_back(named("k" + std::to_string((i * 37) % 90)));
        parent->addChild(kids.back(), i % 3);
    }
    auto agree = [parent](int step) {
        std::vector<Node*> first(92, nullptr);
        for (Node* child : parent->getChildren()) {
            const int id = std::stoi(child->getName().substr(1));
            if (!first[id]) first[id] = child;
        }
        for (int id = 0; id < 92; ++id)
            ASSERT_EQ(parent->getChildByName("k" + std::to_string(id)), first[id]) << "step " << step << " k" << id;
    };
    agree(-1);
    unsigned seed = 7;
    for (int step = 0; step < 560; ++step) {
        seed = seed * 1103515245u + 12345u;
        const size_t at = (seed >> 8) % kids.size();
        if (step % 7 == 0) kids[at]->setName("k" + std::to_string(90 + step % 2));
        else {
            parent->removeChild(kids[at]);
            kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (step % 10 == 0) agree(step);
    }
    agree(560);
}

// Removals in any order, mixed with additions, z changes, look-ups and visits, keep the list
// equal to a plain model of it: z order, then arrival, with every removed child gone.
TEST(NodeTree, ChildListFollowsRemovalsInAnyOrderBetweenReads) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto* parent = Node::create();
    scene->addChild(parent);
    struct Entry {
        Node* node;
        int z;
        int arrival;
    };
    std::vector<Entry> model;
    int arrivals = 0;
    auto add = [&](int z) {
        auto* child = named("c" + std::to_string(arrivals));
        parent->addChild(child, z);
        model.push_back({child, z, arrivals++});
    };
    auto expected = [&]() {
        std::vector<Entry> sorted = model;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        });
        Strings names;
        for (const Entry& e : sorted) names.push_back(e.node->getName());
        return names;
    };
    for (int i = 0; i < 300; ++i) add(i % 4 - 1);
    unsigned seed = 11;
    for (int step = 0; step < 900; ++step) {
        seed = seed * 1103515245u + 12345u;
        const unsigned roll = (seed >> 8) % 100;
        if (roll < 45 && !model.empty()) {
            // Oldest, newest or anywhere.
            const size_t at = roll < 15 ? 0 : roll < 25 ? model.size() - 1 : (seed >> 12) % model.size();
            parent->removeChild(model[at].node);
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (roll < 70) {
            add(static_cast<int>(seed >> 20) % 5 - 2);
        } else if (roll < 80 && !model.empty()) {
            Entry& e = model[(seed >> 12) % model.size()];
            const int z = static_cast<int>(seed >> 16) % 5 - 2;
            // A new z moves the child behind its new equals; the same z changes nothing.
            if (z != e.z) e.arrival = arrivals++;
            e.z = z;
            e.node->setLocalZOrder(z);
        } else if (roll < 90) {
            ASSERT_EQ(childNames(parent), expected()) << "step " << step;
            ASSERT_EQ(parent->getChildrenCount(), static_cast<ssize_t>(model.size()));
        } else if (!model.empty()) {
            const Entry& e = model[(seed >> 12) % model.size()];
            ASSERT_EQ(parent->getChildByName(e.node->getName()), e.node) << "step " << step;
            h.step();
        }
    }
    EXPECT_EQ(childNames(parent), expected());
    for (const Entry& e : model) EXPECT_EQ(e.node->getParent(), parent);
}

class ExitHookNode : public Node {
public:
    static ExitHookNode* create(const std::string& name) {
        auto* n = new ExitHookNode();
        n->setName(name);
        n->autorelease();
        return n;
    }
    void onExit() override {
        if (hook) hook();
        Node::onExit();
    }
    std::function<void()> hook;
};

// A child's exit removing siblings before and after it, while children are taken out from the
// front one by one: the rest keep their order.
TEST(NodeTree, ExitCallbacksRemovingSiblingsDuringFrontRemoval) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    auto* parent = Node::create();
    scene->addChild(parent);
    std::vector<Node*> kids;
    for (int i = 0; i < 8; ++i) {
        kids.push_back(named(std::string(1, static_cast<char>('a' + i))));
        parent->addChild(kids.back());
    }
    auto* remover = ExitHookNode::create("x");
    parent->addChild(remover);
    h.step();
    ASSERT_TRUE(remover->isRunning());
    remover->hook = [&]() {
        parent->removeChild(kids[6]);
        parent->removeChild(kids[1]);
    };
    parent->removeChild(kids[0]);
    parent->removeChild(remover);
    EXPECT_EQ(childNames(parent), (Strings{"c", "d", "e", "f", "h"}));
    parent->removeChild(kids[2]);
    parent->removeChild(kids[7]);
    EXPECT_EQ(childNames(parent), (Strings{"d", "e", "f"}));
    EXPECT_EQ(parent->getChildrenCount(), 3);
}

// An ancestor as a child would close a cycle on which getScene and every walk loop for ever.
TEST(NodeTreeDeathTest, AnAncestorIsRefusedAsAChild) {
    platform::test::Harness h;
    auto* top = Node::create();
    auto* middle = Node::create();
    auto* leaf = Node::create();
    top->addChild(middle);
    middle->addChild(leaf);
    EXPECT_DEBUG_DEATH(leaf->addChild(top), "ancestor");
    // Release builds log and refuse.
    EXPECT_EQ(top->getParent(), nullptr);
    EXPECT_EQ(leaf->getChildrenCount(), 0);
    EXPECT_EQ(leaf->getScene(), nullptr);
}

TEST(NodeTree, EnterAndExitRecursionAndRunningFlags) {
    platform::test::Harness h;
    Strings log;
    auto* scene = Scene::create();
    auto* parent = LoggingNode::create("p", &log);
    auto* child = LoggingNode::create("c", &log);
    bool parentRunningSeenByChild = true;
    child->setOnEnterCallback([&] { parentRunningSeenByChild = parent->isRunning(); });
    parent->addChild(child);
    scene->addChild(parent);
    Director::getInstance()->runWithScene(scene);
    EXPECT_FALSE(scene->isRunning());   // the switch happens in the frame
    h.step();
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    EXPECT_FALSE(parentRunningSeenByChild);
    EXPECT_EQ(log, (Strings{"p:enter", "c:enter", "p:enterDone", "c:enterDone"}));

    log.clear();
    auto* late = LoggingNode::create("late", &log);
    parent->addChild(late);   // a running parent enters the child at once
    EXPECT_TRUE(late->isRunning());
    EXPECT_EQ(log, (Strings{"late:enter", "late:enterDone"}));

    log.clear();
    parent->retain();
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(log, (Strings{"p:exitStart", "c:exitStart", "late:exitStart", "p:exit", "c:exit", "late:exit"}));
    EXPECT_EQ(parent->getScene(), nullptr);
    parent->release();
}

// A child's callback, part way through its parent's walk, takes out a later sibling (only the
// parent held it) and adds a new one, with walks nested below it: the walk goes on over the
// children it started with, skips the one taken out and does not reach the new one.
TEST(NodeTree, WalksGoOnOverTheChildrenTheyStartedWith) {
    struct Case {
        const char* title;
        bool onEnter;   // else on exit
        Strings expected;
    };
    const Case cases[] = {
        {"entering", true,
         {"p:enter", "a:enter", "b:enter", "c:cleanup", "g:enter", "p:enterDone", "a:enterDone", "b:enterDone",
          "g:enterDone", "n:enterDone"}},
        {"leaving", false,
         {"p:exitStart", "a:exitStart", "b:exitStart", "c:exitStart", "c:exit", "c:cleanup", "g:enter",
          "g:enterDone", "n:enter", "n:enterDone", "g:exitStart", "p:exit", "a:exit", "b:exit", "g:exit", "n:exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        platform::test::Harness h;
        auto* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        h.step();
        Strings log;
        auto* parent = LoggingNode::create("p", &log);
        parent->retain();
        LoggingNode* kids[3];
        for (int i = 0; i < 3; ++i) {
            kids[i] = LoggingNode::create(std::string(1, static_cast<char>('a' + i)), &log);
            parent->addChild(kids[i]);
        }
        LoggingNode* b = kids[1];
        LoggingNode* later = kids[2];
        auto hook = [&log, parent, b, later] {
            parent->removeChild(later);   // freed here, but for the walk's hold
            b->addChild(LoggingNode::create("g", &log));
            parent->addChild(LoggingNode::create("n", &log));
        };
        if (c.onEnter) b->setOnEnterCallback(hook);
        else b->setonExitTransitionDidStartCallback(hook);
        if (!c.onEnter) {
            scene->addChild(parent);
            h.step();   // the autorelease pool lets go: the parent alone holds its children
            log.clear();
            parent->removeFromParentAndCleanup(false);
        } else {
            h.step();
            scene->addChild(parent);
        }
        EXPECT_EQ(log, c.expected);
        EXPECT_EQ(childNames(parent), (Strings{"a", "b", "n"}));
        parent->removeFromParent();   // before the log goes
        parent->release();
    }
}

TEST(NodeTree, RemovalUnderAStoppedParentStillDeliversExit) {
    platform::test::Harness h;
    Strings log;
    auto* scene = Scene::create();
    auto* holder = Node::create();
    scene->addChild(holder);
    auto* child = LoggingNode::create("c", &log);
    holder->addChild(child);
    Director::getInstance()->runWithScene(scene);
    h.step();
    log.clear();
    child->onExit();   // as if a lower level had been stopped
    log.clear();
    holder->removeChild(child, true);
    EXPECT_EQ(log, (Strings{"c:exitStart", "c:exit", "c:cleanup"}));
}

TEST(NodeTree, SchedulesActionsAndUpdatesPauseOnExitAndResumeOnEnter) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();

    auto* node = Node::create();
    node->setContentSize(Size(100, 100));
    int timerRuns = 0, keys = 0;
    node->schedule([&](float) { ++timerRuns; }, "tick");
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { ++keys; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_TRUE(Director::getInstance()->getScheduler()->isTargetPaused(node));   // not running yet
    h.steps(3);
    EXPECT_EQ(node->getPositionX(), 0);   // registered while not running: paused
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(keys, 0);

    scene->addChild(node);
    h.steps(3);   // the first pass only starts the timer
    EXPECT_EQ(timerRuns, 2);
    float moved = node->getPositionX();
    EXPECT_GT(moved, 0);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(keys, 1);

    node->retain();
    node->removeFromParentAndCleanup(false);
    h.steps(3);
    EXPECT_EQ(timerRuns, 2);
    EXPECT_EQ(node->getPositionX(), moved);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(keys, 1);
    scene->addChild(node);
    node->release();
    h.steps(2);
    EXPECT_EQ(timerRuns, 4);
    EXPECT_GT(node->getPositionX(), moved);
    platform::input::keyTap(EventKeyboard::KeyCode::KEY_A);
    EXPECT_EQ(keys, 2);

    node->retain();
    node->removeFromParent();   // with cleanup: schedules and actions are gone
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("tick", node));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    node->release();
}

// A node removing itself from its own update must not crash; the scheduler keeps it alive.
class SelfRemover : public Node {
public:
    static SelfRemover* create() { auto* n = new SelfRemover(); n->autorelease(); return n; }
    void update(float) override {
        ++updates;
        removeFromParent();
    }
    int updates = 0;
};

TEST(NodeTree, NodeMayRemoveItselfFromItsOwnCallbacks) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    auto* node = SelfRemover::create();
    scene->addChild(node);
    node->scheduleUpdate();
    h.steps(3);
    EXPECT_EQ(scene->getChildrenCount(), 0);

    Strings log;
    auto* removesInExit = LoggingNode::create("r", &log);
    removesInExit->setOnExitCallback([removesInExit] { removesInExit->removeAllChildren(); });
    removesInExit->addChild(LoggingNode::create("inner", &log));
    scene->addChild(removesInExit);
    scene->removeChild(removesInExit);
    h.step();
    EXPECT_EQ(scene->getChildrenCount(), 0);
}

// Removed by its parent, a node whose exit callback removes it again (or moves it elsewhere) is
// told once, and what the callback did stands.
TEST(NodeTree, NodeRemovingItselfInItsExitIsToldOnce) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Strings log;
    auto* self = LoggingNode::create("self", &log);
    self->setOnExitCallback([self] { self->removeFromParent(); });
    scene->addChild(self);
    log.clear();
    scene->removeChild(self, false);
    EXPECT_EQ(log, (Strings{"self:exitStart", "self:exit", "self:cleanup"}));   // the callback's removal cleans
    EXPECT_EQ(scene->getChildrenCount(), 0);

    auto* other = Node::create();
    auto* mover = LoggingNode::create("mover", &log);
    mover->setOnExitCallback([mover, other] {
        if (mover->getParent() == other) return;
        mover->retain();
        mover->removeFromParentAndCleanup(false);
        other->addChild(mover);
        mover->release();
    });
    scene->addChild(mover);
    log.clear();
    scene->removeChild(mover, true);
    EXPECT_EQ(log, (Strings{"mover:exitStart", "mover:exit"}));
    EXPECT_EQ(mover->getParent(), other);
}

// Removing every child while their exit callbacks change the list: each child is told once,
// in order, and what the callbacks did stands.
TEST(NodeTree, RemoveAllChildrenWhileCallbacksChangeTheList) {
    struct Case {
        const char* title;
        // parent, the other parent, children a..d; installs callbacks on b
        std::function<void(Node*, Node*, std::vector<LoggingNode*>&)> script;
        Strings told;
        Strings left;        // the parent's children afterwards
        Strings elsewhere;   // the other parent's
    };
    const Strings allTold{"a:exitStart", "a:exit", "a:cleanup", "b:exitStart", "b:exit", "b:cleanup",
                          "c:exitStart", "c:exit", "c:cleanup", "d:exitStart", "d:exit", "d:cleanup"};
    const std::vector<Case> cases{
        {"plain", [](Node*, Node*, std::vector<LoggingNode*>&) {}, allTold, {}, {}},
        {"b removes d",
         [](Node* p, Node*, std::vector<LoggingNode*>& c) {
             LoggingNode* d = c[3];
             c[1]->setOnExitCallback([p, d] { p->removeChild(d); });
         },
         {"a:exitStart", "a:exit", "a:cleanup", "b:exitStart", "b:exit", "d:exitStart", "d:exit", "d:cleanup",
          "b:cleanup", "c:exitStart", "c:exit", "c:cleanup"},
         {},
         {}},
        {"b removes a, already let go",
         [](Node* p, Node*, std::vector<LoggingNode*>& c) {
             LoggingNode* a = c[0];
             c[1]->setOnExitCallback([p, a] { p->removeChild(a); });
         },
         allTold, {}, {}},
        {"b moves itself elsewhere",
         [](Node*, Node* other, std::vector<LoggingNode*>& c) {
             LoggingNode* b = c[1];
             b->setOnExitCallback([b, other] {
                 if (b->getParent() == other) return;
                 b->retain();
                 b->removeFromParentAndCleanup(false);
                 other->addChild(b);
                 b->release();
             });
         },
         {"a:exitStart", "a:exit", "a:cleanup", "b:exitStart", "b:exit", "b:enter", "b:enterDone", "c:exitStart",
          "c:exit", "c:cleanup", "d:exitStart", "d:exit", "d:cleanup"},
         {},
         {"b"}},
    };
    for (const Case& c : cases) {
        Strings log;   // outlives the harness, whose teardown still tells the moved child
        platform::test::Harness h;
        auto* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        h.step();
        auto* parent = Node::create();
        auto* other = Node::create();
        scene->addChild(parent);
        scene->addChild(other);
        std::vector<LoggingNode*> children;
        for (const char* name : {"a", "b", "c", "d"}) {
            children.push_back(LoggingNode::create(name, &log));
            parent->addChild(children.back());
        }
        c.script(parent, other, children);
        log.clear();
        parent->removeAllChildren();
        EXPECT_EQ(log, c.told) << c.title;
        EXPECT_EQ(childNames(parent), c.left) << c.title;
        EXPECT_EQ(childNames(other), c.elsewhere) << c.title;
        for (LoggingNode* child : children) {
            if (child->getParent() != other) EXPECT_EQ(child->getParent(), nullptr) << c.title;
        }
    }
}

// A child added back to the same parent while the parent removes all its children is listed
// once, at its new place.
TEST(NodeTree, ChildAddedBackDuringRemoveAllIsListedOnce) {
    platform::test::Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    auto* parent = Node::create();
    scene->addChild(parent);
    auto* a = named("a");
    auto* b = named("b");
    auto* c = named("c");
    for (Node* n : {a, b, c}) parent->addChild(n);
    // c's exit runs after a and b were let go: it adds a back.
    c->setOnExitCallback([parent, a] { parent->addChild(a); });
    parent->removeAllChildren();
    EXPECT_EQ(childNames(parent), (Strings{"a"}));
    EXPECT_EQ(a->getParent(), parent);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(parent->getChildByName("a"), a);
    parent->removeAllChildren();
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST(NodeTree, CascadingOpacityAndColour) {
    platform::test::Harness h;
    auto* parent = Node::create();
    auto* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);   // no cascade on a plain node

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));

    auto* late = Node::create();
    parent->addChild(late);   // a cascading parent updates a new child at once
    EXPECT_EQ(late->getDisplayedOpacity(), 128);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST(NodeTree, ComponentsFollowTheOwner) {
    platform::test::Harness h;
    struct Probe : Component {
        Strings* log;
        void onAdd() override { log->push_back("add"); }
        void onRemove() override { log->push_back("remove"); }
        void onEnter() override { log->push_back("enter"); }
        void onExit() override { log->push_back("exit"); }
    };
    Strings log;
    auto* probe = new Probe();
    probe->log = &log;
    probe->setName("probe");
    probe->autorelease();
    auto* scene = Scene::create();
    auto* node = Node::create();
    scene->addChild(node);
    EXPECT_TRUE(node->addComponent(probe));
    EXPECT_EQ(node->getComponent("probe"), probe);
    Director::getInstance()->runWithScene(scene);
    h.step();
    node->removeComponent("probe");
    EXPECT_EQ(log, (Strings{"add", "enter", "remove"}));
    EXPECT_EQ(node->getComponent("probe"), nullptr);
}

// The callbacks, the user object and the components live apart from the node, made on first
// use: each still takes effect, and a node that never had one reports none.
TEST(NodeTree, CallbacksAndUserObjectOfTheSideBlock) {
    platform::test::Harness h;
    auto* plain = Node::create();
    EXPECT_FALSE(plain->getOnEnterCallback());
    EXPECT_FALSE(plain->getOnExitCallback());
    EXPECT_EQ(plain->getUserObject(), nullptr);
    EXPECT_EQ(plain->getComponent("any"), nullptr);
    EXPECT_FALSE(plain->removeComponent("any"));
    plain->setUserObject(nullptr);
    plain->setOnEnterCallback(nullptr);
    EXPECT_FALSE(plain->getOnEnterCallback());

    Strings log;
    auto* node = Node::create();
    node->setOnEnterCallback([&] { log.push_back("enter"); });
    node->setonEnterTransitionDidFinishCallback([&] { log.push_back("entered"); });
    node->setonExitTransitionDidStartCallback([&] { log.push_back("leaving"); });
    node->setOnExitCallback([&] { log.push_back("exit"); });
    EXPECT_TRUE(node->getOnEnterCallback());
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    EXPECT_EQ(log, (Strings{"enter", "entered", "leaving", "exit"}));
    // Cleared, the enter callback runs no more; the exit one still does.
    node->setOnEnterCallback(nullptr);
    node->onEnter();
    node->onExit();
    EXPECT_EQ(log, (Strings{"enter", "entered", "leaving", "exit", "exit"}));

    // Held while set, let go when replaced and when the node goes.
    Node* first = Node::create();
    Node* second = Node::create();
    Node* owner = Node::create();
    owner->setUserObject(first);
    EXPECT_EQ(first->getReferenceCount(), 2u);   // the pool's and the owner's
    owner->setUserObject(second);
    EXPECT_EQ(owner->getUserObject(), second);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 2u);
    second->retain();   // looked at after the owner is gone
    platform::test::drainPool();
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
}

} // namespace
