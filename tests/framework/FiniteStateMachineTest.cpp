/*
 * Checks how a state machine queues events, chooses transitions and orders its callbacks.
 * TestMachine links three states in a ring and gives them a common parent for events that their
 * own tables don't reach. A test starts it in a state, pushes events and calls process, which
 * takes the queued events one after another from whatever state is then current. The callbacks
 * write to a log, and the tests compare that log, the current id and the queue size. The last
 * tests use plain Machine objects for parent cycles, handlers, copies and null callbacks.
 */
#include "framework/services/FiniteStateMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace FiniteState;

namespace {

enum StateId { P = 0, Q = 1, R = 2, Base = 3 };
// The values are positions in a state's transition table, so the gaps matter: 5 and 7 lie past the
// end of the tables that P, Q and R get in the constructor, which sends those events to the
// parent.
enum EventId { toQ = 0, toR = 1, toP = 2, reset = 5, unknownToTables = 7 };

// A machine in the shape the battle units use: states with enter and leave callbacks, some
// transitions inherited from a parent state.
class TestMachine : public Machine {
public:
    // The State pointers are used after further states have been added, so addState must not move
    // the states that already exist.
    TestMachine() {
        State* p = addState(P, Callback(this, &TestMachine::enterP));
        p->setName("P");
        p->addOnDeactivate(this, &TestMachine::leaveP);
        State* q = addState(Q, Callback(this, &TestMachine::enterQ));
        q->setName("Q");
        q->addOnDeactivate(this, &TestMachine::leaveQ);
        State* r = addState(R, Callback(this, &TestMachine::enterR));
        r->setName("R");
        r->addOnDeactivate(this, &TestMachine::leaveR);
        State* base = addState(Base);
        base->setName("base");

        // Look-up by text, as in getEvent("to_q"), depends on these names. The first entry spells
        // out std::pair so that the element type can be deduced for the others.
        for (auto [id, name] : {std::pair{toQ, "to_q"}, {toR, "to_r"}, {toP, "to_p"}, {reset, "reset"},
                                {unknownToTables, "far"}})
            addEvent(id)->name = name;

        // A table reaches up to its highest event id, with -1 in the gaps: P gets {Q}, Q gets {-1,
        // R} and R gets {-1, -1, P}.
        p->addTransition(toQ, Q);
        q->addTransition(toR, R);
        r->addTransition(toP, P);
        // Everybody goes back to P on "reset" through the common parent.
        base->addTransition(reset, P);
        base->addTransition(unknownToTables, Q);
        for (State* s : {p, q, r}) s->addParent(Base);
    }

    // Changes state directly, past the event queue. An id without a state gives null, which leaves
    // the machine with no current state.
    void start(int id) { changeState(getState(id)); }

