#include "tests/content/ScreenCheck.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <typeinfo>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Input.h"
#include "framework/loader/NodePath.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/Language.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/DraggableItem.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/SmartScene.h"
#include "framework/widgets/znMenuItem.h"
#include "testing/RecordingRenderer.h"
#include "ui/UIWidget.h"

using namespace cocos2d;
using platform::render::DrawRecord;
using platform::render::Kind;

namespace screencheck {
namespace {

// The window the play-test used, and what a player can read and hit there.
constexpr float kWindowWidth = 1280;
constexpr float kWindowHeight = 800;
constexpr float kMinCapHeightPx = 9.5f;   // about 10 px of capital height
constexpr float kCapHeightPerSize = 0.72f;   // capital height of the bundled (system) font per point of size
constexpr float kMinTouchPx = 30;         // about 32 px each way
constexpr float kSlack = 2;               // points a box may overhang (rounding, outlines)

Rect boxOf(const Vec2 (&corners)[4]) {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    const Vec2 corners[4] = {node->convertToWorldSpace(Vec2(0, 0)), node->convertToWorldSpace(Vec2(size.width, 0)),
                             node->convertToWorldSpace(Vec2(size.width, size.height)),
                             node->convertToWorldSpace(Vec2(0, size.height))};
    return boxOf(corners);
}

bool within(const Rect& inner, const Rect& outer, float slack = kSlack) {
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

float area(const Rect& r) { return r.size.width * r.size.height; }

std::string describeBox(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", r.getMinX(), r.getMinY(), r.size.width, r.size.height);
    return text;
}

bool isUnder(const Node* node, const Node* ancestor) {
    for (const Node* at = node; at; at = at->getParent())
        if (at == ancestor) return true;
    return false;
}

// The clip a scrolling container puts around the node, in world points; false when none.
bool clipOf(const Node* node, Rect& clip) {
    bool clipped = false;
    for (const Node* at = node->getParent(); at; at = at->getParent()) {
        const auto* scroll = dynamic_cast<const ScrollMenu*>(at);
        if (!scroll || !scroll->isScissorEnabled()) continue;
        const Rect local = scroll->getScissorRect();
        const Vec2 corners[4] = {scroll->convertToWorldSpace(local.origin),
                                 scroll->convertToWorldSpace(Vec2(local.getMaxX(), local.getMinY())),
                                 scroll->convertToWorldSpace(Vec2(local.getMaxX(), local.getMaxY())),
                                 scroll->convertToWorldSpace(Vec2(local.getMinX(), local.getMaxY()))};
        const Rect world = boxOf(corners);
        if (!clipped) clip = world;
        else {
            const float x0 = std::max(clip.getMinX(), world.getMinX()), x1 = std::min(clip.getMaxX(), world.getMaxX());
            const float y0 = std::max(clip.getMinY(), world.getMinY()), y1 = std::min(clip.getMaxY(), world.getMaxY());
            clip = Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        clipped = true;
    }
    return clipped;
}

Rect viewRect() {
    Director* director = Director::getInstance();
    return Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

struct Drawn {
    const DrawRecord* record;
    Rect box;
    std::string path;
    bool clipped;
    Rect clip;
};

class Checker {
public:
    explicit Checker(const Screen& screen) : _screen(screen), _view(viewRect()), _px(windowPixelsPerPoint()) {}

    std::vector<Finding> run() {
        collectDrawn();
        for (size_t i = 0; i < _drawn.size(); ++i) {
            checkOnScreen(_drawn[i]);
            if (_drawn[i].record->kind == Kind::Label) checkText(i);
        }
        checkOverlaps();
        checkBackground();
        checkButtons();
        return std::move(_findings);
    }

private:
    void add(const std::string& path, const char* rule, const std::string& detail) {
        // One finding per node and rule: a node drawn in parts says it once.
        if (!_reported.insert(path + "\n" + rule).second) return;
        _findings.push_back({_screen.name, path, rule, detail});
    }

    void collectDrawn() {
        _frame = platform::render::lastFrame();
        // The pointer's picture stands wherever the test's clicks left it.
        const Node* cursor = MouseCursor::shared().getSprite();
        for (const DrawRecord& record : _frame) {
            if (record.targetId != 0 || !record.node || record.opacity == 0) continue;
            if (cursor && record.node == cursor) continue;
            if (record.kind != Kind::Quad && record.kind != Kind::Label && record.kind != Kind::Triangles) continue;
            if (record.kind == Kind::Label && record.text.find_first_not_of(" \t\n") == std::string::npos) continue;
            Drawn drawn{&record, boxOf(record.corners), getNodePath(record.node), false, Rect()};
            if (record.kind == Kind::Triangles && !record.points.empty()) {
                float x0 = record.points[0].x, x1 = x0, y0 = record.points[0].y, y1 = y0;
                for (const Vec2& p : record.points) {
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
                }
                drawn.box = Rect(x0, y0, x1 - x0, y1 - y0);
            }
            if (drawn.box.size.width <= 0 || drawn.box.size.height <= 0) continue;
            drawn.clipped = clipOf(record.node, drawn.clip);
            _drawn.push_back(std::move(drawn));
        }
    }

    const ScrollArea* scrollAreaOf(const std::string& path) const {
        for (const ScrollArea& area : _screen.scrollAreas)
            if (path.compare(0, area.path.size(), area.path) == 0) return &area;
        return nullptr;
    }

    // Within the view, or within the clip or scroll area it belongs to; a picture spanning the
    // whole of the view along an axis (a background) may overhang along that axis.
    void checkOnScreen(const Drawn& drawn) {
        Rect limit = _view;
        if (drawn.clipped) {
            if (!overlaps(drawn.box, drawn.clip)) return;   // scrolled out of its area
            if (!within(drawn.clip, _view)) {
                add(drawn.path, rule::kOffScreen, "its scroll area " + describeBox(drawn.clip) + " leaves the view");
            }
            return;
        }
        if (const ScrollArea* area = scrollAreaOf(drawn.path)) limit = area->area;
        const Rect& b = drawn.box;
        const bool spansX = b.getMinX() <= limit.getMinX() + kSlack && b.getMaxX() >= limit.getMaxX() - kSlack;
        const bool spansY = b.getMinY() <= limit.getMinY() + kSlack && b.getMaxY() >= limit.getMaxY() - kSlack;
        const bool outX = b.getMinX() < limit.getMinX() - kSlack || b.getMaxX() > limit.getMaxX() + kSlack;
        const bool outY = b.getMinY() < limit.getMinY() - kSlack || b.getMaxY() > limit.getMaxY() + kSlack;
        if ((outX && !spansX) || (outY && !spansY))
            add(drawn.path, rule::kOffScreen, describeBox(b) + " beyond " + describeBox(limit) + textOf(drawn));
    }

    static std::string textOf(const Drawn& drawn) {
        if (drawn.record->kind == Kind::Label) return " \"" + drawn.record->text.substr(0, 40) + "\"";
        return " " + drawn.record->textureKey;
    }

    void checkText(size_t index) {
        const Drawn& text = _drawn[index];
        const DrawRecord& record = *text.record;
        const std::string shown = "\"" + record.text.substr(0, 60) + "\"";
        if (looksLikeKey(record.text)) add(text.path, rule::kRawKey, shown);
        else if (Language::shared().string(record.text) != record.text)
            add(text.path, rule::kRawKey, shown + " is a text id");

        if (const auto* label = dynamic_cast<const Label*>(record.node)) {
            const float height = label->getContentSize().height;
            const float drawnHeight = record.corners[0].distance(record.corners[3]);
            const float scale = height > 0 ? drawnHeight / height : 0;
            const float capPx = label->getRenderingFontSize() * kCapHeightPerSize * scale * _px;
            if (capPx < kMinCapHeightPx && record.opacity > 40) {
                char detail[64];
                std::snprintf(detail, sizeof detail, " capitals %.1f px high", capPx);
                add(text.path, rule::kTextTooSmall, shown + detail);
            }
        }

        // The last picture drawn before the text under its middle is what it stands on (a
        // full-view background is no such thing, nor an icon smaller than the text).
        const Vec2 middle(text.box.getMidX(), text.box.getMidY());
        // Nothing under a full-view shade drawn since (a dialog's) counts.
        size_t from = 0;
        for (size_t i = 0; i < index; ++i)
            if (_drawn[i].record->kind != Kind::Label && _drawn[i].record->opacity >= 100 &&
                within(_view, _drawn[i].box))
                from = i + 1;
        // What a text stands on belongs to the same widget: drawn under the text's grandparent
        // (a button's image, a panel beside the text), not a map overlay passing under a flag.
        const Node* family = record.node->getParent() ? record.node->getParent()->getParent() : nullptr;
        const Drawn* base = nullptr;
        for (size_t i = from; i < index; ++i) {
            const Drawn& under = _drawn[i];
            if (under.record->kind == Kind::Label) continue;
            if (isUnder(under.record->node, record.node)) continue;
            if (family && !isUnder(under.record->node, family)) continue;
            if (!under.box.containsPoint(middle) || area(under.box) >= 0.5f * area(_view)) continue;
            if (area(under.box) < 0.5f * area(text.box)) continue;   // an icon beside the text
            base = &under;
        }
        Rect box = text.box;
        if (text.clipped) {
            if (!overlaps(box, text.clip)) return;
        }
        if (base && !within(box, base->box))
            add(text.path, rule::kTextOffItsNode, shown + " " + describeBox(box) + " on " + base->path + " " +
                                                      describeBox(base->box));
    }

    // The stack level of the running scene's layers the node belongs to (0: the main layer's);
    // -1 for a node of no level (a scene's own child drawn over its layers, a plain scene).
    int levelOf(const Node* node) const {
        auto* scene = dynamic_cast<SmartScene*>(Director::getInstance()->getRunningScene());
        if (!scene) return -1;
        int index = 0;
        for (const SmartScene::Level& level : scene->getLevels()) {
            for (const IntrusivePtr<Layer>& layer : level)
                if (isUnder(node, layer.get())) return index;
            ++index;
        }
        return -1;
    }

    // Parts of one widget (under one grandparent, short of the scene) may lie over each other as
    // they like.
    static const Node* widgetOf(const Node* node) {
        const Node* parent = node->getParent();
        const Node* grandparent = parent ? parent->getParent() : nullptr;
        if (grandparent && !dynamic_cast<const Scene*>(grandparent)) return grandparent;
        if (parent && !dynamic_cast<const Scene*>(parent)) return parent;
        return node;
    }
    static bool sameWidget(const Node* a, const Node* b) { return isUnder(b, widgetOf(a)) || isUnder(a, widgetOf(b)); }

    // Part of something the player clicks or drags.
    static bool inHandledWidget(const Node* node) {
        for (const Node* at = node; at; at = at->getParent())
            if (dynamic_cast<const MenuItem*>(at) || dynamic_cast<const DraggableItem*>(at) || dynamic_cast<const ui::Widget*>(at))
                return true;
        return false;
    }

    static Rect shownBox(const Drawn& d) {
        if (!d.clipped) return d.box;
        const float x0 = std::max(d.clip.getMinX(), d.box.getMinX()), x1 = std::min(d.clip.getMaxX(), d.box.getMaxX());
        const float y0 = std::max(d.clip.getMinY(), d.box.getMinY()), y1 = std::min(d.clip.getMaxY(), d.box.getMaxY());
        return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    }

    // Parts drawn over each other. Within the screen: a text under a picture or text of another
    // part of it, or a picture partly under a button or card of another part (neither standing
    // on the other; a panel shown over a board is no fault). Across the scene: a text of a layer
    // under a picture or text that is not modal over it (an overlay the scene holds outside its
    // layer stack, or a layer of a lower level drawn later); a modal panel over a text hides it
    // rightly. Backgrounds and shades (half the view or more) are not judged.
    void checkOverlaps() {
        Node* root = _screen.root ? _screen.root : Director::getInstance()->getRunningScene();
        if (!root) return;
        for (size_t i = 0; i < _drawn.size(); ++i) {
            const Drawn& under = _drawn[i];
            if (under.record->opacity < 128 || area(under.box) >= 0.5f * area(_view)) continue;
            const bool text = under.record->kind == Kind::Label;
            const bool ofScreen = isUnder(under.record->node, root);
            if (!text && !ofScreen) continue;
            const Rect a = shownBox(under);
            if (a.size.width <= kSlack * 2 || a.size.height <= kSlack * 2) continue;
            const Rect inner(a.getMinX() + kSlack, a.getMinY() + kSlack, a.size.width - 2 * kSlack, a.size.height - 2 * kSlack);
            const int level = levelOf(under.record->node);
            for (size_t j = i + 1; j < _drawn.size(); ++j) {
                const Drawn& over = _drawn[j];
                if (over.record->opacity < 200 || (over.record->kind == Kind::Label && !text)) continue;
                const Rect b = shownBox(over);
                if (!overlaps(inner, b) || sameWidget(under.record->node, over.record->node)) continue;
                const int overLevel = levelOf(over.record->node);
                if (level >= 0 && overLevel > level) break;   // under a modal panel
                if (area(over.box) >= 0.5f * area(_view)) continue;
                const std::string shown =
                    (text ? "text \"" + under.record->text.substr(0, 30) + "\" " : under.record->textureKey + " ") + describeBox(a) +
                    " under " + over.path + " " + describeBox(b);
                if (ofScreen && isUnder(over.record->node, root)) {
                    if (!text && (within(b, a, 0) || within(a, b, 0) || !inHandledWidget(over.record->node))) continue;
                    add(under.path, rule::kOverlap, shown);
                    break;
                }
                if (text && level >= 0 && overLevel < level) {
                    add(under.path, rule::kCoveredByOverlay, shown);
                    break;
                }
            }
        }
    }

    // Points across the view, each under some picture.
    void checkBackground() {
        const int columns = 32, rows = 20;
        Rect uncovered;
        int missing = 0;
        for (int cx = 0; cx <= columns; ++cx)
            for (int cy = 0; cy <= rows; ++cy) {
                const Vec2 p(_view.getMinX() + 1 + (_view.size.width - 2) * cx / columns,
                             _view.getMinY() + 1 + (_view.size.height - 2) * cy / rows);
                bool covered = false;
                for (const Drawn& drawn : _drawn) {
                    if (drawn.record->kind == Kind::Label || drawn.record->opacity < 128) continue;
                    if (drawn.box.containsPoint(p) && (!drawn.clipped || drawn.clip.containsPoint(p))) {
                        covered = true;
                        break;
                    }
                }
                if (covered) continue;
                uncovered = missing++ == 0 ? Rect(p, Size()) : uncovered.unionWithRect(Rect(p, Size()));
            }
        if (missing) add("/", rule::kBands, std::to_string(missing) + " sample points in " + describeBox(uncovered));
    }

    // ---- buttons

    struct Button {
        Node* node;
        std::string path;
        Rect box;
    };

    // A button keeps an engine callback of its own that leads to its callback and event list;
    // code may have put another there.
    static bool engineCallbackReplaced(znMenuItem* item) {
        static const std::type_info& own = znMenuItem::create()->MenuItem::getCallback().target_type();
        return item->MenuItem::getCallback().target_type() != own;
    }

    static bool menuTakesTouches(const Node* item) {
        const auto* menu = dynamic_cast<const Menu*>(item->getParent());
        return !menu || menu->isEnabled();
    }

    void collectButtons(Node* node, std::vector<Button>& out) {
        if (!node->isVisible()) return;
        bool isButton = false;
        if (auto* item = dynamic_cast<MenuItem*>(node)) isButton = item->isEnabled() && menuTakesTouches(item);
        else if (auto* widget = dynamic_cast<ui::Widget*>(node))
            isButton = widget->isEnabled() && widget->isTouchEnabled() && widget->getClickEventListener() != nullptr;
        if (isButton && node->getDisplayedOpacity() > 0) {
            Button button{node, getNodePath(node), worldBox(node)};
            Rect clip;
            const bool clipped = clipOf(node, clip);
            // Scrolled away, or off the view (said already): nothing a player could click.
            if ((!clipped || overlaps(button.box, clip)) && overlaps(button.box, _view)) out.push_back(button);
        }
        auto visitChildren = [&](const Vector<Node*>& children) {
            for (Node* child : children) collectButtons(child, out);
        };
        if (auto* scroll = dynamic_cast<ScrollMenu*>(node)) visitChildren(scroll->getContainer()->getChildren());
        visitChildren(node->getChildren());
    }

    void checkButtons() {
        Node* root = _screen.root ? _screen.root : Director::getInstance()->getRunningScene();
        if (!root) return;
        std::vector<Button> buttons;
        collectButtons(root, buttons);

        for (const Button& button : buttons) {
            const float w = button.box.size.width * _px, h = button.box.size.height * _px;
            if (std::min(w, h) < kMinTouchPx) {
                char detail[64];
                std::snprintf(detail, sizeof detail, "%.0fx%.0f px", w, h);
                add(button.path, rule::kTouchTooSmall, detail);
            }
            // Cards are dragged, not clicked.
            if (dynamic_cast<DraggableItem*>(button.node)) continue;
            if (auto* item = dynamic_cast<znMenuItem*>(button.node)) {
                if (!item->getCallback() && !item->getEventList("activated") && !engineCallbackReplaced(item))
                    add(button.path, rule::kDoesNothing, "no callback and no \"activated\" list");
            }
            checkCover(button);
        }
        checkClicks(buttons);
    }

    // A picture drawn over the whole button that is not part of it.
    void checkCover(const Button& button) {
        size_t first = _drawn.size();
        for (size_t i = 0; i < _drawn.size(); ++i)
            if (isUnder(_drawn[i].record->node, button.node)) {
                first = i;
                break;
            }
        for (size_t i = first + 1; i < _drawn.size(); ++i) {
            const Drawn& over = _drawn[i];
            if (isUnder(over.record->node, button.node) || over.record->opacity < 200) continue;
            if (over.record->kind == Kind::Label) continue;
            // Wholly, or where a player aims: its middle.
            if (within(button.box, over.box, 0) || over.box.containsPoint(Vec2(button.box.getMidX(), button.box.getMidY()))) {
                add(button.path, rule::kCovered, "by " + over.path + " " + describeBox(over.box));
                return;
            }
        }
    }

    // Every button's callback held back and replaced by a note of who was reached; then a click
    // at each button's middle through the window's input path.
    void checkClicks(const std::vector<Button>& buttons) {
        Node* scene = Director::getInstance()->getRunningScene();
        std::vector<Button> all;
        if (scene) collectButtons(scene, all);
        for (const Button& b : buttons)
            if (std::none_of(all.begin(), all.end(), [&](const Button& a) { return a.node == b.node; })) all.push_back(b);

        Node* reached = nullptr;
        std::vector<std::function<void()>> restore;
        for (const Button& button : all) {
            Node* node = button.node;
            if (auto* item = dynamic_cast<MenuItem*>(node)) {
                ccMenuCallback saved = item->MenuItem::getCallback();
                item->MenuItem::setCallback([&reached, node](Ref*) { reached = node; });
                restore.push_back([item, saved] { item->MenuItem::setCallback(saved); });
            } else if (auto* widget = dynamic_cast<ui::Widget*>(node)) {
                ui::Widget::ccWidgetClickCallback saved = widget->getClickEventListener();
                widget->addClickEventListener([&reached, node](Ref*) { reached = node; });
                restore.push_back([widget, saved] { widget->addClickEventListener(saved); });
            }
        }
        for (const Button& button : buttons) {
            if (dynamic_cast<DraggableItem*>(button.node)) continue;
            Rect clip;
            Rect target = button.box;
            if (clipOf(button.node, clip)) {
                const float x0 = std::max(clip.getMinX(), target.getMinX()), x1 = std::min(clip.getMaxX(), target.getMaxX());
                const float y0 = std::max(clip.getMinY(), target.getMinY()), y1 = std::min(clip.getMaxY(), target.getMaxY());
                target = Rect(x0, y0, x1 - x0, y1 - y0);
            }
            const Vec2 middle(target.getMidX(), target.getMidY());
            if (!_view.containsPoint(middle)) continue;
            reached = nullptr;
            platform::input::pointerMove(middle);
            platform::input::pointerButton(middle, 0, true);
            platform::input::pointerButton(middle, 0, false);
            if (reached != button.node)
                add(button.path, rule::kClickMissed,
                    reached ? "it reaches " + getNodePath(reached) : std::string("nothing is reached"));
        }
        for (auto& undo : restore) undo();
    }

    const Screen& _screen;
    Rect _view;
    float _px;
    std::vector<DrawRecord> _frame;
    std::vector<Drawn> _drawn;
    std::vector<Finding> _findings;
    std::set<std::string> _reported;
};

} // namespace

float windowPixelsPerPoint() {
    const Size view = Director::getInstance()->getVisibleSize();
    if (view.width <= 0 || view.height <= 0) return 1;
    return std::min(kWindowWidth / view.width, kWindowHeight / view.height);
}

bool looksLikeKey(const std::string& text) {
    // A word of letters and digits with an underscore between two of them.
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && !(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
        const std::string word = text.substr(start, i - start);
        for (size_t k = 1; k + 1 < word.size(); ++k)
            if (word[k] == '_' && std::isalpha(static_cast<unsigned char>(word[k - 1])) &&
                std::isalpha(static_cast<unsigned char>(word[k + 1])))
                return true;
    }
    return false;
}

std::vector<Finding> checkScreen(const Screen& screen) { return Checker(screen).run(); }

} // namespace screencheck
