// Who hears which touch: claims, swallowing, priorities, paused nodes, changes during dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cocos2d.h"
#include "testing/Harness.h"
#include "TestUtil.h"

using namespace cocos2d;
using platform::test::Harness;
namespace input = platform::input;

namespace {

using Log = std::vector<std::string>;

// The touch is taken into the node's own space, so the test holds wherever the node sits in the
// tree; the area runs from the node's origin to its content size.
bool inside(Node* node, Touch* touch) {
    return Rect(Vec2::ZERO, node->getContentSize()).containsPoint(node->convertTouchToNodeSpace(touch));
}

// A one-by-one listener that logs every call; it claims when `claim` says so.
EventListenerTouchOneByOne* logger(Log& log, const std::string& who, bool swallow,
                                   std::function<bool(Touch*)> claim) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallow);
    // who and claim are copied into the closure, but log is held by reference and must outlive the
    // dispatches that reach this listener. The entry is written before claim is asked, so a
    // refused touch still leaves a "began".
    l->onTouchBegan = [&log, who, claim](Touch* t, Event*) {
        log.push_back(who + ":began");
        return claim(t);
    };
    l->onTouchMoved = [&log, who](Touch*, Event*) { log.push_back(who + ":moved"); };
    l->onTouchEnded = [&log, who](Touch*, Event*) { log.push_back(who + ":ended"); };
    l->onTouchCancelled = [&log, who](Touch*, Event*) { log.push_back(who + ":cancelled"); };
    return l;
}

EventListenerTouchAllAtOnce* allLogger(Log& log, const std::string& who) {
    auto* l = EventListenerTouchAllAtOnce::create();
    // Builds the four callbacks from one pattern. The closure it returns outlives this call, hence
    // who and phase are copied in; an entry such as "ALL:began n=1" carries the number of touches
    // in that event.
    auto entry = [&log, who](const char* phase) {
        return [&log, who, phase](const std::vector<Touch*>& touches, Event*) {
            log.push_back(who + ":" + phase + " n=" + std::to_string(touches.size()));
        };
    };
    l->onTouchesBegan = entry("began");
    l->onTouchesMoved = entry("moved");
    l->onTouchesEnded = entry("ended");
    l->onTouchesCancelled = entry("cancelled");
    return l;
}

// With a plain node's default anchor at its origin, x and y are the lower left corner: (100, 0,
// 200, 200) covers x 100 to 300. The scene owns the node, so a test that removes it must retain it
// first to go on using it.
Node* box(Scene* scene, float x, float y, float w, float h, int z) {
    Node* n = Node::create();
    n->setPosition(x, y);
    n->setContentSize(Size(w, h));
    scene->addChild(n, z);
    return n;
}

// Two overlapping swallowing listeners (B over A), a non-swallowing one that claims everything,
// an all-at-once one, a fixed -9999 one that only looks, a paused node on top and a node that is
// not in the scene, both claiming everything.
struct TouchFixture {
    // Declared first, so it is up before the constructor body turns to the Director and is torn
    // down last, after outside has been released.
    Harness harness;
    Scene* scene = nullptr;
    Log log;
    Node* paused = nullptr;
    Node* outside = nullptr;

    TouchFixture() {
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        harness.step();
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        // A spans x 0 to 200 and B x 100 to 300, both y 0 to 200. So (150, 50) is in both, (50,
        // 50) in A alone and (500, 500) in neither.
        Node* a = box(scene, 0, 0, 200, 200, 1);
        Node* b = box(scene, 100, 0, 200, 200, 2);
        Node* n = box(scene, 0, 0, 10, 10, 0);
        paused = box(scene, 0, 0, 1366, 768, 5);
        outside = Node::create();
        outside->retain();
        dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "A", true, [a](Touch* t) { return inside(a, t); }), a);
        dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "B", true, [b](Touch* t) { return inside(b, t); }), b);
        dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "N", false, [](Touch*) { return true; }), n);
        dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "P", true, [](Touch*) { return true; }), paused);
        dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "O", true, [](Touch*) { return true; }), outside);
        dispatcher->addEventListenerWithSceneGraphPriority(allLogger(log, "ALL"), scene);
        dispatcher->addEventListenerWithFixedPriority(logger(log, "F", false, [](Touch*) { return false; }), -9999);
        // Comes after P is registered, so that the pause reaches its listener. Left running, P at
        // z 5 would claim and swallow the touches before B and A were asked.
        paused->pause();
    }
    ~TouchFixture() { outside->release(); }
};