    std::vector<std::string> log;
    bool pushOnEnterR = false;
    bool processOnEnterR = false;
    // -2 is neither a state id nor the -1 that means no state, so it shows that enterR has not
    // run.
    int idSeenOnEnterR = -2;

private:
    void enterP() { log.push_back("enter P"); }
    void leaveP() { log.push_back("leave P"); }
    void enterQ() { log.push_back("enter Q"); }
    void leaveQ() { log.push_back("leave Q"); }
    void enterR() {
        log.push_back("enter R");
        // Read inside the callback to show that the current id is already the new one when a state
        // is entered.
        idSeenOnEnterR = getCurrentStateId();
        if (pushOnEnterR) pushEvent(toP);
        if (processOnEnterR) {
            // Cleared before the nested call, so that entering R again does not start another
            // nested run.
            processOnEnterR = false;
            process();
        }
    }
    void leaveR() { log.push_back("leave R"); }
};

TEST(FiniteStateMachine, QueuedEventsRunInOrderWithLeaveBeforeEnter) {
    TestMachine m;
    m.start(P);
    m.log.clear();
    m.pushEvent(toQ);
    m.pushEvent(toR);
    // One call handles both events. "to_r" is looked up in Q, where the first event led, and not
    // in P, where it was pushed.
    m.process();
    EXPECT_EQ(m.getCurrentState()->getName(), "R");
    EXPECT_EQ(m.log, (std::vector<std::string>{"leave P", "enter Q", "leave Q", "enter R"}));
}

TEST(FiniteStateMachine, TheCurrentIdFollowsEveryChangeAndIsSeenByTheEnteredState) {
    TestMachine m;
    EXPECT_EQ(m.getCurrentStateId(), -1);
    m.start(P);
    EXPECT_EQ(m.getCurrentStateId(), P);
    m.pushEvent(toQ);
    m.pushEvent(toR);
    m.process();
    EXPECT_EQ(m.getCurrentStateId(), R);
    EXPECT_EQ(m.idSeenOnEnterR, R);
    m.pushEvent(reset);   // through the parent
    m.process();
    EXPECT_EQ(m.getCurrentStateId(), P);
    m.start(-5);   // no such state: none is current
    EXPECT_EQ(m.getCurrentState(), nullptr);
    EXPECT_EQ(m.getCurrentStateId(), -1);
}

TEST(FiniteStateMachine, EventWithoutTransitionChangesNothing) {
    TestMachine m;
    m.start(P);
    m.log.clear();
    m.pushEvent(toR);   // P has no transition for it
    m.process();
    EXPECT_EQ(m.getCurrentState()->getId(), P);
    EXPECT_TRUE(m.log.empty());
}

TEST(FiniteStateMachine, EventPushedByACallbackWaitsForTheNextProcess) {
    TestMachine m;
    m.pushOnEnterR = true;
    m.start(Q);
    m.pushEvent(toR);
    // Handles just what was queued when it began. The "to_p" pushed while entering R stays behind,
    // hence the queue size of 1 and the second call.
    m.process();
    EXPECT_EQ(m.getCurrentState()->getId(), R);
    EXPECT_EQ(m.getQueueSize(), 1u);
    m.pushOnEnterR = false;
    m.process();
    EXPECT_EQ(m.getCurrentState()->getId(), P);
}

TEST(FiniteStateMachine, ACallbackThatProcessesRunsWhatWasPushedSoFarAndTheOuterRunGoesOn) {
    TestMachine m;
    m.start(P);
    m.log.clear();
    m.pushOnEnterR = true;
    m.processOnEnterR = true;
    m.pushEvent(toQ);
    m.pushEvent(toR);
    // Pushed before "to_p" but run after it: the outer run has already taken this event, so the
    // nested run finds only "to_p". From P the parent then leads back to P, which gives the last
    // leave and enter.
    m.pushEvent(reset);
    m.process();
    // Entering R pushes "to_p" and runs it at once; the outer run then takes "reset" from P.
    EXPECT_EQ(m.log, (std::vector<std::string>{"leave P", "enter Q", "leave Q", "enter R", "leave R", "enter P",
                                               "leave P", "enter P"}));
    EXPECT_EQ(m.getQueueSize(), 0u);
}

TEST(FiniteStateMachine, RoundAfterRoundEachProcessRunsItsOwnEvents) {
    TestMachine m;
    m.start(P);
    // The ring ends in P again, so each round starts alike. An event left over from one round, or
    // run twice, would change the log of the next.
    for (int round = 0; round < 4; ++round) {
        m.log.clear();
        m.pushEvent(toQ);
        m.pushEvent(toR);
        m.pushEvent(toP);
        m.process();
        EXPECT_EQ(m.log, (std::vector<std::string>{"leave P", "enter Q", "leave Q", "enter R", "leave R", "enter P"}))
            << round;
        EXPECT_EQ(m.getQueueSize(), 0u);
    }
}

TEST(FiniteStateMachine, ParentStateSuppliesTransitionsBeyondTheOwnTable) {
    TestMachine m;
    m.start(R);
    m.pushEvent(unknownToTables);   // R's table ends at event 2: asks its parent
    m.process();
    EXPECT_EQ(m.getCurrentState()->getId(), Q);
}

TEST(FiniteStateMachine, OwnTableEntryHidesTheParent) {
    TestMachine m;
    State* q = m.getState(Q);
    // Q has a transition for event 1 only: event 0 is inside its table (as -1) and is not
    // passed to the parent even though the parent would know it.
    m.getState(Base)->addTransition(toQ, R);
    EventRecord* event = m.getEvent("to_q");
    EXPECT_EQ(q->getTransition(*event), -1);
    // Q's table has entries 0 and 1, so event 5 is past its end and the parent answers with P.
    EXPECT_EQ(q->getTransition(*m.getEvent("reset")), P);
}

TEST(FiniteStateMachine, TransitionToTheCurrentStateRunsItsCallbacksAgain) {
    TestMachine m;
    // P now has its own entry for event 5, so the parent is not asked. Being already in P doesn't
    // cut the change short.
    m.getState(P)->addTransition(reset, P);
    m.start(P);
    m.log.clear();
    m.pushEvent(reset);
    m.process();
    EXPECT_EQ(m.log, (std::vector<std::string>{"leave P", "enter P"}));
}

TEST(FiniteStateMachine, SecondTransitionForAnEventIsRefused) {
    TestMachine m;
    State* p = m.getState(P);
    // The first transition stays: the refused call returns false and leaves Q as the target. A
    // negative event id has no place in the table and is refused too.
    EXPECT_FALSE(p->addTransition(toQ, R));
    EXPECT_EQ(p->getTransition(*m.getEvent("to_q")), Q);
    EXPECT_FALSE(p->addTransition(-1, Q));
}

TEST(FiniteStateMachine, TableGrowsWithEmptyEntries) {
    TestMachine m;
    State* s = m.addState(9);
    // Event 5 needs six entries, so positions 0 to 4 are filled with -1, which means no
    // transition.
    EXPECT_TRUE(s->addTransition(5, P));
    EXPECT_EQ(s->getTransitions(), (std::vector<int>{-1, -1, -1, -1, -1, P}));
}

TEST(FiniteStateMachine, UnknownNamesGiveTheSharedDummy) {
    TestMachine a;
    TestMachine b;
    State* dummy = a.getState("no_such_state");
    EXPECT_EQ(dummy->getName(), "dummy");
    EXPECT_EQ(dummy->getId(), -1);
    // The dummy is one object for all machines, so a changed name could reach other users. The
    // next failed look-up must hand it out under its usual name again.
    dummy->setName("renamed");
    EXPECT_EQ(b.getState("other_missing"), dummy);
    EXPECT_EQ(dummy->getName(), "dummy");

    EventRecord* event = a.getEvent("no_such_event");
    EXPECT_EQ(event->name, "dummy");
    EXPECT_EQ(event->id, -1);
    EXPECT_EQ(b.getEvent("nope"), event);
    // Look-up by id differs from look-up by name: a missing id gives null, which the caller has to
    // check.
    EXPECT_EQ(a.getState(42), nullptr);
}

TEST(FiniteStateMachine, UnknownEventIdQueuesNothing) {
    TestMachine m;
    m.start(P);
    m.pushEvent(-1);
    m.pushEvent(99);
    EXPECT_EQ(m.getQueueSize(), 0u);
}

TEST(FiniteStateMachine, ParentCycleEndsTheSearch) {
    Machine m;
    State* a = m.addState(1);
    State* b = m.addState(2);
    a->addParent(2);
    b->addParent(1);
    EventRecord* e = m.addEvent(4);
    // Neither state has a transition for event 4, so the search goes from 1 to 2 and back to 1. It
    // must stop there and report -1.
    EXPECT_EQ(a->getTransition(*e), -1);
}

// Records calls from both kinds of callback in one list: a handler's argument as it is, a ping as
// -1.
class Handled {
public:
    void onValue(int v) { values.push_back(v); }
    void onPing() { values.push_back(-1); }
    std::vector<int> values;
};

TEST(FiniteStateMachine, HandlerAndCopiedState) {
    Machine m;
    Handled target;
    State* s = m.addState(1);
    s->setHandler(&target, &Handled::onValue);
    s->addTransition(0, 2);
    // Copied after the handler and the transition are set, so both go along. The copy calls the
    // same target, which therefore receives 3 and then 4.
    State copy(*s);
    s->invokeHandler(3);
    copy.invokeHandler(4);
    EXPECT_EQ(target.values, (std::vector<int>{3, 4}));
    EXPECT_EQ(copy.getTransitions(), s->getTransitions());

    State bare(&m);
    bare.invokeHandler(5);   // no handler: nothing happens
    EXPECT_EQ(target.values.size(), 2u);
}

TEST(FiniteStateMachine, NullCallbacksAreIgnored) {
    Machine m;
    Handled target;
    // A typed null, because a bare nullptr would not tell the template which class and signature
    // are meant.
    void (Handled::*none)() = nullptr;
    State* s = m.addState(1, Callback(static_cast<Handled*>(nullptr), &Handled::onPing));
    s->addOnActivate(&target, none);
    s->addOnDeactivate(static_cast<Handled*>(nullptr), &Handled::onPing);
    // The one complete pair of object and method. Leaving the state must record a single -1, with
    // the null entry added before it skipped.
    s->addOnDeactivate(&target, &Handled::onPing);
    s->onActivate();
    EXPECT_TRUE(target.values.empty());
    s->onDeactivate();
    EXPECT_EQ(target.values, (std::vector<int>{-1}));
}

} // namespace
