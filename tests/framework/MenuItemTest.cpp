// The framework's button: state images by name, labels fitted onto them, the press effect, the
// activation road (sound, callback, "activated", observers), its touch rectangle and hot keys.
#include "framework/widgets/znMenuItem.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LabelTTF.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "framework/services/ImageManager.h"
#include "base/EventKeyboard.h"
#include "base/Input.h"
#include "framework/factory/Factory.h"
#include "framework/services/HotkeyTable.h"
#include "framework/services/KeyboardListener.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "testing/RecordingRenderer.h"
#include "LoaderTestUtil.h"
#include "WidgetTestUtil.h"

using namespace cocos2d;

namespace {

using KeyCode = EventKeyboard::KeyCode;
// Many expected numbers below come from these two sizes: the centre of the first is (50, 20) and
// that of the second (80, 30).
const char* kButton = "images/button.png";   // 100 x 40
const char* kWide = "images/wide.png";       // 160 x 60

// Registers the test types so that a record element in an event list builds a RecordCommand. The
// records live in a static list that outlasts each test, so they are cleared before every one.
class MenuItemTest : public widgettest::WidgetTest {
protected:
    MenuItemTest() {
        loadertest::registerTestTypes();
        loadertest::records().clear();
    }
    // The hot key table is static too; without this, bindings loaded by one test would reach the
    // items of the next.
    ~MenuItemTest() override { HotkeyTable::clear(); }

    // The document is destroyed on return, while the events fire later, so the item has to build
    // its commands during this call and not hold on to XML nodes.
    static void loadEvents(znMenuItem* item, const char* xml) {
        pugi::xml_document doc;
        doc.load_string(xml);
        item->loadEvents(doc.document_element());
    }
};

// ---------------------------------------------------------------- images and labels

TEST_F(MenuItemTest, ImagesAreCentredOnTheNormalImageAndGiveTheItemItsSize) {
    // The first three arguments are the normal, selected and disabled images, the fifth is the
    // label's text and the last is the callback. An empty image name leaves that state without an
    // image.
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, "", "", "", nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), Size(100, 40));
    Node* normal = item->getNormalImage();
    Node* selected = item->getSelectedImage();
    ASSERT_TRUE(normal && selected);
    EXPECT_EQ(normal->getName(), "normal");
    EXPECT_EQ(selected->getName(), "selected");
    for (Node* image : {normal, selected}) {
        EXPECT_EQ(image->getAnchorPoint(), Vec2(0.5f, 0.5f));
        // The selected image is 160 x 60, yet it sits at (50, 20), the centre of the normal image,
        // and not at its own (80, 30).
        EXPECT_EQ(image->getPosition(), Vec2(50, 20));
    }
    EXPECT_EQ(item->getDisabledImage(), nullptr);
}

TEST_F(MenuItemTest, ReplacingTheNormalImageKeepsItsChildrenAndTheLabel) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, "", "", "", "Play", nullptr);
    Node* oldImage = item->getNormalImage();
    IntrusivePtr<Label> label = item->getLabelNormal();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getParent(), oldImage);
    EXPECT_EQ(label->getPosition(), Vec2(50, 20));
    Node* badge = Node::create();
    badge->setName("badge");
    oldImage->addChild(badge);

    // Both children of the old image, the label and the badge, have to move to the new one before
    // the old image goes away.
    item->setImageNormal(kWide);
    Node* newImage = item->getNormalImage();
    ASSERT_NE(newImage, nullptr);
    EXPECT_NE(newImage, oldImage);
    EXPECT_EQ(newImage->getName(), "normal");
    EXPECT_EQ(item->getContentSize(), Size(160, 60));
    EXPECT_EQ(newImage->getPosition(), Vec2(80, 30));
    EXPECT_EQ(label->getParent(), newImage);
    EXPECT_EQ(newImage->getChildByName("text"), label.get());
    EXPECT_EQ(newImage->getChildByName("badge"), badge);
    // It keeps its place on the image.
    EXPECT_EQ(label->getPosition(), Vec2(50, 20));
    EXPECT_EQ(item->getLabelNormal(), label);
}

TEST_F(MenuItemTest, TheSameImageNameKeepsTheSprite) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, "", "", "", "", nullptr);
    Node* image = item->getNormalImage();
    item->setImageNormal(kButton);
    EXPECT_EQ(item->getNormalImage(), image);
}