// Frame pixels for the view's raw handlers (frame = design here, top-left origin).
void viewTouches(int phase, std::vector<intptr_t> ids, std::vector<Vec2> points) {
    // ids and points must be of equal length, because the count passed on comes from ids alone
    // while xs and ys are filled from points.
    std::vector<float> xs, ys;
    for (Vec2 p : points) {
        xs.push_back(p.x);
        // Turns the bottom-up design y into a top-down one: 50 becomes 718.
        ys.push_back(768 - p.y);
    }
    GLView* view = Director::getInstance()->getOpenGLView();
    int n = static_cast<int>(ids.size());
    switch (phase) {
    case 0: view->handleTouchesBegin(n, ids.data(), xs.data(), ys.data()); break;
    case 1: view->handleTouchesMove(n, ids.data(), xs.data(), ys.data()); break;
    case 2: view->handleTouchesEnd(n, ids.data(), xs.data(), ys.data()); break;
    default: view->handleTouchesCancel(n, ids.data(), xs.data(), ys.data()); break;
    }
}

} // namespace

TEST(TouchDispatch, ScriptsAgainstWhoGotWhat) {
    struct Script {
        const char* name;
        std::function<void()> run;
        Log expected;
    };
    // F comes first because its fixed priority is negative; then the scene's nodes are asked from
    // the top down until one claims and swallows. A tap at (50, 50) misses B, is claimed by A, and
    // so stays unheard by N and ALL. P and O must not appear at all.
    const std::vector<Script> scripts = {
        {"the top swallower takes a touch on both", [] { input::tap({150, 50}); },
         {"F:began", "B:began", "B:ended"}},
        {"the lower swallower takes a touch only on it", [] { input::tap({50, 50}); },
         {"F:began", "B:began", "A:began", "A:ended"}},
        {"a non-swallowing claim lets the all-at-once listener hear", [] { input::tap({500, 500}); },
         {"F:began", "B:began", "A:began", "N:began", "ALL:began n=1", "N:ended", "ALL:ended n=1"}},
        {"a swallowed drag stays with its claimer, even off its area",
         [] { input::drag({150, 50}, {500, 500}, 2); },
         {"F:began", "B:began", "B:moved", "B:moved", "B:ended"}},
        {"a free drag reaches the non-swallowing claimer and the all-at-once listener",
         [] { input::drag({500, 500}, {150, 50}, 1); },
         {"F:began", "B:began", "A:began", "N:began", "ALL:began n=1", "N:moved", "ALL:moved n=1", "N:ended",
          "ALL:ended n=1"}},
        {"cancel goes to the claimer", [] {
             input::touchBegan(4, {50, 50});
             input::touchCancelled(4, {50, 50});
         },
         {"F:began", "B:began", "A:began", "A:cancelled"}},
        {"two touches in one event: only the unswallowed one reaches all-at-once", [] {
             // The touches go through the one-by-one listeners in turn: B swallows the first, then
             // the second passes B and A and is claimed by N without swallowing. The all-at-once
             // call comes after both and holds one touch.
             viewTouches(0, {11, 12}, {{150, 50}, {500, 500}});
             viewTouches(2, {11, 12}, {{150, 50}, {500, 500}});
         },
         {"F:began", "B:began", "F:began", "B:began", "A:began", "N:began", "ALL:began n=1", "B:ended", "N:ended",
          "ALL:ended n=1"}},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        TouchFixture f;
        s.run();
        EXPECT_EQ(f.log, s.expected);
    }
}

TEST(TouchDispatch, TouchIdsAreTheLowestFreeSlots) {
    TouchFixture f;
    std::vector<int> ids;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&ids](Touch* t, Event*) {
        ids.push_back(t->getID());
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    // 70 takes slot 0 and 30 takes slot 1. Ending 70 frees slot 0, so 90 gets 0 rather than 2
    // while 30 is still down.
    input::touchBegan(70, {1, 1});
    input::touchBegan(30, {2, 2});
    input::touchEnded(70, {1, 1});
    input::touchBegan(90, {3, 3});
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 0}));
}

