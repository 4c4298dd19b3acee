// The slider's textures by image name and its callback; the skeletal animation node's
// properties, collected until both files are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "framework/factory/Factory.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/SpineNode.h"
#include "framework/services/ImageManager.h"
#include "framework/widgets/znSlider.h"
#include "testing/Harness.h"

using namespace cocos2d;

namespace {

platform::test::HarnessOptions options() {
    platform::test::HarnessOptions o;
    // One root serves the image and atlas names, the other the bare skeleton and atlas file names,
    // so both fixtures can share these options.
    o.resourceRoots = {"tests/fixtures/framework/images", "tests/fixtures/spine"};
    return o;
}

// Raises any of the engine slider's events.
class ProbeSlider : public znSlider {
public:
    // Calls the engine slider's protected callback directly, without a touch. It relies on
    // znSlider having installed its own handler there.
    void raise(EventType type) { _eventCallback(this, type); }
};

class SliderTest : public ::testing::Test {
protected:
    platform::test::Harness harness{options()};
};

TEST_F(SliderTest, TexturesAreFramesOfTheImageManagerElseFiles) {
    ImageManager::shared().loadPlist("images/a.plist", "ui");
    // The name counts as a frame because an atlas is loaded under the "ui" prefix. The same frame
    // name without its prefix is treated as a file, as is a path.
    EXPECT_EQ(ui::Widget::TextureResType::PLIST, znSlider::textureTypeFor("ui::coin"));
    EXPECT_EQ(ui::Widget::TextureResType::LOCAL, znSlider::textureTypeFor("images/ball.png"));
    EXPECT_EQ(ui::Widget::TextureResType::LOCAL, znSlider::textureTypeFor("coin"));

    IntrusivePtr<znSlider> slider =
        znSlider::create("images/bar.png", "ui::hero", "ui::coin", "images/ball.png", "", nullptr);
    ASSERT_TRUE(slider);
    EXPECT_EQ(Size(100, 10), slider->getContentSize());
    ASSERT_NE(nullptr, slider->getSlidBallRenderer());
    // The ball starts as the 8x8 atlas frame, then changes to a 10x10 file, so one slider can mix
    // both sources and switch between them.
    EXPECT_EQ(Size(8, 8), slider->getSlidBallRenderer()->getContentSize());
    slider->setBallNormalTexture("images/ball.png");
    EXPECT_EQ(Size(10, 10), slider->getSlidBallRenderer()->getContentSize());
}

TEST_F(SliderTest, AnAtlasLoadedAgainGivesTheSliderItsNewFrame) {
    ImageManager& images = ImageManager::shared();
    images.loadPlist("images/a.plist", "ui");
    IntrusivePtr<znSlider> slider = znSlider::create();
    // The same name is set before and after the reload. The frame is 8x8 in the first atlas and
    // 6x6 in the second, so a slider that skipped a repeated name or kept the old frame would
    // still show 8x8.
    slider->setBallNormalTexture("ui::coin");
    images.unload("ui");
    images.loadPlist("images/b.plist", "ui");
    slider->setBallNormalTexture("ui::coin");
    EXPECT_EQ(Size(6, 6), slider->getSlidBallRenderer()->getContentSize());
}

TEST_F(SliderTest, TheCallbackHearsPercentChangesOnly) {
    IntrusivePtr<ProbeSlider> slider = make<ProbeSlider>("images/bar.png", "", "images/ball.png", "", "",
                                                         znSlider::Callback());
    ASSERT_TRUE(slider);
    slider->raise(ui::Slider::EventType::ON_PERCENTAGE_CHANGED);   // no callback: ignored

    std::vector<Ref*> senders;
    slider->setCallback([&senders](Ref* sender) { senders.push_back(sender); });
    slider->raise(ui::Slider::EventType::ON_SLIDEBALL_DOWN);
    slider->raise(ui::Slider::EventType::ON_SLIDEBALL_UP);
    slider->raise(ui::Slider::EventType::ON_SLIDEBALL_CANCEL);
    EXPECT_TRUE(senders.empty());
    slider->raise(ui::Slider::EventType::ON_PERCENTAGE_CHANGED);
    ASSERT_EQ(1u, senders.size());
    // The callback receives the slider itself as the sender.
    EXPECT_EQ(slider.get(), senders.front());

    // A touch on the bar reports through the same filter; a quiet setPercent does not.
    slider->setPercent(30);
    EXPECT_EQ(1u, senders.size());
    // The bar is 100 points wide, so a touch at local x 75 gives 75 percent. The point is
    // converted because onTouchAt takes world coordinates.
    slider->onTouchAt(slider->convertToWorldSpace(Vec2(75, 5)));
    EXPECT_EQ(2u, senders.size());
    EXPECT_EQ(75, slider->getPercent());
}

TEST_F(SliderTest, TheFactoryMakesSlidersAndSpineNodes) {
    // Building as Node and casting back checks the concrete type the factory registered for each
    // tag.
    EXPECT_NE(nullptr, dynamic_cast<znSlider*>(Factory::shared().build<Node>("slider").get()));
    EXPECT_NE(nullptr, dynamic_cast<SpineNode*>(Factory::shared().build<Node>("spine").get()));
}

class SpineNodeTest : public ::testing::Test {
protected:
    // Name of the animation playing on track 0, or an empty string when the track has none, so a
    // failed check prints a mismatch instead of dereferencing null.
    std::string current() {
        spTrackEntry* entry = node->getCurrent(0);
        return entry && entry->animation ? entry->animation->name : "";
    }

