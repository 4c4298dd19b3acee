// Shot effects: what the factory makes of each description, the one-spark and one-fire rules,
// frozen looks, ice patches and their renewal, lifetimes by stepping, the guards against
// dividing by nothing, and the registries emptied when a battle ends.
#include "BattleScreenTestUtil.h"

#include "compat_crt.h"

#include <cmath>

#include "2d/Node.h"
#include "battle/units/Unit.h"
#include "battle/units/UnitDamageParams.h"
#include "battlescreen/ShootsEffectHealing.h"
#include "battlescreen/ShootsEffectLaser.h"
#include "battlescreen/ShootsEffects.h"
#include "battlescreen/ShootsEffectsBullet.h"
#include "battlescreen/ShootsEffectsElectro.h"
#include "battlescreen/ShootsEffectsFire.h"
#include "battlescreen/ShootsEffectsFreezing.h"
#include "battlescreen/ShootsEffectsIce.h"
#include "battlescreen/ShootsEffectsLighting.h"
#include "framework/loader/TripleRoute.h"
#include "framework/services/ImageManager.h"
#include "tests/battle/BoardTestUtil.h"

namespace battlescreentest {
namespace {

using Kind = UnitDamageParams::Kind;

// Fixture for effects made outside a real battle screen: a bare map node, a board with two
// straight routes, and two plain units. The shooter at (0, 500) stands on the sea route and the
// target at (100, 300) lies off both routes, so the expected positions below are these points plus
// an offset.
class ShootsEffectsTest : public BattleScreenTest {
protected:
    void SetUp() override {
        BattleScreenTest::SetUp();
        map = Node::create();
        // The map hangs in the running scene because cocos2d updates and runs actions only on
        // nodes that have entered it; without this the harness steps would not age any effect.
        Director::getInstance()->getRunningScene()->addChild(map);
        board = makeIntrusive<GameBoard>();
        TripleRoute sea;
        sea.type = Unit::kLayerSea;
        // The sea route is the line y = 500 and the sky route y = 0. The ice tests depend on that
        // gap of 500, which is far more than the radius of 100 they use.
        sea.main = {Vec2(-1000, 500), Vec2(1000, 500)};
        TripleRoute sky;
        sky.type = Unit::kLayerSky;
        sky.main = {Vec2(-1000, 0), Vec2(1000, 0)};
        board->setRoutes({sea, sky});
        shooter = unit("shooter", Unit::kTypeTower, Vec2(0, 500));
        target = unit("target", Unit::kTypeCreep, Vec2(100, 300));
    }
    void TearDown() override {
        // The registries are reached through free functions and do not belong to the fixture, so
        // they are emptied here before the map and board go; entries left behind would carry over
        // into the next test.
        clearShootsEffectsRegistries();
        map->removeFromParent();
        board->clear();
        BattleScreenTest::TearDown();
    }
    IntrusivePtr<Unit> unit(const std::string& name, int type, const Vec2& position) {
        IntrusivePtr<Unit> made = battletest::makePlainUnit(board.get(), name, type, position);
        // Health must be above zero, since an effect such as the fire leaves once its target's
        // health reaches 0.
        made->setHealth(10);
        map->addChild(made);
        return made;
    }
    // Writes the state straight into the unit, with no hit or resistance involved. The effects
    // read it both when they are created and while they live, so calling this again with zeros
    // ends them.
    void affect(Unit* who, Kind kind, float value, float time) {
        who->getDamageParams().states[kind].value = value;
        who->getDamageParams().states[kind].time = time;
    }
    // Turns a unit on the spot: the mover gets the angle, then the unit is told of a move that
    // ends where it already stands, so the position used in the expectations stays the same.
    void face(Unit* who, uint32_t angle) {
        who->getMover().setAngle(angle);
        who->onMoverMoved(who->getPosition(), Vec2(1, 0));
    }
    // Creates the effects and puts them on the map at the depth they chose themselves. The
    // returned list holds its own references, so a test may still ask a node for its parent after
    // it has left the map; a test that needs the node destroyed has to clear the list first.
    std::vector<IntrusivePtr<Node>> effects(const std::string& description) {
        std::vector<IntrusivePtr<Node>> made = createShootsEffects(shooter, target, description);
        for (const auto& node : made) map->addChild(node, node->getLocalZOrder());
        return made;
    }
    // Gives null both for an index past the end and for a node of another type, so one ASSERT_TRUE
    // on the result covers a missing effect and a wrong one.
    template <class T>
    static T* as(const std::vector<IntrusivePtr<Node>>& list, size_t i = 0) {
        return i < list.size() ? dynamic_cast<T*>(list[i].get()) : nullptr;
    }