TEST(TouchDispatch, TouchLocationsAndDeltas) {
    TouchFixture f;
    std::vector<Vec2> seen;
    auto* l = EventListenerTouchOneByOne::create();
    // Moves go to listeners that claimed the touch at began, so without this claim seen would stay
    // empty.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&seen](Touch* t, Event*) {
        seen = {t->getLocation(), t->getDelta(), t->getStartLocation(), t->getLocationInView()};
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -10000);
    input::touchBegan(1, {100, 200});
    input::touchMoved(1, {130, 190});
    // The delta is measured from the previous point: 130 - 100 = 30 and 190 - 200 = -10. The view
    // location counts y from the top, giving 578.
    EXPECT_EQ(seen, (std::vector<Vec2>{{130, 190}, {30, -10}, {100, 200}, {130, 768 - 190}}));
}

TEST(TouchOrder, SceneGraphOrderFollowsDrawOrderBetweenFixedPriorities) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Log log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // These listeners decline the touch, so nothing cuts the walk short and one tap lists the
    // complete order, with no later phases in the log.
    auto look = [&log](const char* who) { return logger(log, who, false, [](Touch*) { return false; }); };
    Node* p = Node::create();
    scene->addChild(p, 0);
    Node* c1 = Node::create();
    Node* c2 = Node::create();
    Node* c3 = Node::create();
    // c1 with z -1 is drawn before its parent p, while c2 and c3 share z 0 and are drawn after p
    // in the order they were added. Heard in reverse, that is c3, c2, p, c1.
    p->addChild(c2, 0);
    p->addChild(c1, -1);
    p->addChild(c3, 0);
    Node* s = Node::create();
    scene->addChild(s, 1);
    s->setGlobalZOrder(-1);   // drawn before everything else, so heard last
    Node* t = Node::create();
    scene->addChild(t, 2);
    dispatcher->addEventListenerWithFixedPriority(look("F5"), 5);
    // Registered in an order that matches neither drawing nor hearing, so registration order alone
    // cannot produce the expected log.
    for (auto [node, name] : std::vector<std::pair<Node*, const char*>>{
             {scene, "scene"}, {s, "s"}, {c1, "c1"}, {p, "p"}, {c3, "c3"}, {c2, "c2"}, {t, "t"}})
        dispatcher->addEventListenerWithSceneGraphPriority(look(name), node);
    // Two listeners on one node share its place and hear in the order they were added.
    dispatcher->addEventListenerWithSceneGraphPriority(look("t-second"), t);
    dispatcher->addEventListenerWithFixedPriority(look("F-1"), -1);
    dispatcher->addEventListenerWithFixedPriority(look("F-9999"), -9999);
    input::tap({1, 1});
    EXPECT_EQ(log, (Log{"F-9999:began", "F-1:began", "t:began", "t-second:began", "c3:began", "c2:began", "p:began",
                        "c1:began", "scene:began", "s:began", "F5:began"}));
}

TEST(TouchLifecycle, NodeThatLeftTheSceneHearsNothingUntilItReturns) {
    TouchFixture f;
    Log log;
    Node* r = box(f.scene, 0, 0, 1366, 768, 10);
    r->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        logger(log, "R", true, [](Touch*) { return true; }), r);
    r->removeFromParent();   // cleanup keeps listeners; they pause
    input::tap({10, 10});
    EXPECT_TRUE(log.empty());
    f.scene->addChild(r, 10);
    input::tap({10, 10});
    EXPECT_EQ(log, (Log{"R:began", "R:ended"}));
    r->release();
}

TEST(TouchLifecycle, ClaimerLeavingMidTouchLosesTheRest) {
    TouchFixture f;
    Log log;
    Node* r = box(f.scene, 0, 0, 1366, 768, 10);
    r->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        logger(log, "R", true, [](Touch*) { return true; }), r);
    // R claims touch 1 and then leaves, so the move and the end do not reach it. After its return
    // touch 2 is claimed afresh, and the single "R:ended" belongs to that one.
    input::touchBegan(1, {10, 10});
    r->removeFromParent();
    input::touchMoved(1, {20, 20});
    input::touchEnded(1, {20, 20});
    f.scene->addChild(r, 10);
    input::touchBegan(2, {10, 10});
    input::touchEnded(2, {10, 10});
    EXPECT_EQ(log, (Log{"R:began", "R:began", "R:ended"}));
    r->release();
}