TEST_F(MenuItemTest, AnUnknownImageLeavesTheStateEmptyAndDropsItsChildren) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kButton, "", "", "Go", nullptr);
    // The pointer keeps the label alive after its image is dropped, so its missing parent can be
    // checked below.
    IntrusivePtr<Label> label = item->getLabelSelected();
    ASSERT_TRUE(label);
    item->setImageSelected("images/missing.png");
    EXPECT_EQ(item->getSelectedImage(), nullptr);
    EXPECT_EQ(label->getParent(), nullptr);
    // The requested name is kept even though no sprite could be made from it.
    EXPECT_EQ(item->getImageSelected(), "images/missing.png");
}

TEST_F(MenuItemTest, AnAtlasFrameIsTakenBeforeAFile) {
    // A 30 x 20 frame of the wide image.
    ImageManager::shared().loadPlist("images/frames.plist", "frames");
    // The part before "::" is the name the sheet was loaded under, the part after it is the frame.
    // The short form of create takes just the normal image and the callback.
    IntrusivePtr<znMenuItem> item = znMenuItem::create("frames::small", nullptr);
    ASSERT_NE(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getContentSize(), Size(30, 20));
}

TEST_F(MenuItemTest, AnEmptyTextHidesEveryLabelAndATextShowsThem) {
    // All three states have an image here, but an empty text creates no label. The first text that
    // is not empty gives each of them one.
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, kButton, "", "", nullptr);
    EXPECT_FALSE(item->getLabelNormal());

    item->setText("Go");
    // The labels are fetched once and checked through all the changes, so they must be hidden and
    // shown again, not replaced.
    std::vector<Label*> labels = {item->getLabelNormal(), item->getLabelSelected(), item->getLabelDisabled()};
    for (Label* label : labels) {
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->getString(), "Go");
        EXPECT_EQ(label->getName(), "text");
    }
    item->setText("");
    for (Label* label : labels) EXPECT_FALSE(label->isVisible());
    item->setText("Again");
    for (Label* label : labels) EXPECT_TRUE(label->isVisible());
}

TEST_F(MenuItemTest, ALabelIsFittedInsideItsImage) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, "", "", "", nullptr);
    item->setText("A rather long caption for a small button");
    for (Label* label : {item->getLabelNormal().get(), item->getLabelSelected().get()}) {
        // Each label is measured against its own image. The box is 80% of both sides: 80 x 32 on
        // the normal image and 128 x 48 on the selected one.
        const Size image = label->getParent()->getContentSize();
        const Size shown(label->getContentSize().width * label->getScaleX(),
                         label->getContentSize().height * label->getScaleY());
        // Equal scales mean the text is shrunk without being distorted.
        EXPECT_NEAR(label->getScaleX(), label->getScaleY(), 1e-5);
        EXPECT_LE(shown.width, image.width * 0.8f + 0.01f);
        EXPECT_LE(shown.height, image.height * 0.8f + 0.01f);
        // Fit inside: one of the two sides touches the box.
        EXPECT_TRUE(std::abs(shown.width - image.width * 0.8f) < 0.01f ||
                    std::abs(shown.height - image.height * 0.8f) < 0.01f);
    }
}

