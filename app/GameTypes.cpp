/*
 * Binds the names written in the game's data to the C++ classes that stand behind them, in two
 * registries: the XML factory and the scene file loader. It also hands the framework and the title
 * layer a few functions, through which they reach the shop, the match server and the test scene.
 * One call to registerGameTypes does all three parts, and it has to come before the first
 * description or scene is loaded, since a name can be resolved only once it is registered.
 */
#include "app/GameTypes.h"

#include "app/CustomClassReader.h"
#include "app/TestScene.h"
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
#include "battle/units/UnitDesant.h"
#include "battle/units/IndicatorNode.h"
#include "battle/units/ProgressIndicatorNode.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitBombingAirship.h"
#include "battle/units/UnitCharger.h"
#include "battle/units/UnitRobot.h"
#include "battle/units/UnitRocket.h"
#include "battle/units/UnitWithFadeEffects.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/MenuTowerUpgrade.h"
#include "battlescreen/ShowDamageComponent.h"
#include "battlescreen/LevelStatisticLayer.h"
#include "cardscreens/CardpackOpeningNode.h"
#include "cardscreens/CardsStack.h"
#include "cardscreens/DailyRewardNotificationLayer.h"
#include "cardscreens/DeckController.h"
#include "cardscreens/LayerAllCards.h"
#include "cards/RewardCard.h"
#include "cards/RewardScore.h"
#include "cardscreens/UICard.h"
#include "cardscreens/UICardInfo.h"
#include "cocostudio/CSLoader.h"
#include "framework/factory/Factory.h"
#include "framework/nodes/NodeParameters.h"
#include "framework/widgets/DialogLayer.h"
#include "framework/widgets/LayerLoader.h"
#include "frontend/Cutscene.h"
#include "frontend/NotificationsLayer.h"
#include "frontend/SettingTitleScreen.h"
#include "frontend/SettingsLayer.h"
#include "frontend/TitleLayer.h"
#include "frontend/shop/ShopLayer2.h"
#include "online/OnlineConnector.h"

namespace cocos2d {

// Both lists keep the order of the game's type table, one row per name. A commented row names a
// class that is not written yet: the change that brings the class enables its row here.
void registerGameTypes() {
    // The strings are a contract with the data files: renaming a class is free, while changing its
    // string breaks the descriptions that use it. Some do not follow the class name, such as
    // "creep" for UnitWithFadeEffects and "desant" for UnitDesant. A new class that the data
    // should create by name needs a row here.
    Factory& factory = Factory::shared();
    factory.registerType<EventCreateUnit>("createunit");
    factory.registerType<EventCreateUnitReverseRoute>("createunit_reverseroute");
    factory.registerType<EventAreaDamage>("areadamage");
    factory.registerType<EventCreateEffect>("createeffect");
    factory.registerType<EventDestroyTarget>("destroytarget");
    factory.registerType<EventRateTowers>("ratetowers");
    factory.registerType<EventHeroTestDrive>("herotestsrive");  // sic: the data spells it so
    factory.registerType<EventHeroMoveTo>("heromove");
    factory.registerType<EventGrid>("eventgrid");
    factory.registerType<Unit>("unit");
    factory.registerType<Hero>("hero");
    factory.registerType<HeroIncognito>("heroincognito");
    factory.registerType<UnitDesant>("desant");
    factory.registerType<UnitCharger>("charger");
    factory.registerType<UnitBombingAirship>("bombing_airship");
    factory.registerType<UnitRobot>("robot");
    factory.registerType<UnitWithFadeEffects>("creep");
    factory.registerType<Bullet>("bullet");
    factory.registerType<UnitRocket>("unitrocket");
    factory.registerType<IndicatorNode>("indicator_node");
    factory.registerType<ProgressIndicatorNode>("progressindicator_node");
    factory.registerType<RewardScore>("rewardscore");
    factory.registerType<RewardCard>("rewardcard");
    factory.registerType<UICard>("uicard");
    factory.registerType<UICardInfo>("uicardinfo");
    factory.registerType<CardsStack>("cardstack");
    factory.registerType<HeroButton>("herobutton");
    factory.registerType<MenuTowerUpgrade>("menutowerupgrade");
    factory.registerType<DeckController>("deckcontroller");
    factory.registerType<NodeParameters>("nodeparameters");
    factory.registerType<LayerAllCards>("layerallcards");
    factory.registerType<SettingsLayer>("settingslayer");
    factory.registerType<DailyRewardNotificationLayer>("freereward_notificationlayer");
    factory.registerType<NotificationsLayer>("notificationslayer");
    factory.registerType<ShowDamageComponent>("show_damage_component");
    factory.registerType<SettingTitleScreen>("setting_title_screen");
    // Called from here so that the start-up table needs a single row for all registrations.
    registerCsbReaders();
    registerGameHandlers();
}

// Only stores the functions: no shop, connection or test scene is made until one of them is
// called.
void registerGameHandlers() {
    // The return type is spelled out because the lambda would otherwise return whatever type
    // ShopLayer2::create gives, not the general layer pointer.
    DialogLayer::setShopFactory([](int shopIndex, int tab) -> IntrusivePtr<Layer> {
        return ShopLayer2::create(shopIndex, tab);
    });
    // The connector is looked up at each report, not when the handler is set, so registering does
    // not touch it.
    LayerLoader::setReporter([](int percent) { OnlineConnector::shared().reportLoading(percent); });
    TitleLayer::setTestSceneFactory([]() -> IntrusivePtr<Scene> { return TestScene::create(); });
}

// The loader appends "Reader" to a node's custom class name and looks the result up here. The
// scene's name decides, not the C++ one: "VictoryLayer" is made as a LevelStatisticLayer. The
// address of getInstance is passed without a call, so a reader is created when a scene first needs
// it.
void registerCsbReaders() {
    CSLoader* loader = CSLoader::getInstance();
    loader->registReaderObject("VictoryLayerReader", &CustomClassReader<LevelStatisticLayer>::getInstance);
    loader->registReaderObject("TitleLayerReader", &CustomClassReader<TitleLayer>::getInstance);
    loader->registReaderObject("CutsceneReader", &CustomClassReader<Cutscene>::getInstance);
    loader->registReaderObject("CardpackOpeningNodeReader", &CustomClassReader<CardpackOpeningNode>::getInstance);
}

} // namespace cocos2d
