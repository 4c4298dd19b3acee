#pragma once
// A state machine whose transitions, start state and timings come from a description's
// "machine_unit" element; the states and events themselves are made in code.
#include <string>

#include <pugixml.hpp>

#include "framework/services/FiniteStateMachine.h"

namespace cocos2d {

class MachineExt : public FiniteState::Machine {
public:
    MachineExt() = default;
    ~MachineExt() override = default;

    // Reads "transitions", "params" and "start_state".
    void load(const pugi::xml_node& xml);
    // Enters the start state; nothing when there is none.
    void start();

    const std::string& getStartState() const { return _startState; }
    void setStartState(const std::string& name) { _startState = name; }
    // Makes a state current at once (leave, then enter), without a transition.
    void enterState(int stateId);

protected:
    virtual void loadParams(const pugi::xml_node& xml);
    virtual bool loadOther(const pugi::xml_node& xml);
    void loadTransitions(const pugi::xml_node& xml);

private:
    std::string _startState;
};

} // namespace cocos2d