    IntrusivePtr<Node> map;
    IntrusivePtr<GameBoard> board;
    IntrusivePtr<Unit> shooter;
    IntrusivePtr<Unit> target;
};

TEST_F(ShootsEffectsTest, UnknownOrMissingTypesMakeNothing) {
    // "type:Bullet" shows that the type is matched with its case, "width:3" has no type at all,
    // and the custom effect names a description that yields no node.
    for (const char* description : {"", "type:rain", "type:Bullet", "width:3", "type:custom,effect:ini/effects/none.xml"})
        EXPECT_TRUE(createShootsEffects(shooter, target, description).empty()) << description;
}

TEST_F(ShootsEffectsTest, BulletSplashesNearTheTargetAndGoesAfterHalfASecond) {
    ImageManager::shared().loadPlist("images/effects/splash.plist", "splash");
    auto made = effects("type:bullet");
    ASSERT_EQ(made.size(), 1u);
    auto* splash = as<ShootsEffectsBullet>(made);
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->getLocalZOrder(), 0);
    // The splash is scattered round the target, so only the bounds can be checked: up to 25
    // sideways and 12 up or down.
    EXPECT_LE(std::fabs(splash->getPosition().x - 100), 25.0f);
    EXPECT_LE(std::fabs(splash->getPosition().y - 300), 12.0f);
    // The two runs bracket the lifetime: still there at 0.45 s, gone at 0.55 s.
    harness.run(0.45f);
    EXPECT_TRUE(splash->getParent());
    harness.run(0.1f);
    EXPECT_FALSE(splash->getParent());
}

TEST_F(ShootsEffectsTest, SplashWithoutIsometricValueStaysOnTheMap) {
    // With a zero here, a vertical scatter divided by this value would be infinite or not a
    // number; the y must stay finite and within the usual 12.
    Config::shared().set("isometricValue", "0");
    auto made = effects("type:bullet");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(std::isfinite(made[0]->getPosition().y));
    EXPECT_LE(std::fabs(made[0]->getPosition().y - 300), 12.0f);
}

// Effects draw their jitter and rings from a generator of their own: a battle takes the same
// random numbers whether its hits are drawn or not.
TEST_F(ShootsEffectsTest, EffectsTakeNoNumberFromTheBattlesGenerator) {
    ImageManager::shared().loadPlist("images/effects/splash.plist", "splash");
    // Ice needs a radius and a slowing time on the shooter. Without them it would lay nothing and
    // this test would not exercise its random numbers.
    shooter->setRadius(100);
    shooter->getDamageParams().params[UnitDamageParams::kVelocity].time = 1.0f;
    // The first number after seed 77 is noted, then the seed is set again. If an effect drew from
    // this generator in between, the next number would be the second of the sequence and not the
    // expected one.
    compat::srand(77);
    const int expected = compat::rand();
    compat::srand(77);
    EXPECT_EQ(effects("type:bullet").size(), 1u);
    EXPECT_FALSE(effects("type:ice").empty());
    EXPECT_EQ(compat::rand(), expected);
}

// Facings 45, 135, 225 and 315 pick position0 to position3, and 90 falls to position0 like 45. The
// description leaves out position2, so at 225 the beam starts at the shooter's own point (0, 500).
TEST_F(ShootsEffectsTest, LaserStartsAtTheOffsetOfTheShootersFacing) {
    struct Case {
        uint32_t angle;
        Vec2 start;
    };
    const char* description = "type:laser,position0:5x6,position1:-5x6,position3:9x9,width:2,color:00FF00";
    for (const Case& c : {Case{45, Vec2(5, 506)}, Case{135, Vec2(-5, 506)}, Case{225, Vec2(0, 500)},
                          Case{315, Vec2(9, 509)}, Case{90, Vec2(5, 506)}}) {
        SCOPED_TRACE(c.angle);
        face(shooter, c.angle);
        auto made = effects(description);
        auto* laser = as<ShootsEffectLaser>(made);
        ASSERT_TRUE(laser);
        ASSERT_EQ(laser->getChildrenCount(), 1u);
        Node* beam = laser->getChildren().front();
        EXPECT_EQ(beam->getPosition(), c.start);
        EXPECT_FLOAT_EQ(beam->getScaleY(), 4.0f);
        // The beam is stretched to the distance between its start and a point 20 above the target.
        // From (5, 506) to (100, 320) that is 95 across and 186 down, about 208.9.
        EXPECT_FLOAT_EQ(beam->getScaleX(), c.start.distance(Vec2(100, 320)));
        EXPECT_EQ(beam->getColor(), Color3B(0, 255, 0));
        EXPECT_EQ(beam->getAnchorPoint(), Vec2(0, 0.5f));
    }
    // Without any parameters a laser is still made; it is there after 0.19 s and gone after 0.24
    // s.
    auto made = effects("type:laser");
    harness.run(0.19f);
    EXPECT_TRUE(made[0]->getParent());
    harness.run(0.05f);
    EXPECT_FALSE(made[0]->getParent());
}

TEST_F(ShootsEffectsTest, LightningUsesTheFacingOffsetAndAddsOneSparkPerTarget) {
    // Offsets are written as x and y joined by an "x", so "0x10" is no hexadecimal number: it
    // lifts the spark by 10, from (100, 300) to (100, 310).
    target->getParamCollection().set("body", "0x10");
    target->getParamCollection().set("electro_scale", "0.5");
    affect(target, UnitDamageParams::kElectro, 1, 5);
    face(shooter, 135);
    auto first = effects("type:lighting,offset135:3x4,offset:7x8,lifetime:0.3");
    ASSERT_EQ(first.size(), 2u);
    auto* bolt = as<ShootsEffectsLighting>(first, 0);
    auto* spark = as<ShootsEffectsElectro>(first, 1);
    ASSERT_TRUE(bolt && spark);
    // Facing 135 has an offset of its own, 3x4, which added to (0, 500) gives (3, 504). For 45
    // there is none, so the second shot below uses the general 7x8 and starts at (7, 508).
    EXPECT_EQ(bolt->getPosition(), Vec2(3, 504));
    EXPECT_EQ(bolt->getLocalZOrder(), 9999);
    EXPECT_EQ(spark->getPosition(), Vec2(100, 310));
    EXPECT_FLOAT_EQ(spark->getScaleX(), 0.5f);
    EXPECT_EQ(electroTargets().count(target), 1u);

    face(shooter, 45);
    auto second = effects("type:lighting,offset135:3x4,offset:7x8,lifetime:0.3");
    // The target is already registered as having a spark, so the second shot brings the bolt
    // alone.
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]->getPosition(), Vec2(7, 508));

    // The bolt follows the target while it lives.
    target->setPosition(Vec2(200, 300));
    harness.step(0.1f);
    EXPECT_EQ(spark->getPosition(), Vec2(200, 310));
    // With the earlier step this makes 0.4 s, past the bolt's 0.3. The spark does not share that
    // lifetime: it stays as long as the target is electrified.
    harness.run(0.3f);
    EXPECT_FALSE(bolt->getParent());
    EXPECT_TRUE(spark->getParent());

    // The spark goes with the electricity, and only then may a new one come.
    affect(target, UnitDamageParams::kElectro, 0, 0);
    harness.step(0.1f);
    EXPECT_FALSE(spark->getParent());
    // The list still holds the spark after it has left the map. That reference is dropped and a
    // step of no time is run before the registry is expected to be free of the target.
    first.clear();
    harness.step(0);
    EXPECT_EQ(electroTargets().count(target), 0u);
    affect(target, UnitDamageParams::kElectro, 1, 5);
    EXPECT_EQ(effects("type:lighting").size(), 2u);
}

