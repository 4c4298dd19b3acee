/*
 * Applies a tutorial window's properties: some act on the window itself, others write straight to
 * the profile or the gear score. The callbacks and the tap that brings the counter to zero close
 * the window through TutorialManager::close, so that the manager can count the showing and open
 * the tutorial named as next. The enter and exit lists run when the manager opens and closes the
 * window.
 */
#include "profile/tutorial/Tutorial.h"

#include <algorithm>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/GLView.h"
#include "framework/loader/NodePath.h"
#include "framework/loader/NodeProperties.h"
#include "framework/loader/ValueText.h"
#include "framework/widgets/SmartScene.h"
#include "profile/ScoreCounter.h"
#include "profile/UserData.h"
#include "profile/tutorial/TutorialManager.h"

namespace cocos2d {
namespace {

Node* findFromRunningScene(const std::string& path) {
    Scene* scene = Director::getInstance()->getRunningScene();
    return scene ? getNodeByPath(scene, path) : nullptr;
}

} // namespace

bool Tutorial::init(const std::string& path) {
    load(path);
    return true;
}

bool Tutorial::setProperty(int id, const std::string& value) {
    switch (id) {
    case xmlLoader::kPropertyPos:
        // Offsets whatever "autopos" found instead of replacing it.
        setPosition(getPosition() + strTo<Point>(value));
        return true;
    // Order counts: a found node's position is added, but the fallback, the middle of the design
    // size, overwrites. With a 1000 x 600 design, autopos and then a pos of (10, 20) gives (510,
    // 320); a pos applied first would be lost.
    case kPropertyAutoPos:
        if (Node* node = findFromRunningScene(value)) {
            setPosition(getPosition() + node->getPosition());
        } else if (GLView* view = Director::getInstance()->getOpenGLView()) {
            const Size& design = view->getDesignResolutionSize();
            setPosition(design.width / 2, design.height / 2);
        }
        return true;
    case kPropertyParent:
        // A node that has a parent cannot be added to another, so the old one is left first. When
        // the path finds nothing the window stays detached, and unless something attaches it later
        // the next event drops it as not running.
        if (getParent()) removeFromParent();
        if (Node* node = findFromRunningScene(value)) node->addChild(this);
        return true;
    case kPropertyAsBlockingLayer:
        if (strTo<bool>(value)) {
            auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
            if (scene) scene->pushLayer(this, true, false);
        }
        return true;
    case kPropertyCloseByTap:
        // Turning it off drops every listener bound to the window, a back key listener included.
        if (strTo<bool>(value)) enableTapToClose();
        else _eventDispatcher->removeEventListenersForTarget(this);
        return true;
    case kPropertyNextTutorial:
        _nextTutorial = value;
        return true;
    case kPropertyShopGift:
        UserData::shared().setString("shopgift", value);
        return true;
    case kPropertySetLevelsScore:
        ScoreCounter::shared().setScore(kScoreGears, strTo<int>(value));
        return true;
    case kPropertySelectHero:
        UserData::shared().selectHero(strTo<int>(value));
        return true;
    case kPropertyCountTapForClose:
        // With one listener a value of 3 goes 2, 1, 0 and the third tap closes; 0 takes the
        // listeners away.
        _tapCounter = strTo<int>(value);
        if (_tapCounter != 0) enableTapToClose();
        else _eventDispatcher->removeEventListenersForTarget(this);
        return true;
    default:
        // Ids 95 and 96 are names only: nothing takes them.
        return LayerExt::setProperty(id, value);
    }
}

bool Tutorial::setProperty(const std::string& name, const std::string& value) {
    if (name == "setmingears") {
        ScoreCounter& counter = ScoreCounter::shared();
        int gears = value.empty() ? 0 : strTo<int>(value);
        // Raises only: with 30 gears a value of 50 gives 50, with 80 gears it leaves 80.
        counter.setScore(kScoreGears, std::max(counter.getScore(kScoreGears), gears));
        return true;
    }
    return LayerExt::setProperty(name, value);
}

std::function<void(Ref*)> Tutorial::getCallbackByDescription(const std::string& description) {
    // A plain pointer: the callbacks live in the window's own items.
    if (description == "confirm_tutorial_yes" || description == "confirm_tutorial_no") {
        const std::string answer = description == "confirm_tutorial_yes" ? "yes" : "no";
        return [this, answer](Ref*) {
            // Stored before closing, since close may open the next tutorial and canOpen reads the
            // answer: after "no" only forced ones pass.
            UserData::shared().setValue("usetutorial", answer);
            TutorialManager::shared().close(this, false);
        };
    }
    if (description == "close") {
        return [this](Ref*) { TutorialManager::shared().close(this, false); };
    }
    return {};
}

void Tutorial::runOnEnterEvent() { runEvent("onenter"); }

void Tutorial::runOnExitEvent() { runEvent("onexit"); }

void Tutorial::enableTapToClose() {
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [](const std::vector<Touch*>&, Event*) {};
    listener->onTouchesEnded = [this](const std::vector<Touch*>& touches, Event* event) {
        onTouchesEnded(touches, event);
    };
    // Bound to the window as its target, so the dispatcher drops the listener with the node and
    // the captured pointer does not outlive it.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
}

// Fingers lifted together come in one call and count as one tap.
void Tutorial::onTouchesEnded(const std::vector<Touch*>&, Event*) {
    // Only the tap that reaches exactly zero closes; later ones find the window gone or below.
    if (--_tapCounter == 0) TutorialManager::shared().close(this, false);
}

void addBackKeyListener(LayerExt* layer) {
    if (!layer) return;
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [layer](EventKeyboard::KeyCode key, Event*) {
        if (key == EventKeyboard::KeyCode::KEY_ESCAPE) layer->runEvent("onexit");
    };
    layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

} // namespace cocos2d