// A touch that ends while its claimer is out of the scene ends that claim too: the same touch
// object used again (the game builds its own for hot keys) reaches only whoever claims it then.
TEST(TouchLifecycle, ClaimEndsWithTheTouchEvenWhileTheClaimerIsAway) {
    TouchFixture f;
    Log log;
    Node* r = box(f.scene, 0, 0, 1366, 768, 10);
    r->retain();
    // Held by reference in the listener, so the same registration can claim the first touch and
    // decline the second.
    bool claims = true;
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        logger(log, "R", false, [&claims](Touch*) { return claims; }), r);
    auto* touch = new Touch();
    // View coordinates count y from the top, so 758 lies 10 above the bottom of a 768 high view.
    touch->setTouchInfo(0, 10, 758);
    auto send = [touch](EventTouch::EventCode code) {
        EventTouch event;
        event.retain();   // on the stack: keep the count above zero through the dispatch
        event.setEventCode(code);
        event.setTouches({touch});
        Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
    };
    send(EventTouch::EventCode::BEGAN);
    r->removeFromParent();
    send(EventTouch::EventCode::ENDED);
    f.scene->addChild(r, 10);
    // From here R declines. A claim left over from the first round would hand R the MOVED and
    // ENDED of this same Touch object, so the log must hold nothing but two "began" entries.
    claims = false;
    send(EventTouch::EventCode::BEGAN);
    send(EventTouch::EventCode::MOVED);
    send(EventTouch::EventCode::ENDED);
    EXPECT_EQ(log, (Log{"R:began", "R:began"}));
    touch->release();
    r->release();
}

TEST(TouchChanges, AddingAndRemovingDuringADispatch) {
    TouchFixture f;
    Log& log = f.log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* top = box(f.scene, 0, 0, 1366, 768, 20);
    Node* low = box(f.scene, 0, 0, 1366, 768, 19);
    auto* lowListener = logger(log, "low", false, [](Touch*) { return false; });
    dispatcher->addEventListenerWithSceneGraphPriority(lowListener, low);
    auto* late = logger(log, "late", false, [](Touch*) { return false; });
    // create leaves the listener autoreleased, and the dispatcher takes hold of it in the middle
    // of the first tap; this hold covers the time until then.
    late->retain();
    int round = 0;
    auto* topListener = logger(log, "top", false, [&](Touch*) {
        // Limits the changes to the first began, since a second round would remove low again
        // through a pointer that may no longer be valid.
        if (round++ == 0) {
            dispatcher->removeEventListener(lowListener);
            dispatcher->addEventListenerWithFixedPriority(late, -20000);
        }
        return false;
    });
    dispatcher->addEventListenerWithSceneGraphPriority(topListener, top);
    input::tap({10, 10});
    input::tap({10, 10});
    // Removed: not heard in the same dispatch; added: heard from the next event on.
    EXPECT_EQ(log, (Log{"F:began", "top:began", "B:began", "A:began", "A:ended",   //
                        "late:began", "F:began", "top:began", "B:began", "A:began", "A:ended"}));
    late->release();
}

TEST(TouchChanges, ListenerRemovedAndAddedAgainInTheSameDispatchWaitsForTheNextEvent) {
    TouchFixture f;
    Log& log = f.log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* top = box(f.scene, 0, 0, 1366, 768, 20);
    Node* low = box(f.scene, 0, 0, 1366, 768, 19);
    auto* lowListener = logger(log, "low", false, [](Touch*) { return false; });
    // The removal inside the callback may drop the dispatcher's hold, so the test keeps one of its
    // own for the listener to be added again.
    lowListener->retain();
    dispatcher->addEventListenerWithSceneGraphPriority(lowListener, low);
    bool first = true;
    // This listener is set to swallow but declines the touch. Swallowing takes effect with a
    // claim, so B and A still hear it.
    dispatcher->addEventListenerWithSceneGraphPriority(logger(log, "top", true, [&](Touch*) {
        if (first) {
            dispatcher->removeEventListener(lowListener);
            dispatcher->addEventListenerWithSceneGraphPriority(lowListener, low);
            first = false;
        }
        return false;
    }), top);
    // Two touches are begun and neither is ended, so the expected log holds "began" entries alone.
    // The point (10, 10) is outside B but inside A, which claims both.
    input::touchBegan(1, {10, 10});
    input::touchBegan(2, {10, 10});
    EXPECT_EQ(log, (Log{"F:began", "top:began", "B:began", "A:began",   //
                        "F:began", "top:began", "low:began", "B:began", "A:began"}));
    lowListener->release();
}

