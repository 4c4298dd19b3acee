#pragma once
// The level card opened from a map flag: the level's price, stars, rewards (the ones taken
// marked), normal/hard switch. Its play buttons are the map's callbacks, found because the card
// is built while the map is on the loading stack.
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class LaunchLevelLayer2 : public LayerExt, public LayerBlurOps<LaunchLevelLayer2> {
public:
    LaunchLevelLayer2() = default;
    static IntrusivePtr<LaunchLevelLayer2> create(int level, int mode);

    using LayerExt::init;
    bool init(int level, int mode);
    void onEnter() override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    void disappearance() override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& name) override;

    void refresh();
    void setHardMode(bool hard);

    int getMode() const { return _mode; }
    int getLevel() const { return _level; }

private:
    int _mode = 1;
    int _level = -1;
    std::vector<IntrusivePtr<Node>> _rewardViews;
};

} // namespace cocos2d
