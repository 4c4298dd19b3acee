#pragma once
// Finding nodes by a slash-separated path of names ("..", "." and a leading "/" for the scene)
// or by a chain of tags.
#include <list>
#include <string>

#include "2d/Node.h"
#include "math/Vec2.h"

namespace cocos2d {

Node* getNodeByPath(Node* root, const std::string& path);
// Null when nothing is found or the node is not a T.
template <class T>
T* getNodeByPath(Node* root, const std::string& path) {
    return dynamic_cast<T*>(getNodeByPath(root, path));
}
template <>
inline Node* getNodeByPath<Node>(Node* root, const std::string& path) {
    return getNodeByPath(root, path);
}

Node* getNodeByTags(Node* root, const std::list<int>& tags);
// Every name followed by "/", outermost first; "/..." when the scene has no name.
std::string getNodePath(const Node* node);
// Strictly inside the bounding box (in the parent's space) of a node shown with all its parents.
bool isPointInNode(const Node* node, const Point& point);
// The node and every one of its parents are visible.
bool isNodeShown(const Node* node);

} // namespace cocos2d
