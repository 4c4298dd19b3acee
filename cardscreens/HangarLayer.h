#pragma once
// The robot hangar ("ini/hangar/layer.xml"), the main layer of a scene of its own: the player
// fits the robot's parts (hangar cards) on the part slots of a deck controller, one part per
// kind, and sees the robot's resulting values and each part's level values. Every fitting is
// written to the catalogue and the save file at once.
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class DeckController;
class UICard;
class UnitRobot;

class HangarLayer : public LayerExt, public LayerBlurOps<HangarLayer> {
public:
    HangarLayer() = default;
    ~HangarLayer() override;
    static IntrusivePtr<HangarLayer> create();
    // A new scene with the hangar as its main layer; null when the hangar cannot be made.
    static IntrusivePtr<Scene> createScene();

    bool init() override;
    void onLoaded() override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    // The close button and the back key: the new-part marks go and the scene is popped.
    void disappearance() override;

    // "hangar_foot_0" is of kind "hangar_foot"; a name without "_" is its own kind.
    static std::string partKind(const std::string& cardName);

    void onPartAdded(IntrusivePtr<UICard> widget);
    void onPartRemoved(IntrusivePtr<UICard> widget);
    Vec2 getSlotPosition(const std::string& cardName);
    void refreshRobot();
    void showSlotInfo(const std::string& cardName);

    DeckController* getDeckController() const { return deckController.get(); }

    IntrusivePtr<DeckController> deckController;

private:
    void seen(UICard* widget);
    void onCardTap(UICard* widget);
    void onCardDragBegan(UICard* widget);
    void onCardDragEnded(UICard* widget);
    void showRobotValues(UnitRobot* robot);
    void setLabel(const std::string& path, const std::string& text);
    // The catalogue's deck flags go into the save file at once: a fitted part survives a crash.
    void saveFitting();
};

} // namespace cocos2d
