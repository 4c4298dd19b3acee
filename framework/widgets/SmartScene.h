#pragma once
// The scene under every screen: one main layer, and panels, dialogs and overlays pushed above
// it in levels. An exclusive push opens a new level over a fading shadow and stops the level
// below; a plain push joins the current level. A pushed layer leaves by ordinary removal from
// its parent: the scene hears of it through the layer's on-exit callback.
#include <deque>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Types.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class SmartScene : public Scene {
public:
    using Level = std::deque<IntrusivePtr<Layer>>;

    SmartScene() = default;
    ~SmartScene() override;
    static IntrusivePtr<SmartScene> create();
    static IntrusivePtr<SmartScene> create(const IntrusivePtr<Layer>& mainLayer);

    using Scene::init;
    bool init(const IntrusivePtr<Layer>& mainLayer);

    // Closes every pushed level above level 0, then puts the layer in place of the main one.
    void setMainLayer(Layer* layer);
    Layer* getMainLayer() const { return _mainLayer; }

    // Above the current top layer (its z plus 2) unless the layer keeps its own z. A null layer,
    // or one that already has a parent, is ignored.
    void pushLayer(Layer* layer, bool exclusive, bool keepOwnZ = false);
    // The on-exit callback of every pushed layer.
    void onLayerExit(Layer* layer);
    // A pushed layer removed while the scene is covered hears no exit: it is forgotten here, so
    // the level below has its input back when the scene returns.
    using Scene::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;

    void onEnter() override;
    void onExit() override;

    virtual void reset();
    // Hooks after each push and each pop.
    virtual void onLayerPushed(IntrusivePtr<Layer> layer);
    virtual void onLayerPopped(IntrusivePtr<Layer> layer);
    virtual std::string getShadowImage() const { return _shadowImage; }
    virtual void setShadowImage(const std::string& image) { _shadowImage = image; }
    virtual float getShadowTime() const { return _shadowTime; }
    virtual void setShadowTime(float seconds) { _shadowTime = seconds; }
    virtual Color3B getShadowColor() const { return _shadowColor; }
    virtual void setShadowColor(const Color3B& color) { _shadowColor = color; }
    // 0: exclusive when the caller asks; 1: every push exclusive; 2: none.
    virtual int getPushMode() const { return _pushMode; }
    virtual void setPushMode(int mode) { _pushMode = mode; }

    // The opacity every shadow fades to; the start-up sets it from the configuration.
    static void setShadowOpacity(GLubyte opacity) { s_shadowOpacity = opacity; }
    static GLubyte getShadowOpacity() { return s_shadowOpacity; }

    // Level 0 holds the main layer; the last level is the top one.
    const std::deque<Level>& getLevels() const { return _stacks; }
    const std::deque<IntrusivePtr<Sprite>>& getShadows() const { return _shadows; }
    bool isActive() const { return _active; }

protected:
    void addShadow();
    void removeShadow();

private:
    int topZ() const;
    // Drops a layer that left while the scene was inactive, with its level and that level's shadow.
    void forgetLayer(Layer* layer);
    // Takes the layer out of its level (whose index is set); null when no level holds it.
    IntrusivePtr<Layer> takeFromLevels(Layer* layer, size_t& levelIndex);

    IntrusivePtr<Layer> _mainLayer;
    bool _active = false;
    std::deque<Level> _stacks;
    std::deque<IntrusivePtr<Sprite>> _shadows;
    std::string _shadowImage;
    float _shadowTime = 0.2f;
    Color3B _shadowColor = Color3B::BLACK;
    int _pushMode = 0;
    // A popped layer keeps its callback; once the scene is gone the callback must do nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    static inline GLubyte s_shadowOpacity = 204;
};

} // namespace cocos2d
