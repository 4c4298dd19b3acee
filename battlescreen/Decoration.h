#pragma once
// A decoration sprite of the battle map, described in "ini/maps/animations/<name>.xml", with the
// action it runs and the position the map file gave it.
#include <string>

#include "2d/Action.h"
#include "framework/nodes/SpriteExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class Decoration : public SpriteExt {
public:
    Decoration() = default;
    ~Decoration() override;
    static IntrusivePtr<Decoration> create();

    virtual std::string getActionText() const { return _actionText; }
    virtual void setActionText(const std::string& text) { _actionText = text; }
    virtual Vec2 getHomePosition() const { return _homePosition; }
    virtual void setHomePosition(const Vec2& position) { _homePosition = position; }
    // Keeps the action and runs a copy of it.
    void setAction(Action* action);
    Action* getAction() const { return _action; }

private:
    IntrusivePtr<Action> _action;
    std::string _actionText;
    Vec2 _homePosition;
};

} // namespace cocos2d