// A panel button (cap insets set) is drawn nine-sliced and widens to hold its text with a margin;
// the text keeps the height the bare picture gives it. A short text leaves the picture's size.
TEST_F(MenuItemTest, APanelButtonWidensToItsTextAndDrawsItsPictureNineSliced) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kButton, "", "", "", nullptr);
    // The insets leave a border of 8 on every side of the 100 x 40 picture: 100 - 8 - 84 = 8 and
    // 40 - 8 - 24 = 8.
    item->setCapInsets(Rect(8, 8, 84, 24));
    item->setText("Go");
    EXPECT_EQ(Size(100, 40), item->getContentSize());

    item->setText("A rather long caption for a small button");
    const Size panel = item->getContentSize();
    for (Label* label : {item->getLabelNormal().get(), item->getLabelSelected().get()}) {
        ASSERT_NE(nullptr, label);
        EXPECT_EQ(panel, label->getParent()->getContentSize());
        // The text is scaled to 60% of the picture's height, 24 units, however long it is; the
        // width then follows from the text.
        EXPECT_NEAR(40 * 0.6f, label->getContentSize().height * label->getScaleY(), 0.01f);
        EXPECT_NEAR(label->getScaleX(), label->getScaleY(), 1e-5);
        const float shown = label->getContentSize().width * label->getScaleX();
        // The margin on each side is 0.35 of the height, 14 units, so the panel is 28 wider than
        // the text.
        EXPECT_NEAR(shown + 2 * 0.35f * 40, panel.width, 0.01f);
        // The text is centred on the widened panel; the height stays 40, so y stays 20.
        EXPECT_EQ(Vec2(panel.width / 2, 20), label->getPosition());
    }
    EXPECT_GT(panel.width, 150);
    EXPECT_EQ(40, panel.height);
    EXPECT_EQ(panel, item->rect().size);

    auto* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);
    // With the menu at the origin and the item anchored at its lower left corner, the drawn
    // corners can be read as panel coordinates.
    item->setAnchorPoint(Vec2::ZERO);
    menu->addChild(item);
    harness.step();
    std::vector<const platform::render::DrawRecord*> slices;
    const platform::render::DrawRecord* text = nullptr;
    for (const platform::render::DrawRecord& r : platform::render::lastFrame()) {
        if (r.node == item->getNormalImage()) slices.push_back(&r);
        if (r.node == item->getLabelNormal().get()) text = &r;
    }
    ASSERT_EQ(9u, slices.size());
    // Corners as drawn in the picture, the centre stretched to the panel.
    EXPECT_EQ(Vec2(0, 0), slices[0]->corners[0]);
    EXPECT_EQ(Vec2(8, 8), slices[0]->corners[2]);
    // Slice 4 is the centre one. Its far corner stops 8 short of the panel's edges, at panel.width
    // - 8 and 40 - 8 = 32, while slice 8 ends at the panel's own corner.
    EXPECT_EQ(Vec2(panel.width - 8, 32), slices[4]->corners[2]);
    EXPECT_EQ(Vec2(panel.width, 40), slices[8]->corners[2]);
    ASSERT_NE(nullptr, text);
    for (const Vec2& corner : text->corners) {
        // The text must stay clear of the 14 unit margin on both sides, with half a unit allowed
        // for the drawn quad.
        EXPECT_GE(corner.x, 0.35f * 40 - 0.5f);
        EXPECT_LE(corner.x, panel.width - 0.35f * 40 + 0.5f);
    }

    // Back to a fixed picture: the text is fitted into it again.
    item->setCapInsets(Rect());
    EXPECT_EQ(Size(100, 40), item->getContentSize());
    Label* label = item->getLabelNormal();
    EXPECT_LE(label->getContentSize().width * label->getScaleX(), 100 * 0.8f + 0.01f);
}

// ---------------------------------------------------------------- press effect

TEST_F(MenuItemTest, WithoutASelectedListPressingShrinksTheImages) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, "", "", "", nullptr);
    scene->addChild(item);
    int told = 0;
    // Observers are told about the press itself, at once, whether or not the scaling has finished.
    item->observerSelected.add(1, [&told] { ++told; });

    item->selected();
    EXPECT_EQ(told, 1);
    // The effect runs as a tagged action on each state image and not on the item, so the tag is
    // how to find it.
    EXPECT_NE(item->getNormalImage()->getActionByTag(znMenuItem::kPressActionTag), nullptr);
    EXPECT_NE(item->getSelectedImage()->getActionByTag(znMenuItem::kPressActionTag), nullptr);
    // Long enough for the shrinking to end at 0.8; after the release 0.25 seconds are enough to
    // return to 1.
    harness.run(0.35f);
    EXPECT_FLOAT_EQ(item->getNormalImage()->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(item->getSelectedImage()->getScale(), 0.8f);

    item->unselected();
    harness.run(0.25f);
    EXPECT_FLOAT_EQ(item->getNormalImage()->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(item->getSelectedImage()->getScale(), 1.0f);
}

TEST_F(MenuItemTest, ASelectedListReplacesThePressEffect) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, "", "", "", nullptr);
    item->setName("button");
    scene->addChild(item);
    loadEvents(item, R"(<events><event name="selected"><record id="down"/></event>
                                <event name="unselected"><record id="up"/></event></events>)");
    // The list for "selected" takes the place of the scaling, so after the same 0.35 seconds there
    // is no press action and the scale is still 1. The record also shows that the commands run
    // with the item as their context.
    item->selected();
    harness.run(0.35f);
    EXPECT_EQ(item->getNormalImage()->getActionByTag(znMenuItem::kPressActionTag), nullptr);
    EXPECT_FLOAT_EQ(item->getNormalImage()->getScale(), 1.0f);
    item->unselected();
    EXPECT_EQ(loadertest::records(), (std::vector<std::string>{"down@button", "up@button"}));
}

