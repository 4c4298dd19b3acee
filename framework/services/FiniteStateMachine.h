#pragma once
#include <cstddef>
#include <deque>
#include <new>
#include <list>
#include <string>
#include <vector>

#include "base/InlineVector.h"

namespace FiniteState {

class Machine;

// A member function bound to its object. The object is kept apart so that callbacks of a
// missing object can be told from empty ones. The member pointer is stored in place: a unit's
// machine binds a dozen of these, and every bullet fired builds a machine.
template <class... Args>
struct BoundCallback {
    const void* object = nullptr;

    BoundCallback() = default;
    template <class T>
    BoundCallback(T* target, void (T::*member)(Args...)) {
        using Member = void (T::*)(Args...);
        static_assert(sizeof(Member) <= sizeof(m_member), "a member pointer that does not fit");
        if (target && member) {
            object = target;
            new (m_member) Member(member);
            m_call = [](const void* self, const unsigned char* storage, Args... args) {
                T* typed = static_cast<T*>(const_cast<void*>(self));
                (typed->*(*reinterpret_cast<const Member*>(storage)))(args...);
            };
        }
    }
    explicit operator bool() const { return object && m_call; }
    void operator()(Args... args) const {
        if (object && m_call) m_call(object, m_member, args...);
    }

private:
    alignas(std::max_align_t) unsigned char m_member[2 * sizeof(void*)] = {};
    void (*m_call)(const void*, const unsigned char*, Args...) = nullptr;
};

using Callback = BoundCallback<>;
using Handler = BoundCallback<int>;

struct EventRecord {
    Machine* machine = nullptr;
    std::string name;
    int id = -1;
};

class State {
public:
    State(Machine* machine, const Callback& onEnter = Callback());
    State(const State& other) = default;
    State& operator=(const State&) = delete;
    virtual ~State() = default;

    template <class T>
    void addOnActivate(T* object, void (T::*member)()) { addOnActivate(Callback(object, member)); }
    template <class T>
    void addOnDeactivate(T* object, void (T::*member)()) { addOnDeactivate(Callback(object, member)); }
    void addOnActivate(const Callback& callback);
    void addOnDeactivate(const Callback& callback);

    template <class T>
    void setHandler(T* object, void (T::*member)(int)) { m_handler = Handler(object, member); }

    // False when this event already has a transition (the first one given stays), or when the
    // event id is no valid id.
    virtual bool addTransition(int eventId, int stateId);
    virtual void addParent(int stateId);
    // The target state id for the event, -1 for none. Events beyond this state's own table are
    // looked up in its parents, in the order they were added.
    virtual int getTransition(const EventRecord& event) const;
    virtual void invokeHandler(int value);
    virtual void onActivate();
    virtual void onDeactivate();

    Machine* getMachine() const { return m_machine; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    int getId() const { return m_id; }
    // Given when the state is added and kept: the machine holds the current state's id.
    void setId(int id) { m_id = id; }
    const std::vector<int>& getTransitions() const { return m_transitions; }
    const std::list<int>& getParents() const { return m_parents; }

private:
    friend class Machine;

    Machine* m_machine;
    std::string m_name;
    int m_id = -1;
    std::vector<int> m_transitions;
    std::list<int> m_parents;
    // Most states have one of each, kept inside the state.
    platform::InlineVector<Callback, 1> m_enterCallbacks;
    platform::InlineVector<Callback, 1> m_leaveCallbacks;
    Handler m_handler;
    mutable bool m_searching = false;   // guards the parent search against cycles
};

// Numbered, named states and events; events are queued and run by process(). Derived machines
// pick their start state through changeState().
class Machine {
public:
    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    virtual ~Machine();

    State* addState(int id, const Callback& onEnter = Callback());
    EventRecord* addEvent(int id);

    // Missing names give the shared dummy, named "dummy" with id -1.
    State* getState(const std::string& name);
    // Null when no state has that id.
    State* getState(int id) const;
    EventRecord* getEvent(const std::string& name);
    EventRecord* getEvent(int id) const;

    // Queues the event with that id; an id no event has queues nothing.
    void pushEvent(int eventId);
    // Runs the events queued so far; events pushed meanwhile wait for the next call.
    void process();

    State* getCurrentState() const { return m_current; }
    // The current state's id, -1 without one; kept beside the state, since the battle asks for
    // it many times a frame for every unit.
    int getCurrentStateId() const { return m_currentId; }
    size_t getQueueSize() const { return m_queue.size(); }

protected:
    // Leaves the current state and enters `next`, in that order (also when they are the same).
    void changeState(State* next);

private:
    void run(const std::vector<EventRecord*>& events);

    State* m_current = nullptr;
    int m_currentId = -1;
    // In blocks, and never moved: the pointers handed out stay valid for the machine's life.
    std::deque<State> m_states;
    std::deque<EventRecord> m_events;
    // Two buffers that trade places on every process(), so a machine fed every frame keeps
    // reusing their storage.
    std::vector<EventRecord*> m_queue;
    std::vector<EventRecord*> m_running;
    bool m_processing = false;
};

} // namespace FiniteState
