#pragma once
// A row of parameters, each an icon followed by its text, built from properties: "pair..." adds
// one ("text:icon"), "clear" empties the row, "scale_icons" scales the icons added afterwards.
#include <string>

#include "2d/Node.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class NodeParameters : public Node, public NodeExt {
public:
    NodeParameters() = default;
    static IntrusivePtr<NodeParameters> create();
    bool init() override;

    bool setProperty(int id, const std::string& value) override;
    bool setProperty(const std::string& name, const std::string& value) override;

    // False, and nothing added, when the icon or the text cannot be made.
    bool addPair(const std::string& text, const std::string& icon);

    const std::string& getFont() const { return _font; }
    int getFontSize() const { return _fontSize; }
    const Vec2& getIconScale() const { return _iconScale; }

private:
    std::string _font;
    int _fontSize = 20;
    Vec2 _iconScale{1, 1};
};

} // namespace cocos2d
