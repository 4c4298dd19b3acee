/*
 * Supplies a node and a scene that record their lifecycle, a node that reports its destruction
 * through a caller's flag, and two functions for reading child names and building repeated text.
 * The recording classes append to a vector owned by the caller, so entries from several objects
 * appear in the order the engine calls them. The create methods hand back autoreleased objects,
 * and the vector or flag must outlive them, since a late cleanup or destructor still writes to it.
 */
#pragma once
// Small helpers shared by the platform tests.
#include <string>
#include <vector>

#include "cocos2d.h"

namespace testutil {

// A node that writes its lifecycle calls into a shared log as "name:call".
class LoggingNode : public cocos2d::Node {
public:
    static LoggingNode* create(const std::string& name, std::vector<std::string>* log) {
        auto* n = new LoggingNode();
        n->setName(name);
        // Set before the node is handed out, because the lifecycle methods use the pointer without
        // a null check.
        n->_log = log;
        n->autorelease();
        return n;
    }
    void onEnter() override {
        // Written before the base call, which enters the children, so a parent's entry comes ahead
        // of theirs.
        _log->push_back(getName() + ":enter");
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(getName() + ":enterDone");
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(getName() + ":exitStart");
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(getName() + ":exit");
        Node::onExit();
    }
    void cleanup() override {
        _log->push_back(getName() + ":cleanup");
        Node::cleanup();
    }

private:
    std::vector<std::string>* _log = nullptr;
};

class LoggingScene : public cocos2d::Scene {
public:
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* s = new LoggingScene();
        s->init();
        s->setName(name);
        s->_log = log;
        s->autorelease();
        return s;
    }
    void onEnter() override { _log->push_back(getName() + ":enter"); Scene::onEnter(); }
    void onEnterTransitionDidFinish() override { _log->push_back(getName() + ":enterDone"); Scene::onEnterTransitionDidFinish(); }
    void onExitTransitionDidStart() override { _log->push_back(getName() + ":exitStart"); Scene::onExitTransitionDidStart(); }
    void onExit() override { _log->push_back(getName() + ":exit"); Scene::onExit(); }
    void cleanup() override { _log->push_back(getName() + ":cleanup"); Scene::cleanup(); }

private:
    std::vector<std::string>* _log = nullptr;
};

inline std::vector<std::string> childNames(cocos2d::Node* parent) {
    std::vector<std::string> names;
    for (auto* c : parent->getChildren()) names.push_back(c->getName());
    return names;
}

// `piece` written `times` times over: texts nested or chained far beyond any real file.
inline std::string repeat(const std::string& piece, int times) {
    std::string text;
    // times must not be negative: the cast would turn -1 into an enormous size. Zero gives an
    // empty string.
    text.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A node that reports its death.
class MortalNode : public cocos2d::Node {
public:
    static MortalNode* create(bool* dead) {
        auto* n = new MortalNode();
        n->init();
        n->_dead = dead;
        n->autorelease();
        return n;
    }
    ~MortalNode() override { *_dead = true; }

private:
    bool* _dead = nullptr;
};

} // namespace testutil
