/*
 * Turns a card name and a level into menu rows. refresh looks up the record, sets the two labels
 * and then builds the parameter, upgrade and skill rows. Parameter rows come from the level tables
 * of UnitUpgrader: text values are parsed into ranges, compared with the next level and formatted
 * again. Each row is loaded from a file named in the panel's parameters, with its values set as
 * macros first, and its click hands a key to onRowClicked, which opens one shared dialog.
 */
#include "cardscreens/UICardInfo.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "2d/MenuItem.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "battle/units/UnitUpgrader.h"
#include "cards/CardsController.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/MacroScope.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/Language.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"

namespace cocos2d {

namespace {

const char* const kDialogFile = "ini/dialogs/parameter_shortdeck.xml";

// low and high are this level's range; diff is the next level's mean less this level's mean.
struct Row {
    float low;
    float high;
    float diff;
};

// A missing key gives "", which parseRange reads as 0, so a parameter the next level drops shows
// its whole mean as a loss.
std::string valueOf(const std::map<std::string, std::string>& level, const std::string& key) {
    auto it = level.find(key);
    return it == level.end() ? std::string() : it->second;
}

// A factor of 1 leaves the rates as they are when a level has no fireTime.
float factorOf(const std::map<std::string, std::string>& level) {
    auto it = level.find("fireTime");
    return it == level.end() ? 1.0f : strTo<float>(it->second);
}

// pattern must take exactly one double; text beyond 63 characters is cut off.
std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), pattern, value);
    return buffer;
}

// A row item from its file, its click going to the panel; null when the file makes no item.
IntrusivePtr<MenuItem> loadRow(const std::string& path, const std::function<void(Ref*)>& onClick) {
    // Without a file name this kind of row is left out.
    if (path.empty()) return IntrusivePtr<MenuItem>();
    IntrusivePtr<MenuItem> item = xmlLoader::loadNode<MenuItem>(path);
    if (!item) return item;
    if (auto* button = dynamic_cast<znMenuItem*>(item.get())) button->setCallback(onClick);
    else item->setCallback(onClick);
    return item;
}

} // namespace

IntrusivePtr<UICardInfo> UICardInfo::create() { return make<UICardInfo>(); }

bool UICardInfo::setProperty(const std::string& name, const std::string& value) {
    if (name == "card") setCard(value);
    else if (name == "level") setLevel(strTo<int>(value));
    else if (name == "comparenext") setCompareNext(strTo<bool>(value));
    else if (name == "columns") {
        // Accepted for older descriptions; the menus keep their own column counts.
    } else {
        return NodeExt_::setProperty(name, value);
    }
    return true;
}

// The nodes are looked up here, once the children are loaded; the refresh then shows the card and
// level that were set as properties.
void UICardInfo::onLoaded() {
    _nameLabel = getNodeByPath<Label>(this, _params.get("path_label_name", "name"));
    _descLabel = getNodeByPath<Label>(this, _params.get("path_label_desc", "desc"));
    _effectsMenu = getNodeByPath<ScrollMenu>(this, _params.get("path_effects", "desc"));
    _upgradesMenu = getNodeByPath<ScrollMenu>(this, _params.get("path_upgrades", "desc"));
    refresh();
}

void UICardInfo::refresh() {
    CardData* card = CardsController::shared().getCard(_cardName);
    // An unknown name leaves the panel as it was.
    if (!card) return;
    Language& language = Language::shared();
    if (_nameLabel) _nameLabel->setString(language.string(card->name + "_name"));
    if (_descLabel) _descLabel->setString(language.string(card->name + "_desc"));
    std::set<std::string> visited;
    // The order matters: without an upgrades menu all rows share the effects menu, which
    // buildEffectRows empties and the other two append to. With one, buildUpgradeRows has to empty
    // it before the skill row goes in.
    buildEffectRows(card, visited);
    buildUpgradeRows(card);
    if (strTo<bool>(_params.get("should_dilplay_skills", "yes"))) buildSkillRow(card);
}

// "10-20" gives 10 and 20, "15" gives 15 twice. A dash is always a separator, so "-5" becomes 0
// and 5.
std::pair<float, float> UICardInfo::parseRange(const std::string& text) {
    std::vector<std::string> pieces;
    split(pieces, text, '-');
    if (pieces.empty()) return {0.0f, 0.0f};
    return {strTo<float>(pieces.front()), strTo<float>(pieces.back())};
}

