#include "framework/loader/NodePath.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/loader/ValueText.h"

namespace cocos2d {
namespace {

// The scene holding the node (a scene holds itself), else the running scene.
Node* sceneOf(Node* node) {
    Node* top = node;
    while (top->getParent()) top = top->getParent();
    if (Scene* scene = dynamic_cast<Scene*>(top)) return scene;
    return Director::getInstance()->getRunningScene();
}

} // namespace

// The pieces between the slashes as split() makes them (a trailing slash adds none; a leading one,
// or two in a row, add an empty piece), walked in place: menus look paths up as they are built.
Node* getNodeByPath(Node* root, const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    Node* node = root;
    // The piece's room is kept from one look-up to the next (a look-up within one starts afresh).
    thread_local std::string room;
    std::string piece = std::move(room);
    for (size_t begin = 0; begin < path.size() && node;) {
        const size_t slash = path.find('/', begin);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        piece.assign(path, begin, end - begin);
        if (piece == "..") node = node->getParent();
        else if (piece.empty() && absolute) node = sceneOf(node);
        else if (piece != ".") node = node->getChildByName(piece);
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    room = std::move(piece);
    return node;
}

Node* getNodeByTags(Node* root, const std::list<int>& tags) {
    Node* node = root;
    for (int tag : tags) {
        if (!node) break;
        node = node->getChildByTag(tag);
    }
    return node;
}

std::string getNodePath(const Node* node) {
    std::string path;
    for (const Node* at = node; at; at = at->getParent()) path = at->getName() + "/" + path;
    return path;
}

bool isNodeShown(const Node* node) {
    for (const Node* at = node; at; at = at->getParent())
        if (!at->isVisible()) return false;
    return true;
}

bool isPointInNode(const Node* node, const Point& point) {
    if (!node || !isNodeShown(node)) return false;
    Rect box = node->getBoundingBox();
    return box.getMinX() < point.x && point.x < box.getMaxX() && box.getMinY() < point.y && point.y < box.getMaxY();
}

} // namespace cocos2d
