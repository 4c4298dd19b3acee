/*
 * Reads the stop window, count, states and two event lists of a skill from its XML element. Events
 * are appended to the lists, so load expects a fresh object.
 */
#include "battle/skills/SkillTimetable.h"

#include "battle/BattleXml.h"
#include "battle/units/UnitSkill.h"
#include "framework/loader/XmlLoader.h"

namespace cocos2d {

namespace {

void loadEventList(const pugi::xml_node& xml, EventList& out) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        // An element that builds nothing is left out; the others run.
        IntrusivePtr<EventBase> event = xmlLoader::loadEvent(child);
        if (event) out.push_back(event);
    }
}

} // namespace

void SkillTimetable::load(const pugi::xml_node& xml, bool defaultStopUnit) {
    stopUnit = battlexml::getFlag(xml, "stopunit", defaultStopUnit);
    stopDuration = battlexml::getFloat(xml, "stopduration", 0);
    waitExecution = battlexml::getFlag(xml, "waitexecution", true);
    // The count drops by one per execution and blocks at exactly 0, so the default of -1 sets no
    // limit.
    count = battlexml::getInt(xml, "count", -1);
    UnitSkill::loadStateSet(xml, "onlystates", onlyStates);
    loadEventList(xml.child("eventlist"), eventList);
    loadEventList(xml.child("eventlistonstop"), eventListOnStop);
}

} // namespace cocos2d