// Ends closer than 0.001 print as one number: 15 and 15 give "15", 10 and 20 give "10-20".
std::string UICardInfo::formatRange(float low, float high) {
    if (std::fabs(low - high) < 0.001f) return format("%g", low);
    char buffer[96];
    std::snprintf(buffer, sizeof(buffer), "%g-%g", static_cast<double>(low), static_cast<double>(high));
    return buffer;
}

void UICardInfo::buildEffectRows(const CardData* card, std::set<std::string>& visited) {
    if (!_effectsMenu) return;
    _effectsMenu->removeAllItems();
    _effectsMenu->clearRowBreaks();
    UnitUpgrader& upgrader = UnitUpgrader::shared();
    if (!upgrader.hasUpgrades(card->name)) return;
    const UnitUpgradeInfo* info = upgrader.getInfo(card->name);
    if (!info) return;
    const int count = static_cast<int>(info->cardLevels.size());
    // The same _level is then applied to the skill's card. If A names B, B names A and neither has
    // that level, the set holds both names when A comes up again, and the walk stops.
    if (_level < 1 || _level > count) {
        // The card shows the parameters of its skill's card; a loop in the content ends at a
        // card already seen.
        visited.insert(card->name);
        const std::string skill = card->params.get("skill", "");
        const CardData* next = skill.empty() ? nullptr : CardsController::shared().getCard(skill);
        if (!next) return;
        if (visited.count(next->name)) {
            logMessage("uicardinfo: the skill cards of [%s] lead back to [%s]", _cardName.c_str(), next->name.c_str());
            return;
        }
        buildEffectRows(next, visited);
        return;
    }
    // Levels count from 1, the table from 0: level 2 of 3 compares entries 1 and 2. The last level
    // is compared with itself, so its differences are 0.
    const auto& current = info->cardLevels[static_cast<size_t>(_level - 1)];
    const auto& next = _level < count ? info->cardLevels[static_cast<size_t>(_level)] : current;

    std::map<std::string, Row> rows;
    for (const auto& attribute : current) {
        const std::string& key = attribute.first;
        const std::string nextText = valueOf(next, key);
        if (!attribute.second.empty() && attribute.second[0] == '-')
            logMessage("uicardinfo: negative parameter [%s=%s] of [%s] reads as a range from 0", key.c_str(),
                       attribute.second.c_str(), card->name.c_str());
        std::pair<float, float> range = parseRange(attribute.second);
        std::pair<float, float> nextRange = parseRange(nextText);
        if (key.find("Rate") != std::string::npos) {
            // Rates are scaled by their own level's fireTime: "10-20" with 0.5 becomes 5 to 10,
            // mean 7.5; a next level of "12-24" with 0.5 has mean 9, so diff is 1.5.
            const float factor = factorOf(current);
            const float nextFactor = factorOf(next);
            range = {range.first * factor, range.second * factor};
            nextRange = {nextRange.first * nextFactor, nextRange.second * nextFactor};
        } else if (key.find("Time") != std::string::npos) {
            // Times get no row of their own; fireTime counts only as the factor above. A key
            // holding both words is handled as a rate.
            continue;
        }
        const float mean = (range.first + range.second) / 2;
        const float diff = (nextRange.first + nextRange.second) / 2 - mean;
        // A parameter whose mean is about 0 gets no row, whatever the next level brings.
        if (std::fabs(mean) >= 0.001f) rows[key] = Row{range.first, range.second, diff};
    }

    for (const auto& entry : rows) {
        std::string name = entry.first;
        Row row = entry.second;
        // The prefix is cut only after the map is filled, so "addX" and "mulX" keep separate rows
        // and the rows stay sorted by full key.
        if (name.compare(0, 3, "add") == 0 || name.compare(0, 3, "mul") == 0) name = name.substr(3);
        // All three fields are scaled, so the difference stays in the unit of the range: 0.25
        // rising to 0.3 shows 25 and +5.
        if (name == "reflection" || name == "dexterity" || name.find("Resist") != std::string::npos) {
            row.low *= 100;
            row.high *= 100;
            row.diff *= 100;
        }
        // The format writes a minus itself, so only the plus is added: 1.5 gives "+1.5", -3 gives
        // "-3".
        std::string diffText = format("%.2g", row.diff);
        if (!diffText.empty() && diffText[0] != '-') diffText = "+" + diffText;
        const bool showDiff = _compareNext && std::fabs(row.diff) > 0.001f;
        // After a recursion card is the skill's card, so the panel's parameters are searched under
        // that card's name. With no entry there, the bare parameter name is used.
        const std::string iconKey = card->name + "_icon_parameter_" + name;
        const std::string shown = _params.get(iconKey, name);
        IntrusivePtr<MenuItem> item;
        {
            // The macros must be set before loadRow, as the file reads them while it loads. The
            // click keeps its own copy of shown, since the locals are gone by then.
            MacroScope macros{{"param_name", shown},
                              {"param_val", formatRange(row.low, row.high)},
                              {"param_diff_enabled", toStr<bool>(showDiff)},
                              {"param_diff", diffText}};
            item = loadRow(_params.get("filename_item_effects", ""), [this, shown](Ref*) { onRowClicked(shown); });
        }
        if (item) _effectsMenu->addItem(item);
    }
    _effectsMenu->align(_effectsMenu->getColumns());
}

