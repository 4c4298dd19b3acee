#pragma once
// The head-up display of one battle board: the command menu (shop, pause, time rate), the card
// piles of the deck, the hero buttons, the next-wave icons, the no-connection notice and the
// developer menu. It owns the map's touch listener: scrolls go to the map scroller, taps and
// drags to the map layer, and card drops become builds and placements on the board. The
// opponent's HUD in a duel is passive: no menu and no input of its own.
#include <map>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "battlescreen/HotkeysHandler.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class CardData;
class CardsStack;
class Event;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class GameLayer;
class GameScene;
class Hero;
class HeroButton;
class Menu;
class ScrollMenu;
class ScrollTouchInfo;
class Touch;
class UICard;
class Unit;
class UnitRobot;
class WaveIcon;
class znMenuItem;

class GameInterface : public Node, public NodeExt {
public:
    GameInterface();
    ~GameInterface() override;

    Node* asNode() override { return this; }
    bool init() override { return Node::init(); }
    using Node::init;
    // Always true; the layer may be null (the HUD then takes no map input).
    bool init(GameLayer* layer, GameScene* scene, bool passive);

    virtual bool isPassive() const { return passive; }
    virtual void setPassive(bool on) { passive = on; }
    virtual bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool on);
    virtual bool isScalingEnabled() const { return scalingEnabled; }
    virtual void setScalingEnabled(bool on) { scalingEnabled = on; }
    virtual bool isBackButtonDispatched() const { return backButtonDispatched; }
    virtual void setBackButtonDispatched(bool on) { backButtonDispatched = on; }
    virtual float getWaveCooldown() const { return waveCooldown; }
    virtual void setWaveCooldown(float seconds) { waveCooldown = seconds; }

    void onEnter() override;
    void onExit() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void onLoaded() override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    // --- what the scene, the map layer, the board and the hot keys call ---
    void createCardStacks();
    // slot: within the card's kind; -1 for a card that comes back.
    void addCard(const std::string& name, int slot);
    void addWaveIcon(const std::vector<Vec2>& lane, int routeType, float delay);
    void removeWaveIcons();
    void onWaveStarted(int wave);
    void onWaveFinished();
    void setConnected(bool connected);
    void setTimeRate(bool fast);
    void toggleTimeRate();
    // Starts the first active skill of the hero of that card, where the hero stands; false (and
    // the reason shown on the skill's button) when the skill refuses.
    bool useHeroSkill(const std::string& heroName);
    void resurrectHero(Hero* hero);
    bool startNextWave();
    CardsStack* getCardStack(int index);
    CardsStack* getSkillStack(int index);
    void installTouchListener();
    // A hero left for good: its button lets it go.
    void onHeroDestroyed(Unit* hero);
    // A hero died or lives again: its button shows it.
    void onHeroDied(Unit* hero);
    void onHeroRevived(Unit* hero);
    HeroButton* getHeroButton(const std::string& name) const;

    // --- cards ---
    void onGearsChanged(int gears);
    void onHeroButton(HeroButton* button);
    void onCardTap(UICard* card);
    void onCardDragBegan(UICard* card, const Vec2& location);
    void onCardDragMoved(UICard* card, const Vec2& location);
    void onCardDragEnded(UICard* card, const Vec2& location);
    void onCardDragCancelled(UICard* card);
    void prepareCard(CardData* card);
    void cancelSelectedCard();
    // True when the card did what it does; with `useCard` its pile then gives one up.
    bool dropCard(CardData* card, const Vec2& point, bool useCard);
    // The card record of a widget: its own, else the catalogue's by the widget's name.
    static CardData* cardOf(UICard* card);

    // --- touches ---
    void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    // Never a tap: the scroller forgets the gesture and nothing else happens.
    void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // --- developer menu ---
    enum DevCommand { kDevRate1, kDevRate5, kDevRate9, kDevRate0, kDevRate99, kDevWin, kDevGears, kDevGems };
    void buildDevMenu();
    void onDevCommand(int command);

    const std::vector<IntrusivePtr<WaveIcon>>& getWaveIcons() const { return waveIcons; }
    const std::map<std::string, CardsStack*>& getStacks() const { return stacks; }
    GameLayer* getLayer() const { return layer; }
    Menu* getMenu() const { return menu; }
    bool hasKeyboardListener() const { return _keyboardListener != nullptr; }

    CardData* selectedCard = nullptr;
    // Not owned: the map layer holds this HUD.
    GameLayer* layer = nullptr;
    // Not owned.
    GameScene* scene = nullptr;
    IntrusivePtr<znMenuItem> timeRateOnButton;
    IntrusivePtr<znMenuItem> timeRateOffButton;
    IntrusivePtr<Menu> menu;
    IntrusivePtr<ScrollMenu> heroesMenu;
    bool firstEnter = true;
    bool passive = false;
    bool enabled = true;
    IntrusivePtr<ScrollTouchInfo> scrollInfo;
    bool scalingEnabled = true;
    bool backButtonDispatched = false;
    float waveCooldown = 0;
    std::vector<IntrusivePtr<WaveIcon>> waveIcons;
    bool connected = true;
    // The piles are children of the HUD (or of its menu, for the robot's skills).
    std::map<std::string, CardsStack*> stacks;
    std::vector<std::string> towerNames;
    std::vector<std::string> heroNames;
    std::vector<std::string> abilityNames;

    // hot keys
    HotkeysHandler hotkeys;

protected:
    void subscribeCardLists();
    void unsubscribeCardLists();
    // The name list of a card kind (tower, hero, ability); null for any other.
    std::vector<std::string>* namesOf(int type);

    // The robot's skills: its board's robot, the piles of its skills (named after them) and the
    // robot whose skill lists this HUD listens to (held so that leaving them is always safe).
    UnitRobot* getRobot() const;
    void onRobotSkillUsed(const std::string& skill, bool cooldown);
    std::vector<std::string> _skillNames;
    IntrusivePtr<UnitRobot> _skillRobot;

    // Owned by the event dispatcher.
    EventListenerTouchAllAtOnce* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    bool _gearsSubscribed = false;
    bool _cardListsSubscribed = false;
};

} // namespace cocos2d
