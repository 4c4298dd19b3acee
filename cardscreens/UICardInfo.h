#pragma once
// The panel that describes one card at one level ("uicardinfo"): its localized name and
// description, a row per parameter of the card's level (with the change the next level brings),
// a row per upgrade branch of a tower and a row for a hangar card's skill. Rows are menu items
// loaded from small files of the content and filled through macros; a row's click opens a short
// explanation of that parameter.
#include <set>
#include <string>
#include <utility>

#include "2d/Label.h"
#include "framework/nodes/NodeExt_.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class CardData;
class ScrollMenu;

class UICardInfo : public NodeExt_ {
public:
    static IntrusivePtr<UICardInfo> create();

    // The setters only store; refresh rebuilds.
    virtual std::string getCard() const { return _cardName; }
    virtual void setCard(const std::string& name) { _cardName = name; }
    virtual int getLevel() const { return _level; }
    virtual void setLevel(int level) { _level = level; }
    virtual bool getCompareNext() const { return _compareNext; }
    virtual void setCompareNext(bool compare) { _compareNext = compare; }

    void onLoaded() override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    void refresh();
    void onRowClicked(const std::string& key);

    Label* getNameLabel() const { return _nameLabel; }
    Label* getDescLabel() const { return _descLabel; }
    ScrollMenu* getEffectsMenu() const { return _effectsMenu.get(); }
    ScrollMenu* getUpgradesMenu() const { return _upgradesMenu.get(); }

    // "a-b": the first and last pieces between the dashes; "" is 0 and 0.
    static std::pair<float, float> parseRange(const std::string& text);
    static std::string formatRange(float low, float high);

private:
    void buildEffectRows(const CardData* card, std::set<std::string>& visited);
    void buildUpgradeRows(const CardData* card);
    void buildSkillRow(const CardData* card);
    ScrollMenu* rowTarget() const;

    std::string _cardName;
    int _level = 1;
    bool _compareNext = false;
    // Not owned: children of the panel.
    Label* _nameLabel = nullptr;
    Label* _descLabel = nullptr;
    IntrusivePtr<ScrollMenu> _effectsMenu;
    IntrusivePtr<ScrollMenu> _upgradesMenu;
};

} // namespace cocos2d
