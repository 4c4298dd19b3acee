#include "framework/services/FiniteStateMachine.h"

#include <memory>

namespace FiniteState {

namespace {

// One dummy of each kind for every machine: lookups of unknown names hand it out, so callers
// need no null checks. It belongs to no machine's lists, so it is never entered.
State* dummyState() {
    // Owned by no machine: machines come and go, the dummy stays until exit.
    static std::unique_ptr<State> dummy;
    if (!dummy) dummy = std::make_unique<State>(nullptr);
    dummy->setName("dummy");
    dummy->setId(-1);
    return dummy.get();
}

EventRecord* dummyEvent() {
    static std::unique_ptr<EventRecord> dummy;
    if (!dummy) dummy = std::make_unique<EventRecord>();
    dummy->name = "dummy";
    dummy->id = -1;
    return dummy.get();
}

} // namespace

State::State(Machine* machine, const Callback& onEnter) : m_machine(machine) { addOnActivate(onEnter); }

void State::addOnActivate(const Callback& callback) {
    if (callback) m_enterCallbacks.push_back(callback);
}

void State::addOnDeactivate(const Callback& callback) {
    if (callback) m_leaveCallbacks.push_back(callback);
}

bool State::addTransition(int eventId, int stateId) {
    if (eventId < 0) return false;
    if (static_cast<size_t>(eventId) >= m_transitions.size()) m_transitions.resize(eventId + 1, -1);
    if (m_transitions[eventId] != -1) return false;
    m_transitions[eventId] = stateId;
    return true;
}

void State::addParent(int stateId) { m_parents.push_back(stateId); }

int State::getTransition(const EventRecord& event) const {
    // An entry inside our own table answers, -1 included: it hides the parents.
    if (event.id >= 0 && static_cast<size_t>(event.id) < m_transitions.size()) return m_transitions[event.id];
    if (m_parents.empty() || !m_machine || m_searching) return -1;
    m_searching = true;
    int result = -1;
    for (int parentId : m_parents) {
        const State* parent = m_machine->getState(parentId);
        if (!parent) continue;
        int target = parent->getTransition(event);
        if (target != -1) {
            result = target;
            break;
        }
    }
    m_searching = false;
    return result;
}

void State::invokeHandler(int value) { m_handler(value); }

void State::onActivate() {
    for (size_t i = 0; i < m_enterCallbacks.size(); ++i) m_enterCallbacks[i]();
}

void State::onDeactivate() {
    for (size_t i = 0; i < m_leaveCallbacks.size(); ++i) m_leaveCallbacks[i]();
}

Machine::~Machine() = default;

State* Machine::addState(int id, const Callback& onEnter) {
    State& state = m_states.emplace_back(this, onEnter);
    state.setId(id);
    return &state;
}

EventRecord* Machine::addEvent(int id) {
    EventRecord& event = m_events.emplace_back();
    event.machine = this;
    event.id = id;
    return &event;
}

State* Machine::getState(const std::string& name) {
    for (State& state : m_states)
        if (state.getName() == name) return &state;
    return dummyState();
}

State* Machine::getState(int id) const {
    for (const State& state : m_states)
        if (state.getId() == id) return const_cast<State*>(&state);
    return nullptr;
}

EventRecord* Machine::getEvent(const std::string& name) {
    for (EventRecord& event : m_events)
        if (event.name == name) return &event;
    return dummyEvent();
}

EventRecord* Machine::getEvent(int id) const {
    for (const EventRecord& event : m_events)
        if (event.id == id) return const_cast<EventRecord*>(&event);
    return nullptr;
}

void Machine::pushEvent(int eventId) {
    if (EventRecord* event = getEvent(eventId)) m_queue.push_back(event);
}

void Machine::process() {
    if (m_processing) {
        // A state's callback runs the queue again: what was pushed so far runs now, in its own
        // buffer, since the outer call is still walking the shared one.
        std::vector<EventRecord*> events;
        events.swap(m_queue);
        run(events);
        return;
    }
    m_processing = true;
    m_running.swap(m_queue);
    run(m_running);
    m_running.clear();
    m_processing = false;
}

void Machine::run(const std::vector<EventRecord*>& events) {
    for (EventRecord* event : events) {
        // Without a current state there is nothing to leave from; the event is dropped.
        if (!m_current) continue;
        int target = m_current->getTransition(*event);
        if (target == -1) continue;
        State* next = getState(target);
        if (!next) continue;
        changeState(next);
    }
}

void Machine::changeState(State* next) {
    State* previous = m_current;
    m_current = next;
    m_currentId = next ? next->getId() : -1;
    if (previous) previous->onDeactivate();
    if (m_current) m_current->onActivate();
}

} // namespace FiniteState