TEST_F(MenuItemTest, TheScaleEffectSwitchedOffLeavesTheImagesAlone) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, "", "", "", nullptr);
    scene->addChild(item);
    item->setScaleEffect(false);
    item->selected();
    harness.run(0.35f);
    EXPECT_FLOAT_EQ(item->getNormalImage()->getScale(), 1.0f);
}

// ---------------------------------------------------------------- activation

TEST_F(MenuItemTest, ActivationPlaysTheSoundThenCallsBackThenRunsActivatedThenTellsObservers) {
    std::vector<std::string> log;
    // Notes how many sounds and records exist at the moment of the call, which turns the order of
    // the steps into text that can be compared.
    auto mark = [&log](const std::string& who) {
        log.push_back(who + " sound=" + std::to_string(soundsPlayed().size()) +
                      " activated=" + std::to_string(loadertest::records().size()));
    };
    IntrusivePtr<znMenuItem> item =
        znMenuItem::create(kButton, "", "", "", "", [&](Ref* sender) { mark(sender ? "callback" : "no sender"); });
    item->setName("button");
    scene->addChild(item);
    loadEvents(item, R"(<events><event name="activated"><record id="done"/></event></events>)");
    item->observerActivated.add(1, [&] { mark("observer"); });

    item->onActivate(item);
    // The callback sees the sound already played but no record yet; the observer sees both. So the
    // "activated" list runs between the two.
    EXPECT_EQ(log, (std::vector<std::string>{"callback sound=1 activated=0", "observer sound=1 activated=1"}));
    ASSERT_EQ(soundsPlayed().size(), 1u);
    EXPECT_NE(soundsPlayed()[0].find("sound/click.wav"), std::string::npos);
}

TEST_F(MenuItemTest, ADelayedCallbackComesLaterWhileTheRestComesAtOnce) {
    int calls = 0;
    int told = 0;
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, [&](Ref*) { ++calls; });
    scene->addChild(item);
    item->setActivationDelay(0.5f);
    item->observerActivated.add(1, [&] { ++told; });

    item->onActivate(item);
    EXPECT_EQ(calls, 0);
    // Only the callback waits for the delay. The sound and the observers belong to the moment of
    // activation.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(soundsPlayed().size(), 1u);
    // 0.45 seconds is still short of the delay of 0.5; the next 0.1 brings the total to 0.55 and
    // passes it.
    harness.run(0.45f);
    EXPECT_EQ(calls, 0);
    harness.run(0.1f);
    EXPECT_EQ(calls, 1);

    // Stopping the item's actions first cancels the call.
    item->onActivate(item);
    // The pending callback is an action of the item, so anything that stops all of the item's
    // actions also loses the callback, though the sound and the observers have already had their
    // turn.
    item->stopAllActions();
    harness.run(0.6f);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuItemTest, WithoutACallbackOrASoundTheRestStillRuns) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, nullptr);
    item->setSound("");
    int told = 0;
    item->observerActivated.add(1, [&] { ++told; });
    // The item is in no scene here; without a delay activation does not need one.
    item->onActivate(item);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(MenuItemTest, ATapInAMenuActivatesAndACancelledTouchDoesNot) {
    int calls = 0;
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, [&](Ref*) { ++calls; });
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    item->setPosition(Vec2(300, 200));
    menu->addChild(item);
    scene->addChild(menu);
    harness.step();

    // The item covers x from 250 to 350 and y from 180 to 220, so the tap at (310, 205) lands on
    // it.
    platform::input::tap(Vec2(310, 205));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(soundsPlayed().size(), 1u);

    // A touch selects the item as soon as it begins. Cancelling it must undo the selection without
    // counting as a tap, so the number of calls stays at 1.
    platform::input::touchBegan(3, Vec2(310, 205));
    EXPECT_TRUE(item->isSelected());
    platform::input::touchCancelled(3, Vec2(310, 205));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuItemTest, SetEnabledActsOnlyOnAChange) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, kWide, kWide, "", "", nullptr);
    item->setEnabled(false);
    EXPECT_FALSE(item->isEnabled());
    // The disabled image takes the place of the normal one on screen, so both have to change
    // together.
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    item->setEnabled(true);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// ---------------------------------------------------------------- touch rectangle

