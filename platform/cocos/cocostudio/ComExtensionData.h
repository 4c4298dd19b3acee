#pragma once
#include <string>

#include "2d/Component.h"

namespace cocostudio {

// The free-text property a scene node carries in <Custom>, and its action tag. Found on the node
// as getComponent("ComExtensionData").
class ComExtensionData : public cocos2d::Component {
public:
    static const std::string COMPONENT_NAME;

    static ComExtensionData* create();
    bool init() override;

    const std::string& getCustomProperty() const { return _customProperty; }
    void setCustomProperty(const std::string& customProperty) { _customProperty = customProperty; }
    int getActionTag() const { return _actionTag; }
    void setActionTag(int actionTag) { _actionTag = actionTag; }

protected:
    ComExtensionData() = default;
    std::string _customProperty;
    int _actionTag = 0;
};

} // namespace cocostudio
