#pragma once
// The base of every screen, panel and dialog: the event lists "appearance" (on the first entry
// only) and "disappearance", closing on Escape when asked to, the callback descriptions of
// menus ("close", "runevent:...", "pushlayer:...") and a loading indicator.
#include <functional>
#include <string>

#include "2d/Action.h"
#include "2d/Layer.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class EventListenerKeyboard;
class SmartScene;

class LayerExt : public Layer, public NodeExt {
public:
    LayerExt() = default;
    ~LayerExt() override;
    static IntrusivePtr<LayerExt> create();

    bool init() override;
    void onEnter() override;
    virtual void appearance();
    // Runs "disappearance"; without that list the layer takes itself away at the next action
    // step. With the list, its commands must remove the layer.
    virtual void disappearance();

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    void createLoadingIndicator(const std::string& image);
    // Puts the indicator over everything for `seconds`; again while shown, restarts the time.
    void showLoadingIndicator(float seconds);

    // Null when the layer is in no scene or the scene is no SmartScene.
    SmartScene* getSmartScene() const;

    bool isDispatchBackButton() const { return _dispatchBackButton; }

protected:
    IntrusivePtr<LayerExt> _loadingOverlay;
    IntrusivePtr<Node> _spinner;
    IntrusivePtr<Action> _spinnerRotation;
    bool _appearancePending = true;
    bool _dispatchBackButton = false;
    // Owned by the event dispatcher.
    EventListenerKeyboard* _backButtonListener = nullptr;
};

} // namespace cocos2d