TEST_F(MenuItemTest, TheRectFollowsTheNormalImageAndIgnoresTheItemsScale) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, nullptr);
    item->setPosition(Vec2(200, 100));
    item->setScale(2);
    item->setAnchorPoint(Vec2(0, 0));
    // The size of the normal image is centred on the item's position: 200 - 100 / 2 = 150 and 100
    // - 40 / 2 = 80. Neither the scale of 2 nor the anchor at (0, 0) changes this.
    EXPECT_EQ(item->rect(), Rect(150, 80, 100, 40));
}

TEST_F(MenuItemTest, WithoutANormalImageTheRectIsTheItemsOwn) {
    IntrusivePtr<znMenuItem> item = znMenuItem::create();
    item->setContentSize(Size(30, 20));
    item->setAnchorPoint(Vec2(0, 1));
    item->setPosition(Vec2(200, 100));
    // Here the anchor does count: (0, 1) puts the top left corner at the position, so the lower
    // edge is at 100 - 20 = 80.
    EXPECT_EQ(item->rect(), Rect(200, 80, 30, 20));
}

TEST_F(MenuItemTest, TheFactoryMakesAnEmptyItem) {
    IntrusivePtr<znMenuItem> item = Factory::shared().build<znMenuItem>("menuitem");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getNormalImage(), nullptr);
    EXPECT_EQ(item->getSound(), "##sound_button##");
    EXPECT_EQ(item->getFontSize(), -1);
    EXPECT_TRUE(item->isScaleEffect());
}

// ---------------------------------------------------------------- hot keys

class MenuItemHotkeyTest : public MenuItemTest {
protected:
    // The base constructor has run by now, so scene exists. The panel's name is part of the path
    // under which the hot key file lists one of the buttons, so renaming it would break that
    // match.
    MenuItemHotkeyTest() {
        znMenuItem::loadHotkeys("ini/hotkeys.xml");
        KeyboardListener::shared().setEnabled(true);
        panel = Node::create();
        panel->setName("panel");
        scene->addChild(panel);
    }

    // The counter is captured by reference and must outlive every key sent to the button. The
    // returned pointer keeps the item alive when a test takes it out of the panel.
    IntrusivePtr<znMenuItem> button(const std::string& name, int& calls) {
        IntrusivePtr<znMenuItem> item = znMenuItem::create(kButton, [&calls](Ref*) { ++calls; });
        item->setName(name);
        panel->addChild(item);
        return item;
    }

    // Hands the key straight to the listener's observers and returns whether one of them handled
    // it, which a simulated key press would not tell.
    static bool offer(KeyCode key) { return KeyboardListener::shared().observer().pushevent(key); }

    Node* panel = nullptr;
};

TEST_F(MenuItemHotkeyTest, TheFileBindsNamesAndPathsToKeyCodes) {
    EXPECT_EQ(HotkeyTable::keyFor("play"), static_cast<int>(KeyCode::KEY_P));
    EXPECT_EQ(HotkeyTable::keyFor("pause"), 6);
    // A path entry names the item by its place in the tree and ends with a slash.
    EXPECT_EQ(HotkeyTable::keyFor("main/panel/pause/"), static_cast<int>(KeyCode::KEY_Q));
    // A key name in the wrong case binds nothing; an entry without a name is skipped.
    EXPECT_EQ(HotkeyTable::table().count("lower"), 1u);
    // The entry stays in the table with key 0, so a name being listed does not mean that a key is
    // bound to it. It is one of the four entries counted below.
    EXPECT_EQ(HotkeyTable::keyFor("lower"), 0);
    EXPECT_EQ(HotkeyTable::table().size(), 4u);
}

