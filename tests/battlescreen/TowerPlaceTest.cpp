// Tower places and the tower preview: which look a place loads, and what a preview tells its
// description through the macros.
#include "BattleScreenTestUtil.h"

#include "2d/Label.h"
#include "battlescreen/TowerPlace.h"
#include "battlescreen/TowerPreview.h"

namespace battlescreentest {
namespace {

using TowerPlaceTest = BattleScreenTest;

// Creates places from a filled-in TowerPlaceInfo and checks which child their look brings in, then
// checks that the idle calls run events under the place's name.
TEST_F(TowerPlaceTest, PlaceLoadsItsLookOnlyWhileActive) {
    struct Case {
        bool active;
        bool opponent;
        const char* child;
    };
    // A null child stands for a place that must stay without children, as the inactive one does.
    for (const Case& c : {Case{true, false, "image"}, Case{true, true, "opponent_look"}, Case{false, false, nullptr}}) {
        TowerPlaceInfo info;
        info.position = Vec2(10, 20);
        info.active = c.active;
        info.opponent = c.opponent;
        info.towerAngles = "45";
        IntrusivePtr<TowerPlace> place = TowerPlace::create(info);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->getPosition(), Vec2(10, 20));
        EXPECT_EQ(place->getTowerAngles(), "45");
        EXPECT_EQ(place->isOpponent(), c.opponent);
        if (c.child) EXPECT_TRUE(place->getChildByName(c.child));
        else EXPECT_EQ(place->getChildrenCount(), 0u);
    }
    TowerPlaceInfo info;
    IntrusivePtr<TowerPlace> place = TowerPlace::create(info);
    // Events are recorded as event@name, so the name has to be set before the calls whose records
    // are compared.
    place->setName("p");
    place->activate();
    EXPECT_TRUE(place->isActive());
    place->showIdle();
    place->hideIdle();
    EXPECT_EQ(records(), (std::vector<std::string>{"show_idle@p", "hide_idle@p"}));
}

// A radius of 0 means the one in the tower's description is used, while 55.5 replaces it.
TEST_F(TowerPlaceTest, PreviewTakesTheTowersRadiusAndItsCardLevel) {
    // The tower's description says 120.
    IntrusivePtr<TowerPreview> preview = TowerPreview::create("tower", 0);
    ASSERT_TRUE(preview);
    auto* info = dynamic_cast<Label*>(preview->getChildByName("info"));
    ASSERT_TRUE(info);
    // The parts are the tower's name, its level and the radius with two decimals. No level macro
    // is set yet, so its own name stands in the text.
    EXPECT_EQ(info->getString(), "tower/tower_lvl/120.00");

    // Set before the second preview is created, because the label's text is filled in while the
    // description loads.
    xmlLoader::setMacro("tower_lvl", "3");
    preview = TowerPreview::create("tower", 55.5f);
    info = dynamic_cast<Label*>(preview->getChildByName("info"));
    EXPECT_EQ(info->getString(), "tower/3/55.50");

    preview->setName("preview");
    preview->showRadius();
    preview->showTower();
    preview->hideRadius();
    preview->hideTower();
    preview->destroy();
    // The list holds the calls in order and nothing else, so creating the two previews must not
    // have recorded any event.
    EXPECT_EQ(records(), (std::vector<std::string>{"show_radius@preview", "show_tower@preview", "hide_radius@preview",
                                                   "hide_tower@preview", "destroy@preview"}));
}

} // namespace
} // namespace battlescreentest
