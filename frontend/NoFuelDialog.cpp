/*
 * Builds the dialog from its description and wires two optional nodes: the "wait" label, rewritten
 * from the fuel timer, and the "menu/video" button. A description without either still gives a
 * dialog, while a failed load gives an empty pointer.
 */
#include "frontend/NoFuelDialog.h"

#include "2d/Label.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/znMenuItem.h"
#include "frontend/shop/ShopLayer2.h"
#include "profile/AdsPlugin.h"
#include "profile/ScoreCounter.h"

namespace cocos2d {

const char* const kNoFuelDialogFile = "ini/dialogs/nofuel.xml";

// Zero parts are dropped and there are no hours, so 3605 gives "60m 5s".
std::string fuelWaitText(int seconds) {
    if (seconds <= 0) return std::string();
    std::string text;
    if (seconds / 60 != 0) text = toStr(seconds / 60) + "m";
    if (seconds % 60 != 0) text += (text.empty() ? "" : " ") + toStr(seconds % 60) + "s";
    return text;
}

IntrusivePtr<DialogLayer> makeNoFuelDialog(const DialogLayer::ResultCallback& answer) {
    IntrusivePtr<DialogLayer> dialog = DialogLayer::create(kNoFuelDialogFile, answer);
    if (!dialog) return dialog;
    if (auto* wait = getNodeByPath<Label>(dialog.get(), "wait")) {
        // The countdown goes on while the dialog is open.
        const std::string lead = wait->getString();
        // The label's first text is kept by value as the prefix, because each run overwrites the
        // label.
        auto show = [wait, lead](float) {
            std::string left = fuelWaitText(ScoreCounter::shared().getScore(kScoreFuelTimer));
            wait->setString(left.empty() ? std::string() : lead + left);
        };
        // The schedule first fires after its interval, so the text is set once by hand.
        show(0);
        dialog->schedule(show, 0.25f, "nofuel_wait");
    }
    if (auto* video = getNodeByPath<znMenuItem>(dialog.get(), "menu/video")) {
        video->setVisible(AdsPlugin::shared().isRewardVideoAvailable());
        // A raw pointer, since a counted one would form a cycle: dialog, button, callback, dialog.
        DialogLayer* self = dialog.get();
        video->setCallback([self](Ref*) {
            // The video pays its fuel whenever it ends; the dialog need not wait for it.
            ShopLayer2::playRewardVideo("fuel", nullptr);
            // Goes last, as it may destroy the dialog and this callback with it.
            self->removeFromParent();
        });
    }
    return dialog;
}

} // namespace cocos2d