TEST(TouchChanges, ClaimerRemovingItselfGetsNoEnd) {
    TouchFixture f;
    Log& log = f.log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* top = box(f.scene, 0, 0, 1366, 768, 20);
    // Declared ahead of the lambda, which captures it by reference and reads it when the touch
    // arrives, by then set to the finished listener.
    EventListenerTouchOneByOne* self = nullptr;
    self = logger(log, "self", true, [&](Touch*) {
        dispatcher->removeEventListener(self);
        return true;
    });
    dispatcher->addEventListenerWithSceneGraphPriority(self, top);
    input::tap({10, 10});
    // Swallowed at began; the end has no claimer left, so only the all-at-once listener sees it.
    EXPECT_EQ(log, (Log{"F:began", "self:began", "ALL:ended n=1"}));
}

TEST(TouchChanges, RemoveListenersForTargetAndItsChildren) {
    TouchFixture f;
    Log& log = f.log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Node* parent = box(f.scene, 0, 0, 1366, 768, 20);
    Node* child = Node::create();
    parent->addChild(child);
    auto look = [&log](const char* who) { return logger(log, who, false, [](Touch*) { return false; }); };
    dispatcher->addEventListenerWithSceneGraphPriority(look("p1"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(look("p2"), parent);
    dispatcher->addEventListenerWithSceneGraphPriority(look("c"), child);
    // Without the second argument the removal stops at parent's own listeners, so p1 and p2 go and
    // c stays; passing true takes the children's too.
    dispatcher->removeEventListenersForTarget(parent);
    // The point (900, 700) lies outside A and B, so the touch goes on to N and ALL. c is heard
    // before them because its parent sits at z 20.
    input::touchBegan(1, {900, 700});
    EXPECT_EQ(log, (Log{"F:began", "c:began", "B:began", "A:began", "N:began", "ALL:began n=1"}));
    log.clear();
    dispatcher->removeEventListenersForTarget(parent, true);
    input::touchBegan(2, {900, 700});
    EXPECT_EQ(log, (Log{"F:began", "B:began", "A:began", "N:began", "ALL:began n=1"}));
}

TEST(CustomEvents, ReachListenersInOrderUntilStopped) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Log log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    // addCustomEventListener uses a fixed priority of 1, which comes after the scene graph
    // listeners, while early at -1 comes before them. So the order is early, node, first, second.
    dispatcher->addCustomEventListener("ping", [&](EventCustom* e) {
        // Reads the user data as a C string, so a "ping" that reaches this listener must carry
        // one; a null pointer would be undefined behaviour here.
        log.push_back(std::string("first ") + static_cast<const char*>(e->getUserData()));
    });
    dispatcher->addCustomEventListener("ping", [&](EventCustom*) { log.push_back("second"); });
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { log.push_back("other"); });
    Node* node = Node::create();
    scene->addChild(node);
    dispatcher->addEventListenerWithSceneGraphPriority(
        EventListenerCustom::create("ping", [&](EventCustom*) { log.push_back("node"); }), node);
    auto* early = EventListenerCustom::create("ping", [&](EventCustom*) { log.push_back("early"); });
    dispatcher->addEventListenerWithFixedPriority(early, -1);
    static char data[] = "data";
    dispatcher->dispatchCustomEvent("ping", data);
    EXPECT_EQ(log, (Log{"early", "node", "first data", "second"}));

    log.clear();
    dispatcher->removeEventListener(early);
    dispatcher->addEventListenerWithFixedPriority(EventListenerCustom::create("ping", [&](EventCustom* e) {
        log.push_back("stopper");
        // The stopper sits at -1, ahead of the others, so ending the walk here silences the node's
        // listener as well as the two added by name.
        e->stopPropagation();
    }), -1);
    dispatcher->dispatchCustomEvent("ping", data);
    EXPECT_EQ(log, (Log{"stopper"}));

    log.clear();
    // Takes away the listeners for this one name, the node's and the stopper's included; the one
    // for "other" is left.
    dispatcher->removeCustomEventListeners("ping");
    dispatcher->dispatchCustomEvent("ping", data);
    dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(log, (Log{"other"}));
}