TEST_F(ShootsEffectsTest, SparkWithoutScaleIsInvisibleButTakesTheTarget) {
    // No "electro_scale" is set on this target, so the scale comes out as 0, yet the target is
    // registered like one with a visible spark.
    affect(target, UnitDamageParams::kElectro, 1, 5);
    auto made = effects("type:lighting");
    auto* spark = as<ShootsEffectsElectro>(made, 1);
    ASSERT_TRUE(spark);
    EXPECT_FLOAT_EQ(spark->getScaleX(), 0.0f);
    EXPECT_EQ(electroTargets().count(target), 1u);
    // A resistant or unelectrified target gets none.
    IntrusivePtr<Unit> other = unit("other", Unit::kTypeCreep, Vec2(50, 50));
    // Refused first for want of electricity; after that the state is set but a resistance of 0.6
    // refuses it again. Both cases give null.
    EXPECT_FALSE(ShootsEffectsElectro::create(other, Vec2::ZERO, 1, ""));
    affect(other, UnitDamageParams::kElectro, 1, 5);
    other->getDamageParams().params[UnitDamageParams::kElectro].resist = 0.6f;
    EXPECT_FALSE(ShootsEffectsElectro::create(other, Vec2::ZERO, 1, ""));
}

TEST_F(ShootsEffectsTest, BoltWithoutAFirstFrameIsNotStretchedToInfinity) {
    // Without electricity no spark joins, so the bolt is the only effect looked at.
    affect(target, UnitDamageParams::kElectro, 0, 0);
    auto made = effects("type:lighting,animatepath:ini/effects/bolt_anim.xml,lifetime:1");
    auto* bolt = as<ShootsEffectsLighting>(made);
    ASSERT_TRUE(bolt);
    harness.step(0.1f);
    EXPECT_TRUE(std::isfinite(bolt->getScaleX()));
    // A bolt is stretched by the distance to the target over its own width. With no frame that
    // width is 0, so the scale has to stay at 1.
    EXPECT_FLOAT_EQ(bolt->getScaleX(), 1.0f);
}

