// Yes/no dialogs: the answers and their callbacks, buttons that get no callback, the exclusive
// push on the running smart scene, and the form whose "yes" opens the shop.
#include "framework/widgets/DialogLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "base/Director.h"
#include "frontend/shop/ShopLayer2.h"
#include "framework/nodes/LayerExt.h"
#include "framework/widgets/SmartScene.h"
#include "LoaderTestUtil.h"
#include "testing/Harness.h"

using namespace cocos2d;
using namespace loadertest;

namespace {

// Shows dialogs on a smart scene and presses their buttons by calling the callbacks that probe
// nodes took while the dialog loaded, so no touch input is involved. A press takes the dialog
// away, now or through its action list, and hands the answer to the caller's callback. The scene
// records each pushed layer, and the shared records() list collects what event lists and the shop
// report. Both are cleared wherever a table row must start fresh.
const char* const kQuestion = "ini/dialogs/question.xml";
const char* const kFading = "ini/dialogs/fading.xml";

// Notes the layers announced to the push hook, in order. The override does not call the base
// version, and dialogs still become children of the scene, so adding the layer does not depend on
// this hook.
class PushRecordingScene : public SmartScene {
public:
    void onLayerPushed(IntrusivePtr<Layer> layer) override { pushes.push_back(layer.get()); }
    // Plain pointers that keep nothing alive, meant for identity checks while the test itself
    // still holds the layers.
    std::vector<Layer*> pushes;
};

// A function rather than code in SetUp(), because the harness is a member and needs its roots
// before SetUp() runs.
platform::test::HarnessOptions screenOptions() {
    platform::test::HarnessOptions options;
    options.resourceRoots = {"tests/fixtures/framework/screens"};
    return options;
}

class DialogLayerTest : public ::testing::Test {
protected:
    // Types and handlers are registered before a description is loaded, since loading looks them
    // up by name.
    void SetUp() override {
        registerTestTypes();
        registerGameHandlers();   // the game's shop behind "yes"
        records().clear();
        mainLayer = LayerExt::create();
        scene = makeIntrusive<PushRecordingScene>();
        scene->init(IntrusivePtr<Layer>(mainLayer));
        Director::getInstance()->runWithScene(scene);
        harness.step();
    }

    // The callback the button of that name took from the dialog while it loaded.
    static std::function<void(Ref*)> button(DialogLayer* dialog, const std::string& name) {
        // Gives an empty function both when the child is absent and when it took no callback, so
        // tests can check the result as a condition.
        auto* probe = dynamic_cast<ProbeNode*>(dialog->getChildByName(name));
        return probe ? probe->grabbed : std::function<void(Ref*)>();
    }

    // Looks at direct children of the scene only, which is where a pushed layer ends up.
    std::vector<ShopLayer2*> shops() {
        std::vector<ShopLayer2*> found;
        for (Node* child : scene->getChildren())
            if (auto* shop = dynamic_cast<ShopLayer2*>(child)) found.push_back(shop);
        return found;
    }

