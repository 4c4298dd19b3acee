#pragma once
#include <initializer_list>

#include "2d/Layer.h"
#include "base/ArgList.h"
#include "base/Vector.h"

namespace cocos2d {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

// Holds MenuItems and owns one swallowing touch listener: a touch that starts on an enabled,
// visible item belongs to the menu until it ends; the release activates the item under it.
class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    static Menu* create();
    template <typename... Ts>
    static Menu* create(MenuItem* first, Ts... rest) {
        return createFromList({first, detail::listItem<MenuItem>(rest)...});
    }
    static Menu* createWithArray(const Vector<MenuItem*>& arrayOfItems);
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    virtual bool initWithArray(const Vector<MenuItem*>& arrayOfItems);

    virtual void setEnabled(bool value) { _enabled = value; }
    virtual bool isEnabled() const { return _enabled; }
    State getState() const { return _state; }

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    using Layer::addChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;

    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);

    std::string getDescription() const override { return "<Menu>"; }

protected:
    Menu() = default;
    static Menu* createFromList(std::initializer_list<MenuItem*> items);
    // The top-most visible, enabled item whose rect contains the touch.
    virtual MenuItem* getItemForTouch(Touch* touch);

    bool _enabled = false;
    State _state = State::WAITING;
    MenuItem* _selectedItem = nullptr;
    EventListenerTouchOneByOne* _touchListener = nullptr;
};

} // namespace cocos2d