TEST_F(MenuItemHotkeyTest, TheBoundKeyActivatesAVisibleEnabledItemOfTheRunningScene) {
    int calls = 0;
    IntrusivePtr<znMenuItem> item = button("play", calls);
    platform::input::keyTap(KeyCode::KEY_P);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(soundsPlayed().size(), 1u);
    // Q is bound only to the path of the "pause" button, so pressing it must not activate "play".
    platform::input::keyTap(KeyCode::KEY_Q);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuItemHotkeyTest, AHiddenDisabledOrOffSceneItemLeavesTheKeyUnhandled) {
    int calls = 0;
    IntrusivePtr<znMenuItem> item = button("play", calls);
    // Each obstacle is tried alone and removed before the next, so every refusal has a single
    // cause.
    item->setVisible(false);
    EXPECT_FALSE(offer(KeyCode::KEY_P));
    item->setVisible(true);
    item->setEnabled(false);
    EXPECT_FALSE(offer(KeyCode::KEY_P));
    item->setEnabled(true);

    // A scene that is not running.
    Scene* other = Scene::create();
    // The item has to leave its old parent before it can join another; the local pointer keeps it
    // alive in between.
    item->removeFromParent();
    other->addChild(item);
    EXPECT_FALSE(offer(KeyCode::KEY_P));
    EXPECT_EQ(calls, 0);

    item->removeFromParent();
    panel->addChild(item);
    // Back under the running scene the same item answers again, so the refusals did not cost it
    // its binding.
    EXPECT_TRUE(offer(KeyCode::KEY_P));
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuItemHotkeyTest, ThePathEntryWinsOverTheName) {
    int calls = 0;
    IntrusivePtr<znMenuItem> item = button("pause", calls);
    // By its name alone this button would have the key listed for "pause". Its path has an entry
    // of its own, which replaces that key and is not added to it, so only Q works.
    EXPECT_FALSE(offer(KeyCode::KEY_ESCAPE));
    EXPECT_TRUE(offer(KeyCode::KEY_Q));
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuItemHotkeyTest, RenamingRebindsAndDestructionUnbinds) {
    int calls = 0;
    IntrusivePtr<znMenuItem> item = button("other", calls);
    EXPECT_FALSE(offer(KeyCode::KEY_P));
    // "other" has no entry, so the item had no key until now; the new name is looked up at once.
    item->setName("play");
    EXPECT_TRUE(offer(KeyCode::KEY_P));
    // The item is registered with the observers under this id. It is copied because the item no
    // longer exists when the id is checked again.
    const int id = static_cast<int>(item->_ID);
    EXPECT_TRUE(KeyboardListener::shared().observer().has(id));
    item->removeFromParent();
    // The panel let go of the item on the line before, so dropping this last pointer destroys it,
    // and that is what removes its observer.
    item.reset();
    EXPECT_FALSE(KeyboardListener::shared().observer().has(id));
    EXPECT_FALSE(offer(KeyCode::KEY_P));
}

// ---------------------------------------------------------------- text button

TEST(MenuItemTextBGTest, TheBackgroundCoversTheText) {
    platform::test::Harness harness(widgettest::options());
    MenuItemTextBG* item = MenuItemTextBG::create("Cheat", nullptr, Color3B::RED, Color4F(0, 0, 1, 0.5f));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->getBackground(), nullptr);
    EXPECT_EQ(item->getLabel()->getColor(), Color3B::RED);
    EXPECT_EQ(item->getBackground()->getColor(), Color3B(0, 0, 255));
    // The alpha of 0.5 gives 0.5 * 255 = 127.5, which is cut to 127 and not rounded up.
    EXPECT_EQ(item->getBackground()->getOpacity(), 127);
    // A negative order draws the background behind the label.
    EXPECT_EQ(item->getBackground()->getLocalZOrder(), -1);
    item->setString("A longer text");
    const Size text = item->getLabel()->getContentSize();
    // The scale equals the text's size, so the background counts as one unit wide and high. It has
    // to be scaled anew whenever the string changes.
    EXPECT_FLOAT_EQ(item->getBackground()->getScaleX(), text.width);
    EXPECT_FLOAT_EQ(item->getBackground()->getScaleY(), text.height);
}

} // namespace