TEST_F(ShootsEffectsTest, FlamesBurnUnderTheTargetOncePerTargetUntilTheFireEnds) {
    target->getParamCollection().set("fire_pos", "0x4");
    target->getParamCollection().set("fire_scale", "2");
    // The target is not burning yet, so there is nothing to show; the fire state has to be set
    // before the effect is made.
    EXPECT_TRUE(effects("type:fire").empty());
    affect(target, UnitDamageParams::kFire, 3, 5);
    auto made = effects("type:fire,animatepath:ignored.xml");
    auto* fire = as<ShootsEffectsFire>(made);
    ASSERT_TRUE(fire);
    EXPECT_EQ(fire->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(fire->getPosition(), Vec2(100, 304));
    EXPECT_FLOAT_EQ(fire->getScaleX(), 2.0f);
    EXPECT_EQ(fireTargets().count(target), 1u);
    EXPECT_TRUE(effects("type:fire").empty());
    // The spark registry is a different one.
    EXPECT_EQ(electroTargets().count(target), 0u);

    target->setLocalZOrder(-300);
    harness.step(0.1f);
    // The flames take the target's depth less 2 at each step, which keeps them behind it as it
    // moves: -300 gives -302.
    EXPECT_EQ(fire->getLocalZOrder(), -302);
    // The fire state still has its value and time here, so it is the target's death alone that
    // puts the flames out.
    target->setHealth(0);
    harness.step(0.1f);
    EXPECT_FALSE(fire->getParent());
    made.clear();
    harness.step(0);
    EXPECT_EQ(fireTargets().count(target), 0u);
}

TEST_F(ShootsEffectsTest, FreezingStacksAndGivesTheSkinBackWhenItEnds) {
    // The effect finds these two children by name and swaps which one is visible, so the names
    // must match exactly.
    IntrusivePtr<Node> skin = Node::create();
    skin->setName("skin");
    target->addChild(skin);
    IntrusivePtr<Node> frozenSkin = Node::create();
    frozenSkin->setName("freezing_skin");
    frozenSkin->setVisible(false);
    target->addChild(frozenSkin);
    target->getParamCollection().set("freezing_pos", "1x2");

    EXPECT_TRUE(effects("type:freezing").empty());
    // Freezing depends on the slowing state. Unlike fire and sparks it is not limited to one per
    // target, so both calls below succeed.
    affect(target, UnitDamageParams::kVelocity, 0.5f, 3);
    auto first = effects("type:freezing,z:4,center:0.5x0.5");
    auto second = effects("type:freezing");
    auto* a = as<ShootsEffectsFreezing>(first);
    auto* b = as<ShootsEffectsFreezing>(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getLocalZOrder(), 4);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(b->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(a->getPosition(), Vec2(101, 302));
    EXPECT_FALSE(skin->isVisible());
    EXPECT_TRUE(frozenSkin->isVisible());
    target->setLocalZOrder(-300);
    harness.step(0.1f);
    // Each piece keeps its own offset from the target's depth: the given z of 4 makes -300 into
    // -296, the default of -2 makes it -298.
    EXPECT_EQ(a->getLocalZOrder(), -296);
    EXPECT_EQ(b->getLocalZOrder(), -298);

    // The normal skin comes back as soon as one piece goes, even though the second is still on the
    // map.
    a->removeFromParent();
    first.clear();
    EXPECT_TRUE(skin->isVisible());
    EXPECT_FALSE(frozenSkin->isVisible());
    EXPECT_TRUE(b->getParent());

    // "hideunit:no" leaves the skin shown.
    auto shown = effects("type:freezing,hideunit:no");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(skin->isVisible());
    // Only the time is zero here and the value stays 0.5; the time running out is enough to end
    // the freezing.
    affect(target, UnitDamageParams::kVelocity, 0.5f, 0);
    harness.step(0.1f);
    EXPECT_FALSE(b->getParent());
}

TEST_F(ShootsEffectsTest, IceLiesOnTheRoutesAndIsRenewedByTheNextHit) {
    shooter->setRadius(100);
    // The shooter's slowing time becomes the lifetime of the ice, here 1 s.
    shooter->getDamageParams().params[UnitDamageParams::kVelocity].time = 1.0f;
    auto made = effects("type:ice");
    ASSERT_FALSE(made.empty());
    ASSERT_EQ(iceByShooter().count(shooter), 1u);
    EXPECT_EQ(iceByShooter()[shooter].size(), made.size());
    for (const auto& node : made) {
        auto* piece = dynamic_cast<ShootsEffectsIce*>(node.get());
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->getLocalZOrder(), -9999);
        // On the sea route through the shooter (y 500), within 20.
        EXPECT_LE(std::fabs(piece->getPosition().y - 500), 20.0f);
        // A piece is created fully transparent and gets its opacity from the steps that follow.
        EXPECT_EQ(piece->getOpacity(), 0);
    }
    auto* piece = dynamic_cast<ShootsEffectsIce*>(made.front().get());
    harness.run(0.5f);
    EXPECT_NEAR(piece->getOpacity(), 100, 2);   // 0.5 s left of 1 s

    // A new hit renews every piece and lays none.
    shooter->getDamageParams().params[UnitDamageParams::kVelocity].time = 2.0f;
    // The shooter already has ice, so the call returns an empty list and resets the duration and
    // elapsed time of the pieces that lie there.
    EXPECT_TRUE(createShootsEffects(shooter, target, "type:ice").empty());
    EXPECT_FLOAT_EQ(piece->duration, 2.0f);
    EXPECT_FLOAT_EQ(piece->elapsed, 0.0f);
    harness.run(0.5f);
    // 1.5 s of 2 are left. Opacity follows the seconds left and not the share of the lifetime:
    // half a second gave 100, and from a full second up it holds at 200.
    EXPECT_EQ(piece->getOpacity(), 200);
    harness.run(1.6f);
    EXPECT_FALSE(piece->getParent());
    // The list still holds the pieces, so the shooter's entry goes when they leave the map and
    // does not wait for them to be destroyed.
    EXPECT_EQ(iceByShooter().count(shooter), 0u);
}

TEST_F(ShootsEffectsTest, IceNeedsARouteAndARadiusBeyondTheFirstRing) {
    shooter->getDamageParams().params[UnitDamageParams::kVelocity].time = 1.0f;
    shooter->setRadius(0);
    EXPECT_TRUE(effects("type:ice").empty());
    // A shot that lays nothing must not leave an empty entry behind, or the shooter would count as
    // having ice to renew.
    EXPECT_EQ(iceByShooter().count(shooter), 0u);
    // Far from the sea route, and sky routes do not count.
    shooter->setRadius(100);
    // At (0, 0) the shooter stands right on the sky route while the sea route is 500 away, beyond
    // the radius of 100.
    shooter->setPosition(Vec2(0, 0));
    EXPECT_TRUE(effects("type:ice").empty());
    EXPECT_EQ(iceByShooter().count(shooter), 0u);

    std::vector<Vec2> points;
    // The centre is passed in separately, so the layout works round (0, 500) on the sea route
    // although the shooter still stands at (0, 0).
    layoutIcePieces(shooter, Vec2(0, 500), 100, points, 20);
    for (const Vec2& p : points) EXPECT_LE(std::fabs(p.y - 500), 20.0f);
    EXPECT_FALSE(points.empty());
}

TEST_F(ShootsEffectsTest, HealingGlowRisesFromWhereTheTargetStoodForASecond) {
    auto made = effects("type:medic,animation:blue");
    auto* glow = as<ShootsEffectHealing>(made);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->getLocalZOrder(), 999);
    EXPECT_EQ(glow->getAnchorPoint(), Vec2(0.5f, 0));
    // The target is moved away after the glow was made. An x still at 100 shows that the glow
    // keeps its starting point and does not follow.
    target->setPosition(Vec2(500, 500));
    harness.run(0.5f);
    EXPECT_NEAR(glow->getPosition().x, 100, 0.001f);
    EXPECT_GT(glow->getPosition().y, 300);
    // Together the two runs make 1.05 s, just past the glow's lifetime.
    harness.run(0.55f);
    EXPECT_FALSE(glow->getParent());
}

