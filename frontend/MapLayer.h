#pragma once
// The world map: the campaign picture with one flag per opened level, dotted paths between them,
// fog beyond the newest flag, survival flags, and the menus around it. Everything shown is rebuilt
// from the profile on each entry, so the map keeps no progress of its own.
#include <functional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "2d/DrawNode.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"
#include "framework/widgets/ScrollTouchInfo.h"
#include "frontend/MapBadges.h"
#include "math/Vec2.h"

namespace cocos2d {

class ScrollMenu;
class SmartScene;
class Touch;
class Event;
class SpecialOfferNode;
class znMenuItem;

class MapLayer : public LayerExt, public LayerBlurOps<MapLayer>, public MapBadges {
public:
    struct Location {
        Vec2 pos;
        Vec2 poslock;
        Vec2 controlA;
        Vec2 controlB;
        bool survival = false;
        int stars = 0;
        int afterlevel = -1;
        std::string unlockframe;
        std::string unlocktext;
    };

    MapLayer();
    ~MapLayer() override;

    // The scene "MapScene": the map with the currency bar over it; empty when either fails.
    static IntrusivePtr<SmartScene> scene();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    using LayerExt::load;
    void load(const pugi::xml_node& xml) override;
    // The location lists are the map's own; load reads them.
    bool loadXmlEntity(const std::string& tag, const pugi::xml_node& xml) override;
    using LayerExt::setProperty;
    bool setProperty(const std::string& name, const std::string& value) override;
    std::function<void(Ref*)> getCallbackByDescription(const std::string& name) override;

    void rebuild();
    IntrusivePtr<znMenuItem> createFlag(int index);
    void drawPath(int index, bool animate);
    void updateFogOfWar();
    void setupMenu();
    void updateLeaderboardScore();
    // The "new" marks of the card buttons of the menu.
    void updateBadges() override;

    void onAfterBattle();
    void offerRateMe();
    void onFlagTapped(Ref* sender, int index, int mode);
    void onLockedFlagTapped(Ref* sender, int index);
    IntrusivePtr<LayerExt> makeLevelCard(int index, int mode);
    IntrusivePtr<LayerExt> makeUnlockCard(int index);
    IntrusivePtr<Layer> makeLockedNotice(const std::string& path, int level, int needed);
    void runLevel(Ref* sender, int mode);
    void onNoFuelAnswer(bool yes, int mode, Node* card);
    void launchLevel(int index, int mode);
    void unlockLevel();
    void openShop(Ref* sender, int layer, int tab);
    void openCardUpgrader();
    // A reward video for the currency named; the map's indicator stays up until the answer.
    void playRewardVideo(const std::string& currency);
    void onKeyReleased(int key);
    void createDeveloperMenu();

    // Scrolling by touch; public for the input tests and the editor.
    void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);

    // Dots about 18 apart along the cubic curve p0 c1 c2 p3 (p0 itself is no dot).
    static std::vector<Vec2> buildPathDots(const Vec2& p0, const Vec2& c1, const Vec2& c2, const Vec2& p3);
    // 1234567 as "1 234 567".
    static std::string groupDigits(int value);
    // One "location" element; absent attributes take the defaults.
    static Location readLocation(const pugi::xml_node& xml);
    static void readLocations(const pugi::xml_node& root, std::vector<Location>& locations,
                              std::vector<Location>& survivalLocations);
    // The layout editor's write: every location element keeps its other attributes. Returns
    // false (the file untouched) when the description cannot be read or written.
    static bool writeLayout(const std::string& path, const std::vector<Location>& locations,
                            const std::vector<Location>& survivalLocations);

    const std::vector<Location>& getLocations() const { return _locations; }
    const std::vector<Location>& getSurvivalLocations() const { return _survivalLocations; }
    const std::vector<Node*>& getPathDots() const { return _pathDots; }
    Node* getMap() const { return _map.get(); }
    ScrollMenu* getFlagsMenu() const { return _flagsMenu.get(); }
    const Vec2& getVelocity() const { return _velocity; }
    int getSelectedLevel() const { return _selectedLevel; }
    void setSelectedLevel(int level) { _selectedLevel = level; }
    bool isLaunchCardOpen() const { return _launchCardOpen; }
    bool isEditing() const { return _editing; }
    // Whether the layout editor answers now: developer tools on and the space key held.
    static bool editorKeyHeld();
    // Circles at the locations and control points, the paths' polylines: the layout editor's view.
    void updateEditorOverlay();
    DrawNode* getEditorOverlay() const { return _editorOverlay.get(); }

    // The rate-me offer is made once per process run.
    static void resetRateMeOffered() { s_rateMeOffered = false; }

private:
    void editorBegan(const Vec2& location);
    void editorMoved(const Vec2& delta);
    void editorEnded();
    void clampAndMove(const Vec2& position, float width, float height);

    IntrusivePtr<Node> _map;
    IntrusivePtr<DrawNode> _editorOverlay;   // made the first time the editor's key is held
    IntrusivePtr<ScrollMenu> _flagsMenu;
    Vec2 _velocity;
    bool _touching = false;
    std::vector<Location> _locations;
    std::vector<Location> _survivalLocations;
    bool _fogEnabled = false;
    std::vector<Node*> _pathDots;
    IntrusivePtr<ScrollTouchInfo> _touchInfo;
    int _selectedLevel = -1;
    bool _useDialog = false;
    bool _launchCardOpen = false;
    bool _editing = false;
    Vec2* _editPoint = nullptr;
    int64_t _lastEditTouchMs = -1;
    bool _builtByInit = false;
    // The one special offer of the process lives at least as long as the map.
    IntrusivePtr<SpecialOfferNode> _specialOffer;
    bool _videoPending = false;

    static inline bool s_rateMeOffered = false;
};

} // namespace cocos2d
