#pragma once
// Floating damage numbers over a unit ("show_damage_component" in its "components"). Small
// amounts (burning, poison) add up while they keep coming within 0.8 s of each other; each
// amount that reaches "min_damage", alone or summed, builds one number node from "nodepath".
#include <cstdint>
#include <string>

#include "framework/nodes/NodeComponent.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class ShowDamageComponent : public NodeComponent {
public:
    ShowDamageComponent();
    ~ShowDamageComponent() override;
    static IntrusivePtr<ShowDamageComponent> create();

    void load(const pugi::xml_node& xml) override;
    // Takes over the owner unit's damage notifications (key 0: a later component replaces it).
    void onAttached() override;
    void onDamage(float amount);

    float getPending() const { return _pending; }
    float getMinDamage() const { return _minDamage; }
    const std::string& getNodePath() const { return _nodePath; }
    const Vec2& getOffset() const { return _offset; }

    // Child slots a unit gets when this component joins it.
    static constexpr int kChildRoom = 32;

private:
    float _window = 0.8f;
    float _minDamage = 0;
    float _pending = 0;
    // Wall clock of the previous amount: seconds and microseconds.
    int64_t _lastHitSeconds = 0;
    int64_t _lastHitMicroseconds = 0;
    std::string _nodePath;
    Vec2 _offset;
};

} // namespace cocos2d