ScrollMenu* UICardInfo::rowTarget() const { return _upgradesMenu ? _upgradesMenu.get() : _effectsMenu.get(); }

void UICardInfo::buildUpgradeRows(const CardData* card) {
    // Only the upgrades menu is emptied here; when the effects menu takes its place, the parameter
    // rows in it must stay.
    if (_upgradesMenu) {
        _upgradesMenu->removeAllItems();
        _upgradesMenu->clearRowBreaks();
    }
    ScrollMenu* target = rowTarget();
    if (!target) return;
    if (card->type & kCardTower) {
        // unit is held through the loop, as branches is a reference got from it.
        IntrusivePtr<Unit> unit = loadCardUnit(*card);
        if (unit) {
            const std::vector<UpgradeBranch>& branches = unit->getUpgradeBranches();
            for (size_t i = 0; i < branches.size(); ++i) {
                // A branch without levels has nothing to describe.
                if (branches[i].levels.empty()) continue;
                // Numbered by place in the list, skipped branches included: if the second of three
                // is empty, the rows are 1 and 3.
                const std::string number = toStr<int>(static_cast<int>(i) + 1);
                xmlLoader::setMacro("param_name", valueOf(branches[i].levels.front(), "desc"));
                xmlLoader::setMacro("param_num", number);
                xmlLoader::setMacro("full_name", card->name);
                const std::string key = card->name + "_" + number;
                IntrusivePtr<MenuItem> item =
                    loadRow(_params.get("filename_item_upgrades", ""), [this, key](Ref*) { onRowClicked(key); });
                if (item) target->addItem(item);
            }
        }
    }
    target->align(target->getColumns());
}

void UICardInfo::buildSkillRow(const CardData* card) {
    ScrollMenu* target = rowTarget();
    if (!target || !(card->type & kCardHangar)) return;
    const std::string skill = card->params.get("skill", "");
    if (skill.empty()) return;
    // The parameter names the skill's card ("rocket"); a value written with the old prefix
    // ("skill:rocket", "skill_rocket") loses the prefix only, never the name itself.
    const bool prefixed = skill.size() > 6 && skill.compare(0, 5, "skill") == 0 && (skill[5] == ':' || skill[5] == '_');
    // "skill:rocket" gives "rocket"; "skillful" and a bare "skill_" stay whole.
    const std::string name = prefixed ? skill.substr(6) : skill;
    xmlLoader::setMacro("skill_name", name);
    IntrusivePtr<MenuItem> item = loadRow(_params.get("filename_item_skill", ""), [this, name](Ref*) { onRowClicked(name); });
    if (!item) return;
    target->addItem(item);
    target->align(target->getColumns());
}

// key is a parameter name, a card name with a branch number, or a skill name, depending on the
// row. The macro is set before the dialog opens, so that its file can read it.
void UICardInfo::onRowClicked(const std::string& key) {
    xmlLoader::setMacro("parameter", key);
    DialogLayer::show(kDialogFile, DialogLayer::ResultCallback());
}

} // namespace cocos2d