    platform::test::Harness harness{options()};
    // Declared after the harness, so the node is created once the harness is up and destroyed
    // before it goes down.
    IntrusivePtr<SpineNode> node = SpineNode::create();
};

TEST_F(SpineNodeTest, PropertiesWaitForBothFiles) {
    // The result says whether the node takes the property, not whether it has been applied: there
    // is no skeleton to play on yet.
    EXPECT_TRUE(node->setProperty("spinePlay", "walk"));
    EXPECT_TRUE(node->setProperty("spineFlipX", "yes"));
    EXPECT_TRUE(node->setProperty("spineSkeleton", "missing.json"));
    // Until the atlas is known nothing is read, so a later skeleton name simply replaces the
    // earlier one, and the missing file does no harm.
    EXPECT_TRUE(node->setProperty("spineSkeleton", "hero.json"));
    EXPECT_FALSE(node->isLoaded());
    EXPECT_TRUE(node->setProperty("spineAtlas", "hero.atlas"));
    ASSERT_TRUE(node->isLoaded());
    EXPECT_EQ("hero.json", node->getSkeletonFile());
    // The animation and the flip given before the files take effect on loading.
    EXPECT_EQ("walk", current());
    EXPECT_EQ(1, node->getSkeleton()->flipX);
}

TEST_F(SpineNodeTest, LoadedPropertiesAndTheOnesItDoesNotTake) {
    xmlLoader::setMacro("skin", "gold");
    // The files come in the opposite order to the test above; whichever arrives second triggers
    // the load.
    node->setProperty("spineAtlas", "hero.atlas");
    node->setProperty("spineSkeleton", "hero.json");
    ASSERT_TRUE(node->isLoaded());

    EXPECT_TRUE(node->setProperty("spinePlay", "idle"));
    EXPECT_TRUE(node->setProperty("spineNext", "attack"));
    // spineNext queues behind the current animation instead of replacing it, so track 0 still
    // reports idle.
    EXPECT_EQ("idle", current());
    // The value goes through macro expansion, so ##skin## becomes gold before the skin is looked
    // up.
    EXPECT_TRUE(node->setProperty("spineSkin", "##skin##"));
    EXPECT_EQ(std::string("gold"), node->getSkeleton()->skin ? node->getSkeleton()->skin->name : "");
    EXPECT_TRUE(node->setProperty("spineDebugBones", "yes"));
    EXPECT_TRUE(node->getDebugBonesEnabled());
    EXPECT_TRUE(node->setProperty("spineDebugSlots", "true"));
    EXPECT_TRUE(node->getDebugSlotsEnabled());

    // Once loaded, the node refuses another skeleton. It also returns false for names it does not
    // handle.
    EXPECT_FALSE(node->setProperty("spineSkeleton", "hero.json"));
    EXPECT_FALSE(node->setProperty("spineUnknown", "1"));
    EXPECT_FALSE(node->setProperty("pos", "1x1"));
    // Macros are shared by the whole process, so this one must not reach later tests.
    xmlLoader::removeMacro("skin");
}

TEST_F(SpineNodeTest, MixTimeSetsEveryOrderedPairOfAnimations) {
    // Set before either file, so the mix time has to be kept and applied to the animations once
    // they are loaded.
    node->setProperty("spineMixTime", "0.25");
    node->setProperty("spineSkeleton", "hero.json");
    node->setProperty("spineAtlas", "hero.atlas");
    const std::vector<std::string> names = {"idle", "walk", "attack"};
    int mixes = 0;
    for (const std::string& from : names) {
        for (const std::string& to : names) {
            // Mixes are directional: idle to walk and walk to idle are separate entries. Three
            // animations give 3 * 2 = 6 pairs.
            if (from == to) continue;
            EXPECT_FLOAT_EQ(0.25f, node->getMix(from, to)) << from << "->" << to;
            ++mixes;
        }
    }
    EXPECT_EQ(6, mixes);
}

TEST_F(SpineNodeTest, StaysCloseToRealTimeAtAnyGameSpeed) {
    node->setProperty("spineSkeleton", "hero.json");
    node->setProperty("spineAtlas", "hero.atlas");
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    struct Case {
        float speed;
        float realTimeRate;
    };
    // The rate seen on screen is the scheduler's speed times the node's own time scale. At speed 2
    // the node slows itself to about 0.515, giving 1.0303; at speed 0.5 it speeds up to about
    // 1.889, giving 0.9444.
    for (const Case& c : {Case{1.0f, 1.0f}, Case{2.0f, 1.0303f}, Case{0.5f, 0.9444f}}) {
        scheduler->setTimeScale(c.speed);
        // A zero step lets the node recompute its time scale for the new speed without advancing
        // the animation.
        node->update(0);
        EXPECT_NEAR(c.realTimeRate, c.speed * node->getTimeScale(), 1e-3) << c.speed;
    }
    // The speed belongs to the director's scheduler, not to the node, so it is put back to normal.
    scheduler->setTimeScale(1);
}

} // namespace
