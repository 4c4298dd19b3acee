// The small HUD widgets: the hero button's health bar and life events, the wave icon's delay,
// countdown, early start, margins and arrow, and the unit info icon opening its window.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "battle/units/Hero.h"
#include "battlescreen/HeroButton.h"
#include "battlescreen/UnitInfoIcon.h"
#include "battlescreen/WaveIcon.h"
#include "framework/loader/XmlLoader.h"
#include "framework/services/Config.h"
#include "tests/battlescreen/HudTestUtil.h"

using namespace cocos2d;
using hudtest::HudTest;

namespace {

using HeroButtonTest = HudTest;

// Tries the small widgets one at a time, put straight into the scene without a GameInterface
// around them. The hero button comes from its XML and follows a hero made by the board; its life
// events are called directly and leave records that count() reads. The wave icon gets a callback
// that stores its activations, and time moves on in frames of 0.1 s: hidden first, then counting
// down, then the callback. The unit info icon is tapped through the injected input and gives way
// to its window.
TEST_F(HeroButtonTest, TheBarShowsTheHeroHealthShare) {
    IntrusivePtr<HeroButton> button = xmlLoader::loadNode<HeroButton>("ini/gamescene/herobutton.xml");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->getHealthBar());
    scene->addChild(button.get());
    IntrusivePtr<Hero> hero = board->createHero("hero_a", Vec2(100, 100));
    ASSERT_TRUE(hero);
    EXPECT_FLOAT_EQ(hero->getMaxHealth(), 120.0f);
    button->setHero(hero.get());
    // 30 of the maximum of 120 is a quarter, so the bar should read 25. A frame runs first, giving
    // the button an update before the bar is read.
    hero->setHealth(30);
    frame();
    EXPECT_FLOAT_EQ(button->getHealthBar()->getPercentage(), 25.0f);
    EXPECT_EQ(button->getHero().get(), hero.get());
}

TEST_F(HeroButtonTest, LifeEventsRunTheirListsAndTrackDeath) {
    IntrusivePtr<HeroButton> button = xmlLoader::loadNode<HeroButton>("ini/gamescene/herobutton.xml");
    ASSERT_TRUE(button);
    struct Step {
        void (HeroButton::*op)();
        const char* record;
        bool dead;
    };
    // The steps run on one button and build on each other. The second onSpawn comes while the hero
    // is dead and leaves it dead: in this sequence only onAlive and onHeroDestroyed clear the
    // flag.
    const Step steps[] = {{&HeroButton::onSpawn, "on_spawn", false},
                          {&HeroButton::onDie, "on_die", true},
                          {&HeroButton::onSpawn, "on_spawn", true},
                          {&HeroButton::onAlive, "on_alive", false},
                          {&HeroButton::onDie, "on_die", true},
                          {&HeroButton::onHeroDestroyed, "on_herodestroy", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.record);
        // Cleared before each step, so an event that occurs twice in the table still counts 1.
        records().clear();
        (button.get()->*step.op)();
        EXPECT_EQ(count(step.record), 1);
        EXPECT_EQ(button->isDead(), step.dead);
    }
}

class WaveIconTest : public HudTest {
protected:
    // What the icon hands to its callback: the seconds it had been showing and the full delay. An
    // early start has shown below delay; a countdown that ran out has them about equal.
    struct Activation {
        float shown;
        float delay;
    };
    // Gives null when the icon cannot be created. A new icon replaces the one held in made but
    // does not take the old one out of the scene.
    WaveIcon* icon(const Vec2& entrance, float cooldown, float delay, int routeType = 1) {
        made = WaveIcon::create(nullptr, entrance, cooldown,
                                [this](WaveIcon*, float shown, float d) { activations.push_back({shown, d}); },
                                routeType, delay);
        if (made) scene->addChild(made.get());
        return made.get();
    }
    // Frames of 0.1 s until the time has passed.
    void run(float seconds) {
        // Rounded and not cut off: 19.9 times 10 may come out just under 199 as a float, and
        // cutting would lose a frame.
        const int frames = static_cast<int>(std::lround(seconds * 10));
        for (int i = 0; i < frames; ++i) frame(0.1f);
    }
    void TearDown() override {
        made.reset();
        HudTest::TearDown();
    }
    IntrusivePtr<WaveIcon> made;
    std::vector<Activation> activations;
};

TEST_F(WaveIconTest, HiddenForTheCooldownThenCountsDownTheDelayAndStartsTheWave) {
    WaveIcon* wave = icon(Vec2(600, 400), 20, 40);
    ASSERT_TRUE(wave);
    // The shorter of the cooldown 20 and the delay 40.
    EXPECT_EQ(wave->getAppearDelay(), 20.0f);
    EXPECT_EQ(wave->getButton()->getName(), "icon");
    run(19.9f);
    EXPECT_FALSE(wave->isVisible());
    EXPECT_FALSE(wave->isCountdownStarted());
    // Together with the run before, this makes about 20.2 s, just past the appear delay.
    run(0.3f);
    EXPECT_TRUE(wave->isVisible());
    EXPECT_TRUE(wave->isCountdownStarted());
    // Half of the 40 s delay. The tolerance allows for the frames between appearing and this run.
    run(20);
    EXPECT_NEAR(wave->getCountdown()->getPercentage(), 50.0f, 1.0f);
    EXPECT_TRUE(activations.empty());
    run(20.1f);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_NEAR(activations[0].shown, 40.0f, 0.25f);
    EXPECT_EQ(activations[0].delay, 40.0f);
}

