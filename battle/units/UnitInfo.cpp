/*
 * Keeps a small record of numbers for each unit name. getInfo looks in the map, calls load on a
 * miss and looks again; load reads the unit's file, merges the root attributes of its chain of
 * templates and stores the result.
 */
#include "battle/units/UnitInfo.h"

#include <cstdlib>
#include <set>

#include "battle/units/UnitFiles.h"
#include "framework/loader/GeometryHelpers.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"

namespace cocos2d {

namespace {

float number(const pugi::xml_attribute& attribute) {
    // A missing attribute reads as empty text and gives 0; text after a leading number is ignored,
    // so "12px" gives 12.
    return static_cast<float>(std::strtod(attribute.as_string(), nullptr));
}

} // namespace

const UnitInfo::Info& UnitInfo::getInfo(const std::string& name) {
    // Not the same as a default Info, whose layer is 1 and type 352. Being static, it can be
    // returned by reference.
    static const Info kZero = [] {
        Info zero;
        zero.unitLayer = 0;
        zero.unitType = 0;
        return zero;
    }();
    auto it = _infos.find(name);
    if (it == _infos.end()) {
        load(name);
        // load reports nothing back, so a second lookup tells whether an entry was made.
        // References to map entries stay valid when other names are added.
        it = _infos.find(name);
    }
    return it == _infos.end() ? kZero : it->second;
}

void UnitInfo::load(const std::string& name) {
    const std::string path = unitFilePath(name);
    if (path.empty()) return;

    pugi::xml_document doc;
    pugi::xml_node root = xmlLoader::readDocument(doc, path);
    // Only the root's attributes are merged: the unit's own win over every template's.
    std::set<std::string> seen{path};
    while (pugi::xml_attribute templateAttribute = root.attribute("template")) {
        const std::string templatePath = xmlLoader::substituteMacroses(templateAttribute.as_string());
        // Removed so that the next template's own "template" counts as absent and is copied in,
        // which carries the loop up the chain: if A names B and B names C, A's root then names C.
        // The set of seen paths ends a circle such as A, B, A.
        root.remove_attribute(templateAttribute);
        if (!seen.insert(templatePath).second) {
            logMessage("unit [%s]: template [%s] leads back to itself", name.c_str(), templatePath.c_str());
            break;
        }
        pugi::xml_document templateDoc;
        pugi::xml_node templateRoot = xmlLoader::readDocument(templateDoc, templatePath);
        for (pugi::xml_attribute attribute = templateRoot.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (!root.attribute(attribute.name())) root.append_attribute(attribute.name()) = attribute.value();
        }
    }

    Info info;
    info.unitLayer = strToUnitLayer(root.attribute("unitlayer").as_string());
    info.unitType = strToUnitType(root.attribute("unittype").as_string());
    info.radius = number(root.attribute("radius"));
    // Damage and armor come from the unit's own file only, as templates lend no child nodes. A
    // missing child is a null handle and its numbers read as 0.
    pugi::xml_node positive = root.child("effects").child("positive");
    info.damage = number(positive.attribute("damage"));
    info.health = number(root.attribute("health"));
    info.armor = number(positive.attribute("armor"));
    info.velocity = number(root.attribute("velocity"));
    _infos[name] = info;
}

} // namespace cocos2d