    // Declared first so that it is destroyed last, after the layer and the scene below have been
    // released.
    platform::test::Harness harness{screenOptions()};
    IntrusivePtr<LayerExt> mainLayer;
    IntrusivePtr<PushRecordingScene> scene;
};

// The push is exclusive: the main layer stops running while the dialog is up. The dialog sits two
// above the main layer's z order and takes the back button.
TEST_F(DialogLayerTest, ShowPushesAboveTheTopLayerOfTheRunningSmartScene) {
    IntrusivePtr<DialogLayer> dialog = DialogLayer::show(kQuestion, nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(std::vector<Layer*>{dialog.get()}, scene->pushes);
    EXPECT_EQ(scene.get(), dialog->getParent());
    EXPECT_EQ(mainLayer->getLocalZOrder() + 2, dialog->getLocalZOrder());
    EXPECT_TRUE(dialog->isDispatchBackButton());
    EXPECT_FALSE(mainLayer->isRunning());
}

// With no smart scene to push on, the dialog comes back without a parent, and the caller's handle
// is what keeps it alive.
TEST_F(DialogLayerTest, ShowOnAPlainSceneReturnsTheDialogUnpushed) {
    Director::getInstance()->replaceScene(Scene::create());
    harness.step();
    IntrusivePtr<DialogLayer> dialog = DialogLayer::show(kQuestion, nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(nullptr, dialog->getParent());
}

// "Yes" removes the dialog first and then calls back; "no" calls back first, while the dialog is
// still in the scene, and leaves it to the disappearance to take the dialog out by the next frame.
TEST_F(DialogLayerTest, YesLeavesAtOnceNoLeavesThroughDisappearance) {
    struct Row {
        const char* path;
        const char* button;
        bool answer;
        bool goneAtOnce;          // before the next frame
        bool goneAfterAFrame;
        std::vector<std::string> records;
    };
    const Row rows[] = {
        {kQuestion, "yes", true, true, true, {}},
        {kQuestion, "no", false, false, true, {}},
        // The list takes the place of the removal; its commands would take the dialog away.
        {kFading, "no", false, false, false, {"fade@fading"}},
        {kFading, "yes", true, true, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " " + row.button);
        records().clear();
        std::vector<bool> answers;
        std::vector<bool> inSceneAtAnswer;
        // Declared apart from the assignment because the lambda captures it by reference and reads
        // it when the button is pressed, by which time it is set.
        IntrusivePtr<DialogLayer> dialog;
        dialog = DialogLayer::show(row.path, [&](bool yes) {
            answers.push_back(yes);
            inSceneAtAnswer.push_back(dialog->getParent() != nullptr);
        });
        ASSERT_TRUE(dialog);
        std::function<void(Ref*)> callback = button(dialog, row.button);
        ASSERT_TRUE(callback);
        callback(nullptr);
        EXPECT_EQ(std::vector<bool>{row.answer}, answers);
        // One entry means the callback ran exactly once, and its value tells whether the removal
        // came before or after it.
        EXPECT_EQ(std::vector<bool>{!row.goneAtOnce}, inSceneAtAnswer);
        EXPECT_EQ(row.goneAtOnce, dialog->getParent() == nullptr);
        harness.step();
        EXPECT_EQ(row.goneAfterAFrame, dialog->getParent() == nullptr);
        EXPECT_EQ(row.records, records());
        // Needed for the fading "no" row, whose dialog is still in the scene and would lie under
        // the next row's. For a dialog that has already left it does nothing.
        dialog->removeFromParent();
    }
}

TEST_F(DialogLayerTest, AnswerWithoutCallbackOnlyCloses) {
    IntrusivePtr<DialogLayer> dialog = DialogLayer::show(kQuestion, nullptr);
    button(dialog, "yes")(nullptr);
    EXPECT_EQ(nullptr, dialog->getParent());
}

TEST_F(DialogLayerTest, AnswerReachesTheCallbackWhenItsParentHeldTheDialogLast) {
    std::vector<bool> answers;
    std::function<void(Ref*)> yes;
    {
        // The handle ends with this block, leaving mainLayer as the owner. The press then removes
        // the dialog, so the handler must keep whatever it needs for the answer alive past that
        // removal.
        IntrusivePtr<DialogLayer> dialog = DialogLayer::create(kQuestion, [&](bool answer) { answers.push_back(answer); });
        ASSERT_TRUE(dialog);
        mainLayer->addChild(dialog);
        yes = button(dialog, "yes");
    }
    // The removal drops the parent's reference, the last one.
    yes(nullptr);
    EXPECT_EQ(std::vector<bool>{true}, answers);
    EXPECT_TRUE(mainLayer->getChildren().empty());
}

// The dialog answers just the two descriptions "yes" and "no". Others, such as runevent or
// pushlayer, which carry an argument after the colon, give an empty function.
TEST_F(DialogLayerTest, OnlyYesAndNoAreOffered) {
    IntrusivePtr<DialogLayer> dialog = DialogLayer::create(kQuestion, nullptr);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(button(dialog, "yes"));
    EXPECT_TRUE(button(dialog, "no"));
    EXPECT_FALSE(button(dialog, "close"));
    EXPECT_FALSE(dialog->getCallbackByDescription("runevent:x"));
    EXPECT_FALSE(dialog->getCallbackByDescription("pushlayer:ini/dialogs/question.xml"));
}

TEST_F(DialogLayerTest, ShopDialogOpensTheShopOnYesOnly) {
    struct Row {
        bool twoArgumentForm;
        int shopIndex;
        int tab;
        const char* button;
        std::vector<std::string> records;
    };
    // The first row passes only the tab and still expects shop 1, the index that form falls back
    // to. The second passes both, so index 2 and tab 3 give "tab3@shop2".
    const Row rows[] = {
        {true, 1, 2, "yes", {"tab2@shop1"}},
        {false, 2, 3, "yes", {"tab3@shop2"}},
        {true, 1, 2, "no", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.button) + " tab " + std::to_string(row.tab));
        records().clear();
        scene->pushes.clear();
        IntrusivePtr<DialogLayer> dialog = row.twoArgumentForm
                                               ? DialogLayer::showWithShop(kQuestion, row.tab)
                                               : DialogLayer::showWithShop(kQuestion, row.shopIndex, row.tab);
        ASSERT_TRUE(dialog);
        button(dialog, row.button)(nullptr);
        EXPECT_EQ(row.records, records());
        std::vector<ShopLayer2*> opened = shops();
        if (row.records.empty()) {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(std::vector<Layer*>{dialog.get()}, scene->pushes);
        } else {
            // Stops here on a wrong count, because the lines below use the first element.
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ("shop" + std::to_string(row.shopIndex), opened[0]->getName());
            EXPECT_EQ((std::vector<Layer*>{dialog.get(), opened[0]}), scene->pushes);
            // The dialog left before the shop came: the shop sits right above the main layer.
            EXPECT_EQ(mainLayer->getLocalZOrder() + 2, opened[0]->getLocalZOrder());
            // Otherwise the next row would push above this shop and find two of them.
            opened[0]->removeFromParent();
        }
        // Gives a dialog answered with "no" the frame it needs to leave before the next row
        // starts.
        harness.step();
    }
}

} // namespace
