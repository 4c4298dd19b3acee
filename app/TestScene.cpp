#include "app/TestScene.h"

#include <pugixml.hpp>

#include "2d/Menu.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/GLView.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/XmlLoader.h"
#include "framework/nodes/LayerExt.h"
#include "framework/widgets/MenuItemTextBG.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {
namespace {

const float kButtonStep = 20.0f;
const float kColumnWidth = 300.0f;

} // namespace

const char* const TestScene::kDescriptionFile = "dev/testscene.xml";

IntrusivePtr<TestScene> TestScene::create() { return make<TestScene>(); }

bool TestScene::init() {
    IntrusivePtr<LayerExt> mainLayer = LayerExt::create();
    if (!mainLayer) return false;
    mainLayer->setName("main");
    if (!SmartScene::init(mainLayer)) return false;
    load(kDescriptionFile);
    fillTutorialMenu();

    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [](EventKeyboard::KeyCode key, Event*) {
        if (key == EventKeyboard::KeyCode::KEY_ESCAPE) Director::getInstance()->popScene();
    };
    // On the scene rather than its main layer: a shown window stops the main layer's listeners,
    // and escape must still leave.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void TestScene::fillTutorialMenu() {
    // The window properties must be known before the first window loads.
    TutorialManager::shared();
    Size design;
    if (GLView* view = Director::getInstance()->getOpenGLView()) design = view->getDesignResolutionSize();

    pugi::xml_document doc;
    pugi::xml_node list = xmlLoader::readDocument(doc, TutorialManager::kListFile).child("list");
    auto* menu = getNodeByPath<Menu>(this, "menu_tutorials");
    if (!menu) return;

    float x = 0.0f;
    float y = kButtonStep;
    int index = 0;
    // Every tutorial, "dispatch" or not: a developer may want to see any of them.
    for (pugi::xml_node element : list.children()) {
        if (element.type() != pugi::node_element) continue;
        _tutorialFiles.emplace_back(element.attribute("filename").value());
        const int button = index++;
        MenuItemTextBG* item = MenuItemTextBG::create(
            element.name(), [this, button](Ref*) { startTutorial(button); }, Color3B::BLACK, Color4F::GRAY);
        if (item) {
            menu->addChild(item);
            item->setPosition(x, y);
        }
        y += kButtonStep;
        if (y > design.height - kButtonStep) {
            y = kButtonStep;
            x += kColumnWidth;
        }
    }
}

void TestScene::startTutorial(int index) {
    if (index < 0 || index >= static_cast<int>(_tutorialFiles.size())) return;
    if (_shown) _shown->removeFromParent();
    IntrusivePtr<Tutorial> window = make<Tutorial>(std::string(_tutorialFiles[index]));
    if (!window) return;
    _shown = window;
    addBackKeyListener(window);
    // Shown here, wherever its own description attached it.
    if (window->getParent()) window->removeFromParent();
    pushLayer(window, true, false);
    window->runOnEnterEvent();
}

} // namespace cocos2d
