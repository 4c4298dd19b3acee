// Every unit file builds its unit, every card the content names is in the catalogue and has what
// it needs (its unit, its widget, its texts), and every text id is in every language pack.
#include <pugixml.hpp>

#include <set>

#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "battle/units/Hero.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitFiles.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "battle/units/UnitUpgrader.h"
#include "framework/services/Config.h"
#include "cards/CardsController.h"
#include "cardscreens/UICard.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/widgets/DialogLayer.h"
#include "tests/content/ContentCheck.h"

using namespace cocos2d;

namespace contentcheck {
namespace {

class ContentNames : public ContentTest {};

// A hero keeps itself alive until its board lets it go; here there is no board.
void letGo(const IntrusivePtr<Unit>& unit) {
    if (auto* hero = dynamic_cast<Hero*>(unit.get())) hero->releaseSelf();
}

std::string unitName(const std::string& file) {
    const size_t slash = file.rfind('/');
    return file.substr(slash + 1, file.size() - slash - 1 - 4);
}

// The node descriptions a unit file draws its parts with ("parts" of the robot: one child per
// part, each image child naming a file by "path").
std::set<std::string> partImagesOf(const std::vector<std::string>& unitFiles) {
    std::set<std::string> out;
    for (const std::string& file : unitFiles) {
        pugi::xml_document doc;
        if (!doc.load_file((resourcesRoot() + "/" + file).c_str())) continue;
        for (pugi::xml_node part : doc.document_element().child("parts").children())
            for (pugi::xml_node image : part.children())
                if (image.attribute("path")) out.insert(image.attribute("path").as_string());
    }
    return out;
}

TEST_F(ContentNames, EveryUnitFileBuildsItsUnitWithoutAFault) {
    const std::vector<std::string> files = filesUnder("ini/units", {".xml"});
    ASSERT_FALSE(files.empty());
    // A robot part's picture is a plain node description kept beside the units; it is built as
    // the robot builds it, not as a unit.
    const std::set<std::string> partImages = partImagesOf(files);
    for (const std::string& path : partImages) {
        platform::Log::clear();
        EXPECT_NE(xmlLoader::loadNode(path), nullptr) << path << " builds no node for the robot's part";
        const std::vector<std::string> faults = faultLines(platform::Log::captured());
        EXPECT_TRUE(faults.empty()) << path << joinLines(faults);
    }
    for (const std::string& file : files) {
        if (file.find("/templates/") != std::string::npos || partImages.count(file)) continue;
        platform::Log::clear();
        IntrusivePtr<Unit> unit = loadUnit(unitName(file));
        EXPECT_NE(unit, nullptr) << file << " builds no unit";
        letGo(unit);
        const std::vector<std::string> faults = faultLines(platform::Log::captured());
        EXPECT_TRUE(faults.empty()) << file << joinLines(faults);
    }
}

TEST_F(ContentNames, EveryCardTheContentNamesIsInTheCatalogue) {
    Scan scan;
    for (const std::string& file : filesUnder("", {".xml"})) scanFile(file, scan);
    CardsController& cards = CardsController::shared();
    for (const Reference& ref : scan.cards)
        EXPECT_NE(cards.getCard(ref.value), nullptr) << "no such card in ini/cards/cards.xml, named by " << ref.describe();
    for (const auto& entry : cards.getCardsByType(0xff)) {
        const CardData* card = entry.second;
        const std::string skill = card->params.get("skill", "");
        if (!skill.empty()) {
            EXPECT_NE(cards.getCard(skill), nullptr)
                << "card [" << card->name << "]: its skill card [" << skill << "] is not in the catalogue";
        }
    }
}

TEST_F(ContentNames, EveryCardHasItsUnitWidgetAndPicture) {
    CardsController& cards = CardsController::shared();
    const CardsMap all = cards.getCardsByType(0xff);
    ASSERT_FALSE(all.empty());
    FileUtils* files = FileUtils::getInstance();
    for (const auto& entry : all) {
        CardData* card = entry.second;
        // The widget file with this card's macros, as the catalogue loads it.
        Scan scan;
        scanFile("ini/cards/card_" + card->getTypeName() + ".xml", scan,
                 {{"card_type", card->getTypeName()}, {"card_name", card->name}, {"card_level", "1"},
                  {"card_rarity", std::to_string(card->rarity)}});
        for (const Reference& ref : scan.files)
            EXPECT_TRUE(files->isFileExist(ref.value)) << "card [" << card->name << "]: missing file, named by " << ref.describe();
        platform::Log::clear();
        EXPECT_NE(UICard::createFor(*card, 1), nullptr) << "card [" << card->name << "] makes no widget";
        if (card->type & (kCardTower | kCardHero | kCardAbility)) {
            IntrusivePtr<Unit> unit = loadCardUnit(*card);
            EXPECT_NE(unit, nullptr) << "card [" << card->name << "]: no unit from ini/units/" << card->name << ".xml";
            letGo(unit);
        }
        const std::vector<std::string> faults = faultLines(platform::Log::captured());
        EXPECT_TRUE(faults.empty()) << "card [" << card->name << "]" << joinLines(faults);
    }
}

TEST_F(ContentNames, EveryLanguagePackHoldsEveryTextIdTheContentUses) {
    Scan scan;
    for (const std::string& file : filesUnder("", {".xml"})) scanFile(file, scan);
    std::vector<Reference> ids = scan.textIds;
    for (const std::string& id : textIdsOfCode()) ids.push_back({"the program", "", id});
    // The card panels show a card's name and description by these ids.
    for (const auto& entry : CardsController::shared().getCardsByType(0xff)) {
        ids.push_back({"ini/cards/cards.xml", "card name", entry.first + "_name"});
        ids.push_back({"ini/cards/cards.xml", "card description", entry.first + "_desc"});
    }
    ASSERT_FALSE(ids.empty());

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((resourcesRoot() + "/lang/lang.xml").c_str()));
    int packs = 0;
    for (pugi::xml_node language : doc.document_element().child("languages").children()) {
        const std::string pack = language.first_attribute().value();
        const ValueMap texts = FileUtils::getInstance()->getValueMapFromFile(pack);
        ASSERT_FALSE(texts.empty()) << pack << " holds no texts";
        ++packs;
        for (const Reference& ref : ids)
            EXPECT_TRUE(texts.count(ref.value)) << pack << " lacks the text [" << ref.value << "], used by " << ref.describe();
    }
    EXPECT_GE(packs, 2);
}

// A card widget shows whether it can be played now (a pile without enough gears, a collection
// card not owned), marks new cards and celebrates a new one: its description has those lists.
TEST_F(ContentNames, EveryCardWidgetShowsWhetherItCanBePlayedAndWhatIsNew) {
    const CardsMap all = CardsController::shared().getCardsByType(0xff);
    ASSERT_FALSE(all.empty());
    // The widget switches on the next frame, on a running scene.
    Director::getInstance()->runWithScene(Scene::create());
    harness->step();
    for (const auto& entry : all) {
        IntrusivePtr<UICard> widget = UICard::createFor(*entry.second, 1);
        ASSERT_NE(widget, nullptr) << entry.first;
        Director::getInstance()->getRunningScene()->addChild(widget.get());
        for (const char* list : {"enabled", "disabled", "new_visible", "fireworks"})
            EXPECT_NE(widget->getEventList(list), nullptr) << "card [" << entry.first << "]: no \"" << list << "\" list";
        Node* image = widget->getNormalImage();
        ASSERT_NE(image, nullptr) << entry.first;
        widget->setTouchEnabled(false, true);
        harness->step();
        EXPECT_LT(image->getDisplayedOpacity(), 160) << "card [" << entry.first << "]: a disabled card looks playable";
        widget->setTouchEnabled(true, true);
        harness->step();
        EXPECT_EQ(image->getDisplayedOpacity(), 255) << entry.first;
        widget->showNewMark();
        Node* mark = getNodeByPath(widget.get(), "new");
        EXPECT_TRUE(mark && mark->isVisible()) << "card [" << entry.first << "]: no new mark";
        widget->removeFromParent();
    }
}

// The hangar shows each parameter of a part's card with its icon, which is looked up by the
// parameter's name: a parameter without its icon loses its row.
TEST_F(ContentNames, EveryHangarParameterHasItsIcon) {
    const std::string folder = Config::shared().get("resourceCards") + "effect/";
    int rows = 0;
    for (const auto& entry : CardsController::shared().getCardsByType(kCardHangar)) {
        const UnitUpgradeInfo* info = UnitUpgrader::shared().getInfo(entry.first);
        if (!info) continue;
        for (const auto& level : info->cardLevels)
            for (const auto& parameter : level) {
                std::string key = parameter.first;
                if (key.compare(0, 3, "add") == 0 || key.compare(0, 3, "mul") == 0) key = key.substr(3);
                if (key.find("Time") != std::string::npos) continue;
                ++rows;
                EXPECT_TRUE(FileUtils::getInstance()->isFileExist(folder + key + ".png"))
                    << "card [" << entry.first << "]: no icon " << folder << key << ".png";
            }
    }
    EXPECT_GT(rows, 0);
}

// The dialog a parameter row opens can be closed by its own button.
TEST_F(ContentNames, TheParameterDialogHasItsOkButton) {
    xmlLoader::setMacro("parameter", "damage");
    IntrusivePtr<DialogLayer> dialog = DialogLayer::create("ini/dialogs/parameter_shortdeck.xml", DialogLayer::ResultCallback());
    xmlLoader::removeMacro("parameter");
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dynamic_cast<MenuItem*>(getNodeByPath(dialog.get(), "menu/ok")), nullptr);
}

// The map's daily-reward panel shows whether the reward can be taken and how many it gives.
TEST_F(ContentNames, TheDailyRewardPanelAnswersItsLists) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((resourcesRoot() + "/ini/dailyReward/panel.xml").c_str()));
    std::set<std::string> lists;
    for (pugi::xml_node event : doc.document_element().child("events").children("event"))
        lists.insert(event.attribute("name").value());
    for (const char* name : {"give_reward", "reset", "panel_position_1", "panel_position_2", "panel_position_3"})
        EXPECT_TRUE(lists.count(name)) << "ini/dailyReward/panel.xml: no \"" << name << "\" list";
}

} // namespace
} // namespace contentcheck
