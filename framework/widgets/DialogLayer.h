#pragma once
// A modal yes/no question loaded from a dialog description ("ini/dialogs/..."): its buttons
// name the callbacks "yes" and "no"; the answer closes the dialog and goes to the result
// callback.
#include <functional>
#include <string>
#include <utility>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class DialogLayer : public LayerExt, public LayerBlurOps<DialogLayer> {
public:
    using ResultCallback = std::function<void(bool)>;

    DialogLayer() = default;
    ~DialogLayer() override;

    // Empty when init fails.
    static IntrusivePtr<DialogLayer> create(const std::string& path, const ResultCallback& callback);
    // Pushed exclusively when the running scene is a smart scene; returned pushed or not.
    static IntrusivePtr<DialogLayer> show(const std::string& path, const ResultCallback& callback);
    // "yes" also opens the shop on the tab: shop layer file 1, or the one given.
    static IntrusivePtr<DialogLayer> showWithShop(const std::string& path, int tab);
    static IntrusivePtr<DialogLayer> showWithShop(const std::string& path, int shopIndex, int tab);

    // The shop layer that showWithShop opens (shop layer file, tab), set by the game at start-up;
    // without one, "yes" only closes the dialog.
    using ShopFactory = std::function<IntrusivePtr<Layer>(int shopIndex, int tab)>;
    static void setShopFactory(ShopFactory factory);

    using LayerExt::init;
    bool init(const std::string& path, const ResultCallback& callback);

    // Only "yes" and "no": a dialog offers none of the screens' own descriptions ("close"...).
    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

private:
    void answer(bool yes);

    ResultCallback _callback;
};

} // namespace cocos2d
