#include "battlescreen/ScoreNode.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "battlescreen/GameLayer.h"

namespace cocos2d {

ScoreNode::ScoreNode() = default;

ScoreNode::~ScoreNode() { unsubscribe(); }

IntrusivePtr<ScoreNode> ScoreNode::create(GameLayer* layer, const std::string& path) {
    return make<ScoreNode>(layer, path);
}

bool ScoreNode::init(GameLayer* owner, const std::string& path) {
    if (!Node::init()) return false;
    layer = owner;
    NodeExt::load(path);
    return true;
}

void ScoreNode::showSurvival(bool on) { runEvent(on ? "show_survival" : "hide_survival"); }

void ScoreNode::setNickname(const std::string&, bool) {}

void ScoreNode::onCrystals(int) {}

void ScoreNode::onGears(int, bool) {}

void ScoreNode::onHealth(int, bool) {}

void ScoreNode::onSurvival(int, bool) {}

void ScoreNode::onWaves(int, int) {}

void ScoreNode::unsubscribe() { _subscribed = false; }

} // namespace cocos2d
