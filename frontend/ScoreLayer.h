#pragma once
// The currency bar over the world map and the shop: gold, fuel with its countdown, stars towards
// the campaign's maximum, tickets. Follows the currency counter and redraws once per frame at
// most, however many values changed in it.
#include <string>

#include "2d/Layer.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Text;

class ScoreLayer : public Layer, public NodeExt {
public:
    ScoreLayer();
    ~ScoreLayer() override;
    static IntrusivePtr<ScoreLayer> create();
    // Shops opened where no bar is shown ("scorelayer") bring this one.
    static void installInShops();

    Node* asNode() override { return this; }
    bool init() override;
    void update(float dt) override;

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    using NodeExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;

    void setFuelTime(int seconds);
    void setFuel(int value);
    void setGold(int value);
    void setStars(int value);
    void setTickets(int value);
    void refresh();

    // "2m 5s" for 125; whole minutes and seconds are left out when 0.
    static std::string fuelTimeText(int seconds);

    bool isDirty() const { return _dirty; }
    const std::string& getFuelTimeText() const { return _fuelTime; }

private:
    void setLabelValue(Text* label, int value);
    // The bar at the parameter's path shows `rate` of the width its description gives it.
    void setProgress(const char* pathKey, float& describedScaleX, float rate);

    bool _dirty = false;
    float _fuelBarScaleX = -1.0f;   // as described; read the first time the bar is set
    float _starBarScaleX = -1.0f;
    bool _useAction = false;
    int _gold = 0;
    int _fuel = 0;
    int _stars = 0;
    int _tickets = 0;
    std::string _fuelTime;
    IntrusivePtr<Node> _fuelTimeExtra;
    IntrusivePtr<Text> _goldLabel;
    IntrusivePtr<Text> _fuelLabel;
    IntrusivePtr<Text> _fuelTimeLabel;
    IntrusivePtr<Text> _starLabel;
    IntrusivePtr<Text> _ticketLabel;
};

} // namespace cocos2d