TEST_F(ShootsEffectsTest, CustomEffectIsTheDescribedNodeAtTheTarget) {
    auto made = effects("type:custom,effect:ini/effects/custom.xml");
    ASSERT_EQ(made.size(), 1u);
    // The name comes from the description file, which shows that the node was built from it and
    // then placed at the target.
    EXPECT_EQ(made[0]->getName(), "custom_effect");
    EXPECT_EQ(made[0]->getPosition(), Vec2(100, 300));
}

// A battle's effects do not outlive it: the map layer empties the registries as it goes.
TEST_F(BattleScreenTest, EndingABattleEmptiesTheEffectRegistries) {
    ASSERT_TRUE(open(0));
    startFromSelector();
    IntrusivePtr<Unit> tower = battletest::makePlainUnit(board(), "icer", Unit::kTypeTower, Vec2(0, 500));
    tower->setRadius(100);
    // 30 seconds is far longer than this test runs, so the ice cannot expire by itself and an
    // empty registry at the end must come from the battle closing.
    tower->getDamageParams().params[UnitDamageParams::kVelocity].time = 30.0f;
    layer()->getObjects()->addChild(tower);
    layer()->addShootEffects(tower, tower, "type:ice");
    ASSERT_EQ(iceByShooter().count(tower), 1u);
    // Added at their depth, with their own z given back.
    for (const auto& piece : iceByShooter()[tower]) {
        EXPECT_EQ(piece->getParent(), layer()->getObjects());
        EXPECT_EQ(piece->getLocalZOrder(), -9999);
    }
    // The scene is held by the director and by the fixture. Both references have to go, with a
    // step after each, before the map layer can be destroyed and the registries checked.
    Director::getInstance()->popScene();
    harness.step(0);
    scene.reset();
    harness.step(0);
    EXPECT_TRUE(iceByShooter().empty());
    EXPECT_TRUE(electroTargets().empty());
}

} // namespace
} // namespace battlescreentest
