// Every XML type name the start-up registers builds its own class when a description asks for it
// by name, over the bundled resources.
#include <gtest/gtest.h>

#include <functional>

#include "app/GameTypes.h"
#include "battle/events/EventAreaDamage.h"
#include "battle/events/EventCreateEffect.h"
#include "battle/events/EventCreateUnit.h"
#include "battle/events/EventCreateUnitReverseRoute.h"
#include "battle/events/EventDestroyTarget.h"
#include "battle/events/EventGrid.h"
#include "battle/events/EventHeroMoveTo.h"
#include "battle/events/EventHeroTestDrive.h"
#include "battle/events/EventRateTowers.h"
#include "battle/units/Bullet.h"
#include "battle/units/Hero.h"
#include "battle/units/HeroIncognito.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/ProgressIndicatorNode.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitBombingAirship.h"
#include "battle/units/UnitCharger.h"
#include "battle/units/UnitDesant.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitRocket.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/ShowDamageComponent.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DailyRewardNotificationLayer.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/LayerAllCards.h"
#include "cardscreens/UICard.h"
#include "cardscreens/UICardInfo.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/NodeParameters.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/SettingTitleScreen.h"
#include "frontend/SettingsLayer.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

// Makes a check for one class. It uses dynamic_cast, so an object of a class derived from T passes
// too, and a null pointer fails. Wrapping the lambda in std::function gives the checks for
// different classes one type, which lets them stand in the same array.
template <class T>
std::function<bool(Ref*)> is() {
    return [](Ref* object) { return dynamic_cast<T*>(object) != nullptr; };
}

// Asks the factory for each name and checks the class of what comes back. The rows are this test's
// own list and are not read from the registration, so a newly registered type is covered only once
// a row is added for it.
TEST(GameTypeNames, EveryRegisteredNameBuildsItsClass) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    platform::test::Harness harness(options);
    registerGameTypes();
    // The strings are the keys the factory is asked for and have to match the registration letter
    // for letter, "herotestsrive" included. Changing a spelling on one side only breaks the match,
    // and descriptions that use the name with it.
    struct Row {
        const char* name;
        std::function<bool(Ref*)> isClass;
    } rows[] = {
        {"createunit", is<EventCreateUnit>()},
        {"createunit_reverseroute", is<EventCreateUnitReverseRoute>()},
        {"areadamage", is<EventAreaDamage>()},
        {"createeffect", is<EventCreateEffect>()},
        {"destroytarget", is<EventDestroyTarget>()},
        {"ratetowers", is<EventRateTowers>()},
        {"herotestsrive", is<EventHeroTestDrive>()},
        {"heromove", is<EventHeroMoveTo>()},
        {"eventgrid", is<EventGrid>()},
        {"unit", is<Unit>()},
        {"hero", is<Hero>()},
        {"heroincognito", is<HeroIncognito>()},
        {"desant", is<UnitDesant>()},
        {"charger", is<UnitCharger>()},
        {"bombing_airship", is<UnitBombingAirship>()},
        {"robot", is<UnitRobot>()},
        {"creep", is<UnitWithFadeEffects>()},
        {"bullet", is<Bullet>()},
        {"unitrocket", is<UnitRocket>()},
        {"indicator_node", is<IndicatorNode>()},
        {"progressindicator_node", is<ProgressIndicatorNode>()},
        {"rewardscore", is<RewardScore>()},
        {"rewardcard", is<RewardCard>()},
        {"uicard", is<UICard>()},
        {"uicardinfo", is<UICardInfo>()},
        {"cardstack", is<CardsStack>()},
        {"herobutton", is<HeroButton>()},
        {"menutowerupgrade", is<MenuTowerUpgrade>()},
        {"deckcontroller", is<DeckController>()},
        {"nodeparameters", is<NodeParameters>()},
        {"layerallcards", is<LayerAllCards>()},
        {"settingslayer", is<SettingsLayer>()},
        {"freereward_notificationlayer", is<DailyRewardNotificationLayer>()},
        {"notificationslayer", is<NotificationsLayer>()},
        {"show_damage_component", is<ShowDamageComponent>()},
        {"setting_title_screen", is<SettingTitleScreen>()},
    };
    for (const Row& row : rows) {
        // Held as Ref, the base that events, nodes, rewards and components share, so one loop
        // serves them all. The handle gives up its reference at the end of each turn, before the
        // next object is built.
        IntrusivePtr<Ref> object = Factory::shared().build(row.name);
        // The null check comes first, so a name that builds nothing fails here with that name in
        // the message. EXPECT rather than ASSERT lets the remaining rows run, and one pass shows
        // all the names that fail.
        EXPECT_TRUE(object && row.isClass(object.get())) << row.name;
        // A hero holds itself until its board lets it go; here no board ever had it.
        if (auto* hero = dynamic_cast<Hero*>(object.get())) hero->releaseSelf();
    }
}

// The settings menu as a description names it: made by its type name, with its own buttons.
TEST(GameTypeNames, TheSettingsMenuComesFromADescriptionByItsTypeName) {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    platform::test::Harness harness(options);
    // Has to come before loadNode, which can make the class named by "type" only once that name is
    // registered.
    registerGameTypes();
    pugi::xml_document doc;
    // The description is parsed from text, so the test needs no file of its own. doc owns the
    // parsed element and must live until loadNode has read it.
    doc.load_string("<node type=\"setting_title_screen\" name=\"settings\"/>");
    IntrusivePtr<Node> node = xmlLoader::loadNode(doc.document_element());
    auto* screen = dynamic_cast<SettingTitleScreen*>(node.get());
    // ASSERT stops the test here, because the lines below use the pointer.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getName(), "settings");
    // The description lists no children, so those found here were brought by the screen's own
    // set-up and not by the element that was loaded.
    EXPECT_FALSE(screen->getChildren().empty());
}

} // namespace
