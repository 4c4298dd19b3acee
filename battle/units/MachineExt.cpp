/*
 * Fills a state machine from a description: load walks the child elements, adds the transitions
 * itself and passes the rest to virtual hooks that do nothing here. The states and events have to
 * exist before load, because a transition that names an unknown one is skipped. start comes last,
 * once the start state's name has been read or set.
 */
#include "battle/units/MachineExt.h"

#include "framework/loader/LogMessage.h"

namespace cocos2d {

void MachineExt::load(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const std::string tag = child.name();
        if (tag == "transitions")
            loadTransitions(child);
        else if (tag == "params")
            loadParams(child);
        else
            loadOther(child);
    }
    if (pugi::xml_attribute start = xml.attribute("start_state")) _startState = start.as_string();
}

void MachineExt::loadParams(const pugi::xml_node&) {}

bool MachineExt::loadOther(const pugi::xml_node&) { return false; }

// Each child element is one transition: its name is the source state, its first attribute's name
// the event and that attribute's value the target state. Further attributes are not read, so
// another event from the same state needs an element of its own.
void MachineExt::loadTransitions(const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        pugi::xml_attribute attribute = child.first_attribute();
        if (!attribute) continue;
        FiniteState::State* from = getState(std::string(child.name()));
        FiniteState::EventRecord* event = getEvent(std::string(attribute.name()));
        FiniteState::State* to = getState(std::string(attribute.value()));
        if (from->getId() < 0 || event->id < 0 || to->getId() < 0) continue;
        // The first transition given for a state and event stays.
        from->addTransition(event->id, to->getId());
    }
}

void MachineExt::start() {
    if (_startState.empty()) return;
    FiniteState::State* state = getState(_startState);
    if (state->getId() < 0) {
        logMessage("machine_unit: no state named [%s] to start in", _startState.c_str());
        return;
    }
    changeState(state);
}

void MachineExt::enterState(int stateId) {
    if (FiniteState::State* state = getState(stateId)) changeState(state);
}

} // namespace cocos2d
