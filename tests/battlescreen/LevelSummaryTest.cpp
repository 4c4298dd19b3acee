// The scout panel: the level's numbers on its labels, one tile per creep kind laid out in rows
// centred on "creeps_pos", a creep's own tile file, a row count that is no count, and closing.
#include "PanelsTestUtil.h"

#include <pugixml.hpp>

#include "2d/Label.h"
#include "battle/TowerPlaceInfo.h"
#include "battlescreen/LevelSummaryLayer.h"
#include "battlescreen/TowerPlace.h"
#include "profile/tutorial/TutorialManager.h"

namespace panelstest {
namespace {

class LevelSummary : public PanelsTest {
protected:
    void TearDown() override {
        summary.reset();
        PanelsTest::TearDown();
    }
    LevelSummaryLayer* open(GameScene* scene, const std::string& lines = "3") {
        xmlLoader::setMacro("summary_lines", lines);
        summary = makeIntrusive<LevelSummaryLayer>();
        if (!summary->init(scene)) return nullptr;
        return summary.get();
    }
    // Tile name to its offset from "creeps_pos".
    std::map<std::string, Vec2> tiles() const {
        std::map<std::string, Vec2> placed;
        for (Node* child : summary->getChildren()) {
            const std::string& name = child->getName();
            if (name.rfind("tile:", 0) == 0 || name.rfind("special:", 0) == 0)
                placed[name] = child->getPosition() - Vec2(500, 300);
        }
        return placed;
    }

    IntrusivePtr<LevelSummaryLayer> summary;
};

TEST_F(LevelSummary, LabelsShowHealthGearsWavesAndTowerPlaces) {
    start();
    bareBattle(4, 1);
    GameLayer* layer = addPlayerLayer();
    pugi::xml_document doc;
    doc.load_string(R"(<waves>
        <wave defaultname="creep_a" count="3" defaultdelay="1"/>
        <wave defaultname="creep_b" count="2" defaultdelay="1"><creep name="creep_a" delay="1"/></wave>
    </waves>)");
    layer->getBoard()->getWaveGenerator().load(doc.child("waves"), false);
    // As the started board behind the deck selector has it.
    layer->getBoard()->getWaveGenerator().start();
    for (int i = 0; i < 3; ++i) layer->towerPlaces.push_back(TowerPlace::create(TowerPlaceInfo()));
    ScoreCounter::shared().setScore(kScoreHealth, 20, false);
    ScoreCounter::shared().setScore(kScoreGears, 220, false);

    ASSERT_NE(open(battle.get(), "1"), nullptr);
    auto text = [&](const char* path) { return getNodeByPath<Label>(summary, path)->getString(); };
    EXPECT_EQ(text("labels/health"), "20");
    EXPECT_EQ(text("labels/gears"), "220");
    EXPECT_EQ(text("labels/waves"), "2");
    // Two kinds in one row: centred.
    EXPECT_EQ(tiles(), (std::map<std::string, Vec2>{{"tile:creep_a:4", Vec2(-20, 0)}, {"tile:creep_b:2", Vec2(20, 0)}}));
    // "creep_count" keeps its last value, "creep_name" goes.
    EXPECT_EQ(macro("creep_name"), "<unset>");
    EXPECT_EQ(macro("creep_count"), "2");
    EXPECT_TRUE(summary->isDispatchBackButton());
}

TEST_F(LevelSummary, SevenKindsInThreeRowsOfThreeTwoAndTwo) {
    start();
    ASSERT_NE(open(nullptr), nullptr);
    EXPECT_TRUE(tiles().empty());
    summary->layoutCreepTiles({{"a", 1}, {"b", 2}, {"c", 3}, {"creep_special", 4}, {"e", 5}, {"f", 6}, {"g", 7}});
    // Tiles 40 x 30; the middle row sits on the centre line, each row centred across.
    EXPECT_EQ(tiles(), (std::map<std::string, Vec2>{
                           {"tile:a:1", Vec2(-40, 30)},
                           {"tile:b:2", Vec2(0, 30)},
                           {"tile:c:3", Vec2(40, 30)},
                           {"special:creep_special:4", Vec2(-20, 0)},
                           {"tile:e:5", Vec2(20, 0)},
                           {"tile:f:6", Vec2(-20, -30)},
                           {"tile:g:7", Vec2(20, -30)},
                       }));
}

TEST_F(LevelSummary, ARowCountThatIsNoCountLaysTheTilesInOneRow) {
    for (const char* lines : {"0", "-2", ""}) {
        start();
        ASSERT_NE(open(nullptr, lines), nullptr);
        summary->layoutCreepTiles({{"a", 1}, {"b", 1}, {"c", 1}});
        EXPECT_EQ(tiles(), (std::map<std::string, Vec2>{{"tile:a:1", Vec2(-40, 0)},
                                                         {"tile:b:1", Vec2(0, 0)},
                                                         {"tile:c:1", Vec2(40, 0)}}))
            << "[" << lines << "]";
        summary.reset();
    }
}

TEST_F(LevelSummary, OnlyPlainCreepNamesLookForAFileOfTheirOwn) {
    start();
    EXPECT_EQ(LevelSummaryLayer::tileFileFor("creep_special"), "ini/gamescene/level_summary/creep_special.xml");
    EXPECT_EQ(LevelSummaryLayer::tileFileFor("creep_other"), "ini/gamescene/level_summary/creep_tile.xml");
    EXPECT_EQ(LevelSummaryLayer::tileFileFor("../level_summary/creep_special"),
              "ini/gamescene/level_summary/creep_tile.xml");
}

TEST_F(LevelSummary, CloseTakesThePanelAway) {
    start();
    bareBattle(4, 1);
    ASSERT_NE(open(battle.get()), nullptr);
    battle->pushLayer(summary, true);
    frame();
    press(summary, "menu/close");
    frames(2);
    EXPECT_EQ(summary->getParent(), nullptr);
}

TEST_F(LevelSummary, TheTutorialHearsThePanelOpenAndThenCloseWithTheLevelNumber) {
    start({{"TutorialManager_forceenabled", "yes"}, {"TutorialManager_checkenabled_v16", "yes"}});
    pugi::xml_document doc;
    doc.load_string(R"(<tutorials>
        <list><opened filename="ini/tutorial/scout.xml"/><closed5 filename="ini/tutorial/scout.xml"/></list>
        <events>
          <run><scout_opened value="opened"/><scout_closed_5 value="closed5"/></run>
          <close><scout_closed value="opened"/></close>
        </events>
    </tutorials>)");
    TutorialManager::shared().loadTutorials(doc.document_element());
    bareBattle(4, 1);
    ASSERT_NE(open(battle.get()), nullptr);
    battle->pushLayer(summary, true);
    // Posted once the panel runs.
    EXPECT_TRUE(records().empty());
    frames(2);
    EXPECT_EQ(records(), std::vector<std::string>{"enter@opened"});
    // The window blocks the panel beneath it, so the panel goes by hand.
    summary->removeFromParent();
    summary.reset();
    // "scout_closed" closes the first window, then level index 4 posts its number, 5.
    EXPECT_EQ(records(), (std::vector<std::string>{"enter@opened", "exit@opened", "enter@closed5"}));
}

} // namespace
} // namespace panelstest