TEST(CustomEvents, RemovingAndAddingDuringDispatch) {
    Harness h;
    Director::getInstance()->runWithScene(Scene::create());
    h.step();
    Log log;
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    EventListenerCustom* second = nullptr;
    bool once = true;
    dispatcher->addCustomEventListener("go", [&](EventCustom*) {
        log.push_back("first");
        // The first dispatch logs just "first": second is gone before its turn and third waits.
        // The next one logs "first" and "third". The flag keeps second from being removed twice
        // through a stale pointer.
        if (once) {
            once = false;
            dispatcher->removeEventListener(second);
            dispatcher->addCustomEventListener("go", [&](EventCustom*) { log.push_back("third"); });
        }
    });
    second = dispatcher->addCustomEventListener("go", [&](EventCustom*) { log.push_back("second"); });
    dispatcher->dispatchCustomEvent("go");
    dispatcher->dispatchCustomEvent("go");
    EXPECT_EQ(log, (Log{"first", "first", "third"}));
}

namespace {

// The listener order is kept between touches: every change of the tree or of a z order between
// two touches must still reach the node now on top.
TEST(TouchOrderChanges, EachChangeBetweenTouchesMovesTheTopmost) {
    Harness h;
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    Log log;
    // The boxes cover the same 50 by 50 area and swallow, so at (120, 120) the topmost one alone
    // hears the tap.
    auto swallowingBox = [&](const std::string& who, int z) {
        Node* n = box(scene, 100, 100, 50, 50, z);
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            logger(log, who, true, [n](Touch* t) { return inside(n, t); }), n);
        return n;
    };
    Node* a = swallowingBox("a", 0);
    Node* b = swallowingBox("b", 0);
    auto topmost = [&] {
        log.clear();
        input::tap({120, 120});
        return log.empty() ? std::string() : log.front();
    };
    EXPECT_EQ("b:began", topmost());
    a->setLocalZOrder(1);
    EXPECT_EQ("a:began", topmost());
    // A global z order outranks the local one, so b at 5 is above a, though a has the higher local
    // z.
    b->setGlobalZOrder(5);
    EXPECT_EQ("b:began", topmost());
    Node* c = swallowingBox("c", 0);
    c->setGlobalZOrder(6);
    EXPECT_EQ("c:began", topmost());
    c->removeFromParent();
    EXPECT_EQ("b:began", topmost());
    Node* holder = Node::create();
    scene->addChild(holder, 2);
    b->retain();
    b->removeFromParent();
    holder->addChild(b);
    b->release();
    // Back at global 0, b is ranked by the tree again: its holder at local z 2 is drawn after a at
    // 1, and b's own local z of 0 counts just within the holder.
    b->setGlobalZOrder(0);
    EXPECT_EQ("b:began", topmost());   // under a parent drawn after a
}

} // namespace

using testutil::MortalNode;