TEST_F(WaveIconTest, ATapStartsTheWaveEarlyWithTheTimeShown) {
    WaveIcon* wave = icon(Vec2(600, 400), 20, 40);
    ASSERT_TRUE(wave);
    run(20.05f);
    ASSERT_TRUE(wave->isVisible());
    // Counted from the icon's appearance, not its creation: the 20 s spent hidden are not part of
    // the time reported.
    run(10);
    tapNode(wave->getButton());
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_NEAR(activations[0].shown, 10.0f, 0.25f);
    EXPECT_EQ(activations[0].delay, 40.0f);
}

TEST_F(WaveIconTest, AppearsAfterTheShorterOfDelayAndCooldown) {
    WaveIcon* wave = icon(Vec2(600, 400), 20, 5);
    ASSERT_TRUE(wave);
    run(4.9f);
    EXPECT_FALSE(wave->isVisible());
    run(0.3f);
    EXPECT_TRUE(wave->isVisible());
}

TEST_F(WaveIconTest, AFinishedWaveShowsAWaitingIconAtOnce) {
    WaveIcon* wave = icon(Vec2(600, 400), 20, 40);
    ASSERT_TRUE(wave);
    run(3);
    // Only 3 s have passed; this lifts the elapsed time to the appear delay of 20, so the next
    // frames show the icon.
    wave->raiseElapsed(wave->getAppearDelay());
    run(0.2f);
    EXPECT_TRUE(wave->isVisible());
    EXPECT_TRUE(wave->isCountdownStarted());
}

TEST_F(WaveIconTest, ForceHideKeepsItHiddenWithoutCountdown) {
    WaveIcon* wave = icon(Vec2(600, 400), 1, 40);
    ASSERT_TRUE(wave);
    // With a cooldown of 1 the icon would otherwise be showing long before the 5 s below are over.
    EXPECT_TRUE(wave->setProperty("forcehide", "yes"));
    run(5);
    EXPECT_FALSE(wave->isVisible());
    EXPECT_FALSE(wave->isCountdownStarted());
}

TEST_F(WaveIconTest, ClampedToTheMarginsWithTheArrowTowardTheEntrance) {
    // The icon keeps 150 from the sides and 120 from top and bottom, so x stays within 150 to 1216
    // and y within 120 to 648. An entrance at (-500, 2000) lands on (150, 648), while (700, 300)
    // is inside and stays.
    struct Case {
        Vec2 entrance;
        Vec2 position;
    };
    // The design is 1366 x 768.
    const Case cases[] = {{Vec2(-500, 2000), Vec2(150, 648)},
                          {Vec2(3000, -40), Vec2(1216, 120)},
                          {Vec2(700, 300), Vec2(700, 300)}};
    for (const Case& c : cases) {
        WaveIcon* wave = icon(c.entrance, 20, 40);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->getPosition(), c.position);
        const Vec2 toEntrance = c.entrance - c.position;
        // An entrance inside the margins coincides with the icon, and then there is no direction
        // to test.
        if (toEntrance != Vec2::ZERO) {
            // Node rotation runs clockwise in degrees while atan2 runs counter-clockwise in
            // radians, hence the minus and the factor. From (1216, 120) to (3000, -40) the angle
            // is about -5.1 degrees, so the arrow turns by +5.1.
            const float expected = -std::atan2(toEntrance.y, toEntrance.x) * 180.0f / static_cast<float>(M_PI);
            EXPECT_NEAR(wave->getArrow()->getRotation(), expected, 0.01f);
        }
        // The scene would otherwise keep this icon when the next case replaces made.
        made->removeFromParent();
    }
}

TEST_F(WaveIconTest, SkyRoutesTakeTheirOwnImageAndMissingImagesFail) {
    WaveIcon* sky = icon(Vec2(600, 400), 20, 40, 2);
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->getButton()->getImageNormal(), "images/gamescene/wave_direction0.png");
    WaveIcon* earth = icon(Vec2(600, 400), 20, 40, 1);
    ASSERT_TRUE(earth);
    EXPECT_EQ(earth->getButton()->getImageNormal(), "images/gamescene/wave_direction1.png");
    // Points the image folder at a place without images: creation must then fail as a whole and
    // not give an icon without a picture.
    Config::shared().set("resourceGameSceneFolder", "images/none/");
    EXPECT_FALSE(icon(Vec2(600, 400), 20, 40));
}

TEST_F(WaveIconTest, AnActivationWithoutCallbackDoesNothing) {
    IntrusivePtr<WaveIcon> wave = WaveIcon::create(nullptr, Vec2(600, 400), 0, WaveIcon::StartCallback(), 1, 0);
    ASSERT_TRUE(wave);
    // The callback is empty, so activating must skip the call.
    wave->activate();
    // A wave without a delay fills its ring at once.
    scene->addChild(wave.get());
    frame(0.1f);
    frame(0.1f);
    // With a delay of 0 there is no share of time to work out, so the ring has to read full.
    EXPECT_EQ(wave->getCountdown()->getPercentage(), 100.0f);
}

using UnitInfoIconTest = HudTest;

TEST_F(UnitInfoIconTest, ATapOpensTheUnitWindowAndRemovesTheIcon) {
    IntrusivePtr<UnitInfoIcon> icon = UnitInfoIcon::create("creep_x");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->getInfoFile(), "ini/tutorial/units/creep_x.xml");
    // The icon's init list runs during create(), before it has a parent.
    EXPECT_EQ(count("icon_oninit"), 1);
    icon->setPosition(Vec2(400, 300));
    scene->addChild(icon.get());
    frame();
    Node* button = icon->getChildByName("button");
    ASSERT_TRUE(button);
    tapNode(button);
    EXPECT_EQ(count("creep_x_info"), 1);
    // The test's own pointer keeps the icon alive after it leaves the scene, so its parent can
    // still be asked for.
    EXPECT_EQ(icon->getParent(), nullptr);
}

} // namespace
