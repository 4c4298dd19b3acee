#pragma once
// The screen check's rules, applied to a screen as it stands: the live node tree after layout and
// the frame last drawn (the recording backend), so that what is judged is what a player sees.
// Each broken rule is one finding naming the screen, the node's path and the rule.
#include <string>
#include <vector>

#include "2d/Node.h"
#include "math/Geometry.h"

namespace screencheck {

struct Finding {
    std::string screen;
    std::string path;
    std::string rule;
    std::string detail;
    std::string describe() const { return screen + " | " + path + " | " + rule + (detail.empty() ? "" : ": " + detail); }
};

// A part of the screen deliberately larger than the view (a map one scrolls): the nodes at or
// under `path` must lie within `area` (world points) instead of the view.
struct ScrollArea {
    std::string path;
    cocos2d::Rect area;
};

struct Screen {
    std::string name;
    // Where the buttons of the screen stand (the pushed panel, the scene): buttons under it are
    // measured, checked for cover and clicked. Null: the running scene.
    cocos2d::Node* root = nullptr;
    std::vector<ScrollArea> scrollAreas;
};

// The rule names, as findings give them.
namespace rule {
inline const char* const kOffScreen = "lies outside the screen";
inline const char* const kTextOffItsNode = "text extends past the node it stands on";
inline const char* const kTextTooSmall = "text too small to read";
inline const char* const kRawKey = "shows a language key";
inline const char* const kTouchTooSmall = "touch target too small";
inline const char* const kCovered = "touch target covered";
inline const char* const kOverlap = "drawn over another part of the screen";
inline const char* const kCoveredByOverlay = "text covered by a layer not modal over it";
inline const char* const kClickMissed = "a click at its centre does not reach it";
inline const char* const kDoesNothing = "button does nothing";
inline const char* const kBands = "background leaves the view uncovered";
inline const char* const kLog = "logged a fault";
} // namespace rule

// What a player at 1280x800 sees: the view scaled to fit that window.
float windowPixelsPerPoint();

// Every rule over the running scene as last drawn. Clicks go through the window's input path with
// every button's callback held back, so nothing the buttons do happens.
std::vector<Finding> checkScreen(const Screen& screen);

// Words that look like language ids: lower-case words joined by underscores.
bool looksLikeKey(const std::string& text);

} // namespace screencheck
