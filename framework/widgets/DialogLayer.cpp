/*
 * Turns a dialog description into a modal question and carries the answer back to whoever asked.
 * show builds the dialog and pushes it on the running smart scene; its buttons get their callbacks
 * from getCallbackByDescription, and both of those lead to answer, which closes the dialog first
 * and reports second. showWithShop is show with a ready-made result callback that asks the shared
 * shop factory for a layer and pushes that in turn.
 */
#include "framework/widgets/DialogLayer.h"

#include "base/Director.h"
#include "framework/widgets/SmartScene.h"

namespace cocos2d {

namespace {
SmartScene* runningSmartScene() { return dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene()); }

// A static inside the function is built on first use, so the factory can be set even while other
// files' statics are still being initialised.
DialogLayer::ShopFactory& shopFactory() {
    static DialogLayer::ShopFactory factory;
    return factory;
}
} // namespace

DialogLayer::~DialogLayer() = default;

IntrusivePtr<DialogLayer> DialogLayer::create(const std::string& path, const ResultCallback& callback) {
    return make<DialogLayer>(path, callback);
}

IntrusivePtr<DialogLayer> DialogLayer::show(const std::string& path, const ResultCallback& callback) {
    IntrusivePtr<DialogLayer> dialog = create(path, callback);
    SmartScene* scene = runningSmartScene();
    if (dialog && scene) scene->pushLayer(dialog, true, false);
    return dialog;
}

IntrusivePtr<DialogLayer> DialogLayer::showWithShop(const std::string& path, int tab) {
    return showWithShop(path, 1, tab);
}

IntrusivePtr<DialogLayer> DialogLayer::showWithShop(const std::string& path, int shopIndex, int tab) {
    return show(path, [shopIndex, tab](bool yes) {
        // The factory and the running scene are looked up when the answer comes, not when the
        // dialog is shown, so a factory set in between still counts.
        if (!yes || !shopFactory()) return;
        IntrusivePtr<Layer> shop = shopFactory()(shopIndex, tab);
        SmartScene* scene = runningSmartScene();
        if (shop && scene) scene->pushLayer(shop, true, false);
    });
}

void DialogLayer::setShopFactory(ShopFactory factory) { shopFactory() = std::move(factory); }

bool DialogLayer::init(const std::string& path, const ResultCallback& callback) {
    // The layer and its back-key listener.
    if (!LayerExt::init()) return false;
    _callback = callback;
    _dispatchBackButton = true;
    NodeExt::load(path);
    return true;
}

std::function<void(Ref*)> DialogLayer::getCallbackByDescription(const std::string& description) {
    // A plain pointer, as with the screens' callbacks: they live in the dialog's own buttons.
    if (description == "yes") return [this](Ref*) { answer(true); };
    if (description == "no") return [this](Ref*) { answer(false); };
    return NodeExt::getCallbackByDescription(description);
}

void DialogLayer::answer(bool yes) {
    // Removal may drop the last other reference; the callback still runs on a live dialog.
    IntrusivePtr<DialogLayer> self(this);
    // Closing comes before the callback, so the shop of showWithShop is pushed after the dialog
    // has been told to go.
    if (yes) removeFromParent();
    else disappearance();
    if (_callback) _callback(yes);
}

void DialogLayer::visit(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    visitMaybeBlurred(renderer, transform, flags);
}

} // namespace cocos2d