// A node removing itself in its own touch callback lives until the callback returns, then dies;
// one that moves itself elsewhere lives on there.
TEST(TouchChanges, NodeRemovedByItsOwnCallbackLivesThroughIt) {
    Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    auto* elsewhere = Node::create();
    scene->addChild(elsewhere);
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    struct Case {
        bool moveElsewhere;
        bool diesAfter;
    };
    bool deaths[2] = {false, false};   // outlive the loop: a moved node dies with the scene
    int round = 0;
    // The moving case must come last: its listener stays registered and refers to locals of its
    // loop pass, so no tap may follow it.
    for (Case c : {Case{false, true}, Case{true, false}}) {
        bool& dead = deaths[round++];
        bool aliveAfterRemoval = false;
        MortalNode* node = MortalNode::create(&dead);
        node->setContentSize(Size(100, 100));
        scene->addChild(node, 5);
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [&, node](Touch*, Event*) {
            node->removeFromParent();
            if (c.moveElsewhere) elsewhere->addChild(node);
            // dead is tested first so that the node is not read after its destruction; the parent
            // check after the tap has the same guard.
            aliveAfterRemoval = !dead && node->getContentSize().width == 100;
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        h.step();   // the scene alone holds the node now
        input::tap({10, 10});
        EXPECT_TRUE(aliveAfterRemoval) << c.moveElsewhere;
        EXPECT_EQ(dead, c.diesAfter) << c.moveElsewhere;
        if (!dead) EXPECT_EQ(node->getParent(), elsewhere);
    }
}

// Kept alive twice over (a touch callback dispatching another touch to the same node), an
// object dropped inside dies when the outer scope ends, not the inner one.
TEST(TouchChanges, NestedKeepAliveOfOneObjectEndsWithTheOuterScope) {
    Harness h;
    bool dead = false;
    MortalNode* node = MortalNode::create(&dead);
    node->retain();
    // Clears the hold left by create, so the retain above is the sole one left.
    platform::test::drainPool();
    {
        KeepAlive outer(node);
        {
            KeepAlive inner(node);
            // Gives up the test's own hold while both scopes are open. If the end of the inner
            // scope destroyed the node, dead would already be true at the first check.
            node->release();
        }
        EXPECT_FALSE(dead);
    }
    EXPECT_TRUE(dead);
}

// A node with several listeners keeps them in a list of its own: whichever one goes, the others
// still hear, pause and resume with the node, and go with it.
TEST(TouchChanges, OneOfANodesListenersRemovedLeavesTheOthers) {
    // Takes out the first, the middle and the last of the three in turn, since each has different
    // neighbours in the node's list.
    for (int gone = 0; gone < 3; ++gone) {
        Harness h;
        auto* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        h.step();
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        Node* node = box(scene, 0, 0, 100, 100, 1);
        node->retain();
        Log log;
        const std::string names[3] = {"x", "y", "z"};
        EventListenerTouchOneByOne* listeners[3];
        for (int i = 0; i < 3; ++i) {
            listeners[i] = logger(log, names[i], false, [](Touch*) { return false; });
            dispatcher->addEventListenerWithSceneGraphPriority(listeners[i], node);
        }
        dispatcher->removeEventListener(listeners[gone]);
        Log rest;
        for (int i = 0; i < 3; ++i)
            if (i != gone) rest.push_back(names[i] + ":began");
        input::tap({10, 10});
        EXPECT_EQ(log, rest) << "removed " << names[gone];
        log.clear();
        // The remaining two are not touched here: leaving the scene is what silences them, and
        // adding the node again brings them back in the same order.
        node->removeFromParentAndCleanup(false);   // paused while away
        input::tap({10, 10});
        EXPECT_TRUE(log.empty()) << "removed " << names[gone];
        scene->addChild(node, 1);
        input::tap({10, 10});
        EXPECT_EQ(log, rest) << "removed " << names[gone];
        log.clear();
        dispatcher->removeEventListenersForTarget(node);
        input::tap({10, 10});
        EXPECT_TRUE(log.empty()) << "removed " << names[gone];
        node->release();
    }
}

// A listener whose release drops the last hold on another node takes that node's listeners,
// of the same kind, away while the dispatcher is still dropping removed registrations.
TEST(TouchChanges, ListenerReleaseThatRemovesOtherListeners) {
    // A counted hold on a node. The copy constructor must retain, because the holder's closure is
    // copied into a std::function, and the destructor of each copy releases once.
    struct Hold {
        explicit Hold(Node* n) : node(n) { node->retain(); }
        Hold(const Hold& other) : node(other.node) { node->retain(); }
        Hold& operator=(const Hold&) = delete;
        ~Hold() { node->release(); }
        Node* node;
    };
    Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Log log;
    auto* filler = logger(log, "filler", false, [](Touch*) { return false; });
    dispatcher->addEventListenerWithFixedPriority(filler, 2);
    std::vector<EventListenerTouchOneByOne*> holders;
    for (int i = 0; i < 8; ++i) {
        Hold held(Node::create());   // held by its holder alone once the scene lets go
        held.node->setContentSize(Size(100, 100));
        scene->addChild(held.node);
        dispatcher->addEventListenerWithSceneGraphPriority(
            logger(log, "held" + std::to_string(i), false, [](Touch*) { return false; }), held.node);
        auto* holder = EventListenerTouchOneByOne::create();
        holder->onTouchBegan = [held](Touch*, Event*) { return false; };
        dispatcher->addEventListenerWithFixedPriority(holder, 1);
        holders.push_back(holder);
    }
    dispatcher->addEventListenerWithSceneGraphPriority(allLogger(log, "stays"), scene);
    scene->removeAllChildren();   // the holders keep the nodes, whose listeners stay registered
    // Clears the holds left by create; until this is done, dropping a holder would not free its
    // node.
    platform::test::drainPool();
    dispatcher->removeEventListener(filler);
    // Removing a holder destroys its closure, which releases the node and so takes a listener such
    // as "held0" out of the same kind of list in the middle of this removal. After the eighth,
    // just "stays" is left to hear the tap.
    for (auto* holder : holders) dispatcher->removeEventListener(holder);
    input::tap({10, 10});
    EXPECT_EQ(log, (Log{"stays:began n=1", "stays:ended n=1"}));
}

// A removed listener is let go as soon as the removal call returns; one removed by its own
// callback is held until that dispatch ends, so the walk never meets a dead listener.
TEST(TouchChanges, RemovedListenerIsLetGoWhenTheRemovalOrItsDispatchEnds) {
    struct Case {
        const char* name;
        bool byItsOwnCallback;
    };
    for (Case c : {Case{"removed between touches", false}, Case{"removed by its own callback", true}}) {
        Harness h;
        auto* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        h.step();
        auto* dispatcher = Director::getInstance()->getEventDispatcher();
        Node* node = box(scene, 0, 0, 100, 100, 1);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->retain();   // the test's own hold
        unsigned int holdsInsideCallback = 0;
        listener->onTouchBegan = [&](Touch*, Event*) {
            if (c.byItsOwnCallback) {
                dispatcher->removeEventListener(listener);
                // Read after the removal but inside the dispatch: still 2, the test's hold and the
                // dispatcher's, which is dropped once the dispatch is through.
                holdsInsideCallback = listener->getReferenceCount();
            }
            return false;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        // Drops the hold left by create, so that 2 stands for the test and the dispatcher and 1,
        // later, for the test alone.
        platform::test::drainPool();
        ASSERT_EQ(listener->getReferenceCount(), 2u) << c.name;
        if (c.byItsOwnCallback) {
            input::tap({10, 10});
            EXPECT_EQ(holdsInsideCallback, 2u) << c.name;
        } else {
            dispatcher->removeEventListener(listener);
        }
        EXPECT_EQ(listener->getReferenceCount(), 1u) << c.name;
        EXPECT_FALSE(listener->isRegistered()) << c.name;
        listener->release();
    }
}

// Removals leave gaps in the dispatcher's lists that later additions close up: through removals
// in no particular order, additions, and removal of every listener, those left hear in draw
// order and each removal takes exactly its own listener.
TEST(TouchChanges, ManyRemovalsAndAdditionsKeepTheDrawOrder) {
    Harness h;
    auto* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    h.step();
    auto* dispatcher = Director::getInstance()->getEventDispatcher();
    Log log;
    std::vector<Node*> nodes;
    std::vector<EventListenerTouchOneByOne*> listeners;
    // Additions go up by one from z 0, so an index into the vectors equals the z order. Removals
    // leave the vectors as they are, which keeps that relation, but the pointer of a removed
    // listener must not be used again.
    auto add = [&](int z) {
        Node* n = box(scene, 0, 0, 100, 100, z);
        auto* l = logger(log, "z" + std::to_string(z), false, [](Touch*) { return false; });
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
        nodes.push_back(n);
        listeners.push_back(l);
    };
    auto heard = [&] {
        log.clear();
        input::tap({10, 10});
        return log;
    };
    for (int z = 0; z < 12; ++z) add(z);
    for (int z : {11, 1, 6, 2, 9, 3, 10, 5, 7}) dispatcher->removeEventListener(listeners[z]);
    EXPECT_EQ(heard(), (Log{"z8:began", "z4:began", "z0:began"}));
    for (int z = 12; z < 15; ++z) add(z);
    dispatcher->removeEventListenersForTarget(nodes[4]);
    EXPECT_EQ(heard(), (Log{"z14:began", "z13:began", "z12:began", "z8:began", "z0:began"}));
    // Empties the dispatcher's list for this kind; adding z15 afterwards shows that it fills again
    // from nothing.
    dispatcher->removeEventListenersForType(EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_TRUE(heard().empty());
    EXPECT_FALSE(dispatcher->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    add(15);
    EXPECT_EQ(heard(), (Log{"z15:began"}));
}
