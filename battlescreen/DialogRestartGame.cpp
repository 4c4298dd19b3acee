/*
 * Maps the dialog file's "yes" and "no" descriptions to answer(), which informs the caller first
 * and only then ends the director or removes the dialog.
 */
#include "battlescreen/DialogRestartGame.h"

#include "base/Director.h"

namespace cocos2d {

const char* const DialogRestartGame::kFile = "ini/maings/dialogclosegame.xml";

DialogRestartGame::~DialogRestartGame() = default;

IntrusivePtr<DialogRestartGame> DialogRestartGame::create(const Callback& callback) {
    return make<DialogRestartGame>(callback);
}

bool DialogRestartGame::init(const Callback& callback) {
    if (!LayerExt::init()) return false;
    NodeExt::load(kFile);
    _callback = callback;
    return true;
}

std::function<void(Ref*)> DialogRestartGame::getCallbackByDescription(const std::string& description) {
    if (description == "yes") return [this](Ref*) { answer(true); };
    if (description == "no") return [this](Ref*) { answer(false); };
    return LayerExt::getCallbackByDescription(description);
}

void DialogRestartGame::answer(bool yes) {
    // The answer may remove the last other holder of the dialog.
    IntrusivePtr<DialogRestartGame> self(this);
    // The shared pointer and the function inside it may each be empty; the dialog then just quits
    // or closes without telling anyone.
    if (_callback && *_callback) (*_callback)(yes);
    if (yes) Director::getInstance()->end();
    else removeFromParent();
}

} // namespace cocos2d
