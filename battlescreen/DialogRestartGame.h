#pragma once
// The yes/no question "the game must start again to take this setting" ("ini/maings/
// dialogclosegame.xml"): "yes" answers and then quits the game, "no" answers and closes.
#include <functional>
#include <memory>
#include <string>

#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class DialogRestartGame : public LayerExt {
public:
    using Callback = std::shared_ptr<std::function<void(bool)>>;

    static const char* const kFile;   // "ini/maings/dialogclosegame.xml"

    DialogRestartGame() = default;
    ~DialogRestartGame() override;
    // Empty when init fails.
    static IntrusivePtr<DialogRestartGame> create(const Callback& callback = nullptr);

    using LayerExt::init;
    bool init(const Callback& callback);

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;

    void answer(bool yes);

private:
    Callback _callback;
};

} // namespace cocos2d
