/*
 * Turns the XML text of one scene file into a cocos2d node tree and, separately, into an
 * ActionTimeline. Both builders go through parse(), which reads the document once and remembers
 * the outcome, so they can be called in either order. Nodes are built recursively: each element
 * gets a node from its class or from a registered custom reader, then its attributes, then its
 * children. The attribute readers share one policy: a bad value is logged with file and line and
 * skipped, and the rest of the scene is still built. The depth counter and the stack of callback
 * handlers are members shared by the whole recursion, so each change on the way down is undone on
 * the way up.
 */
#include "cocostudio/SceneBuilder.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/Numbers.h"
#include "base/ObjectFactory.h"
#include "cocostudio/ActionTimeline/ActionTimeline.h"
#include "cocostudio/ComExtensionData.h"
#include "cocostudio/LocalizationManager.h"
#include "cocostudio/WidgetCallBackHandlerProtocol.h"
#include "ui/UIButton.h"
#include "ui/UIImageView.h"
#include "ui/UILayout.h"
#include "ui/UILayoutComponent.h"
#include "ui/UIText.h"
#include "base/ReadLimits.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

// Frames and speeds of a timeline are bounded so that playing any file stays in range: over
// 77 hours at 60 frames a second, and a thousand times the normal speed.
const int kMaxFrame = limits::kTimelineFrame;
const float kMaxSpeed = limits::kTimelineSpeed;
// Far deeper than any scene; building, drawing and freeing a tree all recurse along its depth.
const int kMaxNodeDepth = limits::kSceneDepth;

// Numbers are plain decimals: no hex, no inf or nan, nothing after them.
bool toFloat(const std::string& s, float* out) { return platform::numbers::parseFloat(s, *out); }
bool toInt(const std::string& s, int* out) { return platform::numbers::parseInt(s, *out); }

// Matches exactly: "True" or "1" is refused. On refusal *out keeps its old value, so a caller's
// default survives.
bool toBool(const std::string& s, bool* out) {
    if (s == "true") *out = true;
    else if (s == "false") *out = false;
    else return false;
    return true;
}

// "AxB" (either may be negative: "0x-90").
bool toPair(const std::string& s, float* a, float* b) {
    // Splits at the first x, so "0x-90" gives "0" and "-90". A second x stays in the right half
    // and is left for the number parser to refuse.
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    // If the second half is bad, *a may already have been written, so callers must use the results
    // only when this returns true.
    return toFloat(s.substr(0, x), a) && toFloat(s.substr(x + 1), b);
}

// Scale: "S" or "SXxSY".
bool toScale(const std::string& s, float* sx, float* sy) {
    // "2" gives 2 and 2 through the single-number path below, "2x0.5" gives 2 and 0.5 here.
    if (s.find('x') != std::string::npos) return toPair(s, sx, sy);
    if (!toFloat(s, sx)) return false;
    *sy = *sx;
    return true;
}

// Hex bytes: "RRGGBB" or "RRGGBBAA".
bool toBytes(const std::string& s, size_t count, GLubyte* out) {
    // Checking length and digits first is what makes the conversion below exact: strtoul alone
    // would accept signs, blanks or a short number. With count 3, "FF8000" becomes 255, 128, 0.
    if (s.size() != count * 2 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<GLubyte>(std::strtoul(s.substr(i * 2, 2).c_str(), nullptr, 16));
    return true;
}

// Takes exactly six digits; a colour with alpha is refused here, not cut down to its first three
// bytes.
bool toColor3(const std::string& s, Color3B* out) {
    GLubyte b[3];
    if (!toBytes(s, 3, b)) return false;
    *out = Color3B(b[0], b[1], b[2]);
    return true;
}

// Alpha is mandatory: "FF8000" is refused, "FF800080" gives alpha 128.
bool toColor4(const std::string& s, Color4B* out) {
    GLubyte b[4];
    if (!toBytes(s, 4, b)) return false;
    *out = Color4B(b[0], b[1], b[2], b[3]);
    return true;
}

std::string trimmed(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character to keep, and without this return the
    // substr below would start at npos and throw.
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// How a log line names an element: its tag and the attribute that best tells it apart.
std::string describe(pugi::xml_node element) {
    std::string text = "<";
    text += element.name();
    // Prefers name, then class, then whatever attribute comes first, so a keyframe shows up as
    // <Key frame="10">. An element without attributes is just its tag.
    pugi::xml_attribute key = element.attribute("name");
    if (!key && element.attribute("class")) key = element.attribute("class");
    if (!key) key = element.first_attribute();
    if (key) {
        text += " ";
        text += key.name();
        text += "=\"";
        text += key.value();
        text += "\"";
    }
    return text + ">";
}

// These lists only decide what is reported as unknown; they do not make an attribute work. An
// attribute newly read in applyCommon must be added here too, or it takes effect and is still
// logged as ignored.
const std::vector<const char*> kCommonAttributes = {
    "class", "name", "tag", "actionTag", "pos", "size", "anchor", "scale", "rotation", "skew", "z", "visible",
    "opacity", "color", "cascadeColor", "cascadeOpacity", "flipX", "flipY", "customClass"};
// Added to the common list for ImageView, Text, Button and Panel, the kinds whose apply methods
// end in applyWidget.
const std::vector<const char*> kWidgetAttributes = {"touch", "callback", "callbackType", "enabled"};

} // namespace

// Nothing is parsed yet; the first call that needs the document triggers parse().
SceneBuilder::SceneBuilder(const std::string& fileName, const std::string& text) : _fileName(fileName), _text(text) {}

// ---------------------------------------------------------------- messages

int SceneBuilder::lineOf(pugi::xml_node element) const {
    // pugixml gives a negative offset when it has none, for instance for a null element. The
    // offset counts bytes in the parsed buffer and matches _text because parse() fixes the
    // encoding to UTF-8, so no conversion shifts it.
    ptrdiff_t offset = element.offset_debug();
    if (offset < 0 || static_cast<size_t>(offset) > _text.size()) return 0;
    int line = 1;
    for (ptrdiff_t i = 0; i < offset; ++i)
        if (_text[static_cast<size_t>(i)] == '\n') ++line;
    return line;
}

void SceneBuilder::warn(pugi::xml_node element, const char* format, ...) {
    // vsnprintf cuts a longer message at 1023 characters and still ends it with a null.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (element) {
        // The finished message goes in as an argument, not as the format, so percent signs copied
        // from the scene file are printed as they are.
        cocos2d::log("CSLoader: %s:%d: %s: %s", _fileName.c_str(), lineOf(element), describe(element).c_str(),
                     message);
    } else {
        cocos2d::log("CSLoader: %s: %s", _fileName.c_str(), message);
    }
}

// ---------------------------------------------------------------- document

bool SceneBuilder::parse() {
    // Every entry point may call this; the repeated call returns the first verdict without parsing
    // or logging again.
    if (_parsed) return _usable;
    // Set before the work starts, so a file that fails is not tried a second time either.
    _parsed = true;
    // load_buffer works on its own copy of the text, which leaves _text unchanged for counting
    // lines later.
    pugi::xml_parse_result result =
        _document.load_buffer(_text.data(), _text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        // What was read before the fault is kept and built.
        int line = 1;
        for (ptrdiff_t i = 0; i < result.offset && static_cast<size_t>(i) < _text.size(); ++i)
            if (_text[static_cast<size_t>(i)] == '\n') ++line;
        cocos2d::log("CSLoader: %s:%d: malformed file: %s", _fileName.c_str(), line, result.description());
    }
    // This is the real test of usability: a malformed file that got as far as opening <Scene> goes
    // on, one that did not ends here.
    pugi::xml_node scene = _document.child("Scene");
    if (!scene) {
        warn(pugi::xml_node(), "no <Scene> element");
        return _usable = false;
    }
    // A missing version reads as an empty string in pugixml and therefore gets the warning too.
    const char* version = scene.attribute("version").value();
    if (std::strcmp(version, "1") != 0) warn(scene, "version '%s' is not 1, reading it as 1", version);
    checkAttributes(scene, {"version"});
    int nodes = 0, timelines = 0;
    for (pugi::xml_node child : scene.children()) {
        // Skips comments and text between the elements, which would otherwise be reported as
        // unknown elements.
        if (child.type() != pugi::node_element) continue;
        if (std::strcmp(child.name(), "Node") == 0) {
            // Comparing with exactly 2 logs the surplus once, however many follow. Ignoring them
            // needs no code, because child() in sceneChild returns the first match.
            if (++nodes == 2) warn(child, "a second root node, ignored");
        } else if (std::strcmp(child.name(), "Timeline") == 0) {
            if (++timelines == 2) warn(child, "a second timeline, ignored");
        } else {
            warn(child, "unknown element, ignored");
        }
    }
    // Usable means only that there is a <Scene>. A missing root node is reported by buildNodeTree,
    // so a file with just a timeline can still be used.
    return _usable = true;
}

pugi::xml_node SceneBuilder::sceneChild(const char* name) {
    // A null pugixml handle stands for both an unusable file and a missing child; callers test it
    // like a pointer.
    if (!parse()) return pugi::xml_node();
    return _document.child("Scene").child(name);
}

Node* SceneBuilder::buildNodeTree() {
    // parse() has already logged the reason, so this path stays silent, while a missing root gets
    // its own message below.
    if (!parse()) return nullptr;
    pugi::xml_node root = sceneChild("Node");
    if (!root) {
        warn(_document.child("Scene"), "no root node");
        return nullptr;
    }
    return buildNode(root);
}

// ---------------------------------------------------------------- nodes

SceneBuilder::Kind SceneBuilder::kindOf(const std::string& className) {
    // Names are compared case by case: "sprite" is Unknown. A new kind needs an entry here and a
    // case in createPlain, checkAttributes and applyProperties.
    static const std::pair<const char*, Kind> kinds[] = {
        {"Node", Kind::Node},       {"Layer", Kind::Layer},   {"Sprite", Kind::Sprite}, {"ImageView", Kind::ImageView},
        {"Text", Kind::Text},       {"Button", Kind::Button}, {"Panel", Kind::Panel}};
    for (const auto& k : kinds)
        if (className == k.first) return k.second;
    return Kind::Unknown;
}

Node* SceneBuilder::createPlain(Kind kind) {
    // The create functions of cocos2d return autoreleased objects, or null on failure. The result
    // must be added to a parent or retained before the autorelease pool is drained.
    switch (kind) {
    case Kind::Layer: return Layer::create();
    case Kind::Sprite: return Sprite::create();
    case Kind::ImageView: return ui::ImageView::create();
    case Kind::Text: return ui::Text::create();
    case Kind::Button: return ui::Button::create();
    case Kind::Panel: return ui::Layout::create();
    // Unknown shares the plain Node, which is what the warning in buildNode announces.
    case Kind::Node:
    case Kind::Unknown: break;
    }
    return Node::create();
}

// Makes the node for one element and, by recursion, everything below it. It returns null only when
// even the plain class cannot be made; the parent then leaves out that branch and carries on with
// the next child.
Node* SceneBuilder::buildNode(pugi::xml_node element) {
    std::string className = element.attribute("class").value();
    Kind kind = kindOf(className);
    if (className.empty()) warn(element, "no class, built as Node");
    else if (kind == Kind::Unknown) warn(element, "unknown class '%s', built as Node", className.c_str());

    Node* node = nullptr;
    std::string customClass = element.attribute("customClass").value();
    if (!customClass.empty()) {
        // The registered name is the class name plus "Reader": customClass "Hero" looks up
        // "HeroReader".
        Ref* object = ObjectFactory::getInstance()->createObject(customClass + "Reader");
        // The cast covers two failures at once, no object at all and an object that is not a node
        // reader, since dynamic_cast of null is null.
        auto* reader = dynamic_cast<NodeReaderProtocol*>(object);
        if (!reader) {
            warn(element, "no reader registered for custom class '%s', built as %s", customClass.c_str(),
                 kind == Kind::Unknown ? "Node" : className.c_str());
        } else {
            // The reader makes its class and applies the properties through NodeReader.
            flatbuffers::Table options(this, element);
            // The options object lives on this stack frame and points at this builder, so a reader
            // must not keep its address after the call.
            node = reader->createNodeWithFlatBuffers(&options);
            if (!node) warn(element, "the reader of '%s' made no node, built as plain class", customClass.c_str());
        }
    }
    if (!node) {
        // Also the fallback for a missing or failing reader, so a custom class that is not
        // available still shows up as its base class.
        node = createPlain(kind);
        if (!node) {
            warn(element, "cannot make the node");
            return nullptr;
        }
        // Done only for nodes made here. A node from a reader does not pass this line, as doing so
        // would apply its attributes and log its warnings twice.
        applyProperties(node, element);
    }

    // A custom class that hands out widget callbacks serves the widgets below it.
    auto* handler = customClass.empty() ? nullptr : dynamic_cast<WidgetCallBackHandlerProtocol*>(node);
    // Pushed after the node's own properties were applied, so a callback on this element itself
    // goes to a handler further up. The last entry is the nearest handler, the one bindCallback
    // asks.
    if (handler) _handlers.push_back(handler);
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) continue;
        // Custom and Layout get no warning because applyCustom and applyLayout read them with the
        // node's properties.
        const char* tag = child.name();
        if (std::strcmp(tag, "Node") == 0) {
            // The whole subtree under the refused child is dropped with one warning, and its
            // siblings are checked in turn.
            if (_depth >= kMaxNodeDepth) {
                warn(child, "nodes nested deeper than %d, ignored", kMaxNodeDepth);
                continue;
            }
            ++_depth;
            Node* built = buildNode(child);
            // Must balance the increment above: the counter is shared by all branches, and without
            // this a wide, shallow scene would reach the limit as if it were deep.
            --_depth;
            // addChild with one argument keeps the z order the child already has, which
            // applyCommon may have set from "z". Siblings with equal z stay in file order.
            if (built) node->addChild(built);
        } else if (std::strcmp(tag, "Custom") != 0 && std::strcmp(tag, "Layout") != 0) {
            warn(child, "unknown element, ignored");
        }
    }
    // Balances the push above, so widgets in later sibling branches do not find this handler.
    if (handler) _handlers.pop_back();
    return node;
}

// Only reports. Nothing is removed from the element, and the apply methods look up the names they
// know on their own.
void SceneBuilder::checkAttributes(pugi::xml_node element, const std::vector<const char*>& allowed) {
    for (pugi::xml_attribute attribute : element.attributes()) {
        bool known = false;
        for (const char* name : allowed)
            if (std::strcmp(name, attribute.name()) == 0) known = true;
        if (!known) warn(element, "unknown attribute '%s', ignored", attribute.name());
    }
}

void SceneBuilder::checkAttributes(pugi::xml_node element, Kind kind) {
    // A copy, so that the additions for one kind do not leak into the shared list.
    std::vector<const char*> allowed = kCommonAttributes;
    auto add = [&allowed](std::initializer_list<const char*> names) { allowed.insert(allowed.end(), names); };
    // Sprite and Layer are not widgets here, so "touch" or "callback" on them is reported as
    // unknown.
    bool widget = kind == Kind::ImageView || kind == Kind::Text || kind == Kind::Button || kind == Kind::Panel;
    if (widget) allowed.insert(allowed.end(), kWidgetAttributes.begin(), kWidgetAttributes.end());
    switch (kind) {
    case Kind::Sprite: add({"image", "blend", "plist"}); break;
    case Kind::ImageView: add({"image", "plist"}); break;
    case Kind::Text: add({"text", "font", "fontSize", "textColor", "areaSize", "hAlign", "localized"}); break;
    case Kind::Button:
        add({"normal", "pressed", "disabled", "title", "font", "fontSize", "titleColor", "localized", "plist"});
        break;
    case Kind::Panel: add({"bgColor", "clip"}); break;
    case Kind::Node:
    case Kind::Layer:
    case Kind::Unknown: break;
    }
    checkAttributes(element, allowed);
}

void SceneBuilder::applyProperties(Node* node, pugi::xml_node element) {
    if (!node || !element) return;
    // The kind comes from the element, not from the node's real type. A reader may have made
    // something else, which is why the class-specific methods check the type themselves.
    Kind kind = kindOf(element.attribute("class").value());
    checkAttributes(element, kind);
    // The class's own attributes first: pictures and texts set the content size, which an
    // explicit size then overrides.
    switch (kind) {
    case Kind::Sprite: applySprite(node, element); break;
    case Kind::ImageView: applyImageView(node, element); break;
    case Kind::Text: applyText(node, element); break;
    case Kind::Button: applyButton(node, element); break;
    case Kind::Panel: applyPanel(node, element); break;
    case Kind::Node:
    case Kind::Layer:
    case Kind::Unknown: break;
    }
    applyCommon(node, element);
    applyCustom(node, element);
    applyLayout(node, element);
}

// ---------------------------------------------------------------- attribute readers

bool SceneBuilder::readFloat(pugi::xml_node element, const char* name, float* out) {
    // False means either absent or malformed, and only the malformed case is logged. Callers treat
    // both alike and leave the node's setting as it was.
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return false;
    if (toFloat(attribute.value(), out)) return true;
    warn(element, "bad number %s=\"%s\", ignored", name, attribute.value());
    return false;
}

bool SceneBuilder::readInt(pugi::xml_node element, const char* name, int* out) {
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return false;
    if (toInt(attribute.value(), out)) return true;
    warn(element, "bad integer %s=\"%s\", ignored", name, attribute.value());
    return false;
}

// Reads into a local first, so a number that parses but lies out of range never reaches *out. Both
// ends count as valid: 0 and kMaxFrame pass.
bool SceneBuilder::readFrame(pugi::xml_node element, const char* name, int* out) {
    int frame = 0;
    if (!readInt(element, name, &frame)) return false;
    if (frame < 0 || frame > kMaxFrame) {
        warn(element, "frame %s=\"%d\" outside 0..%d, ignored", name, frame, kMaxFrame);
        return false;
    }
    *out = frame;
    return true;
}

bool SceneBuilder::readBool(pugi::xml_node element, const char* name, bool* out) {
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return false;
    if (toBool(attribute.value(), out)) return true;
    warn(element, "bad boolean %s=\"%s\" (true or false), ignored", name, attribute.value());
    return false;
}

// After a failure *a may hold the first half of a bad pair, so the results count only when this
// returns true.
bool SceneBuilder::readPair(pugi::xml_node element, const char* name, float* a, float* b) {
    pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute) return false;
    if (toPair(attribute.value(), a, b)) return true;
    warn(element, "bad pair %s=\"%s\" (AxB), ignored", name, attribute.value());
    return false;
}

// ---------------------------------------------------------------- common attributes

void SceneBuilder::applyCommon(Node* node, pugi::xml_node element) {
    // Scratch values reused from one attribute to the next; each is passed on only after its own
    // reader succeeded, so a leftover never reaches the node.
    float a = 0, b = 0;
    int i = 0;
    bool flag = false;
    if (pugi::xml_attribute name = element.attribute("name")) node->setName(name.value());
    if (readInt(element, "tag", &i)) node->setTag(i);
    if (readPair(element, "size", &a, &b)) node->setContentSize(Size(a, b));
    if (readPair(element, "anchor", &a, &b)) node->setAnchorPoint(Vec2(a, b));
    if (readPair(element, "pos", &a, &b)) node->setPosition(Vec2(a, b));
    // Read by hand because readPair would refuse the single-number form.
    if (pugi::xml_attribute scale = element.attribute("scale")) {
        if (toScale(scale.value(), &a, &b)) {
            node->setScaleX(a);
            node->setScaleY(b);
        } else {
            warn(element, "bad scale \"%s\" (S or SXxSY), ignored", scale.value());
        }
    }
    if (readFloat(element, "rotation", &a)) node->setRotation(a);
    if (readPair(element, "skew", &a, &b)) {
        node->setSkewX(a);
        node->setSkewY(b);
    }
    if (readInt(element, "z", &i)) node->setLocalZOrder(i);
    if (readBool(element, "visible", &flag)) node->setVisible(flag);
    if (readBool(element, "cascadeColor", &flag)) node->setCascadeColorEnabled(flag);
    if (readBool(element, "cascadeOpacity", &flag)) node->setCascadeOpacityEnabled(flag);
    if (readInt(element, "opacity", &i)) {
        // Unlike other bad values this one is clamped and still applied: 300 becomes 255 and -5
        // becomes 0. Cast straight to a byte, 300 would wrap to 44.
        if (i < 0 || i > 255) warn(element, "opacity %d outside 0..255, clamped", i);
        node->setOpacity(static_cast<GLubyte>(std::min(255, std::max(0, i))));
    }
    if (pugi::xml_attribute color = element.attribute("color")) {
        Color3B c;
        if (toColor3(color.value(), &c)) node->setColor(c);
        else warn(element, "bad color \"%s\" (RRGGBB), ignored", color.value());
    }
    // Presence is tracked apart from the value, so giving only flipX leaves the vertical flip
    // untouched, and flipX="false" can undo a flip.
    bool flipX = false, flipY = false;
    bool hasFlipX = readBool(element, "flipX", &flipX), hasFlipY = readBool(element, "flipY", &flipY);
    if (hasFlipX || hasFlipY) {
        // A widget is not a Sprite itself; its picture is the renderer inside. If that is not a
        // Sprite either, the warning below is the outcome.
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) {
            if (auto* widget = dynamic_cast<ui::Widget*>(node)) sprite = dynamic_cast<Sprite*>(widget->getVirtualRenderer());
        }
        if (!sprite) {
            warn(element, "flipX/flipY need a picture, ignored");
        } else {
            if (hasFlipX) sprite->setFlippedX(flipX);
            if (hasFlipY) sprite->setFlippedY(flipY);
        }
    }
}

void SceneBuilder::applyCustom(Node* node, pugi::xml_node element) {
    pugi::xml_node custom = element.child("Custom");
    int actionTag = 0;
    bool hasActionTag = readInt(element, "actionTag", &actionTag);
    // With neither <Custom> nor a valid actionTag there is nothing to store, so the node gets no
    // component.
    if (!custom && !hasActionTag) return;
    if (custom && custom.next_sibling("Custom")) warn(custom.next_sibling("Custom"), "a second <Custom>, ignored");
    // With an empty list of allowed names, each attribute on <Custom> is reported.
    if (custom) checkAttributes(custom, {});
    // Looks for an existing component first, since a node holds one component per name and a
    // reader may already have added this one.
    auto* data = dynamic_cast<ComExtensionData*>(node->getComponent(ComExtensionData::COMPONENT_NAME));
    if (!data) {
        data = ComExtensionData::create();
        node->addComponent(data);
    }
    // Trimming drops the line breaks and indentation around the text. With only an actionTag
    // given, the property already stored is left alone.
    if (custom) data->setCustomProperty(trimmed(custom.text().get()));
    if (hasActionTag) data->setActionTag(actionTag);
}

void SceneBuilder::applyLayout(Node* node, pugi::xml_node element) {
    using ui::LayoutComponent;
    pugi::xml_node layout = element.child("Layout");
    if (!layout) return;
    if (layout.next_sibling("Layout")) warn(layout.next_sibling("Layout"), "a second <Layout>, ignored");
    checkAttributes(layout, {"hEdge", "vEdge", "left", "right", "top", "bottom", "percentPos", "percentSize",
                             "stretchWidth", "stretchHeight"});
    // Returns the component the node already has or attaches a new one, so settings not named in
    // the file are left as they are.
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(node);
    if (!component) return;

    // The two edges use different words: "Left" and "Right" are valid here, "Top" and "Bottom"
    // only for vEdge. A misspelt word keeps the current edge.
    if (pugi::xml_attribute edge = layout.attribute("hEdge")) {
        std::string v = edge.value();
        if (v == "None") component->setHorizontalEdge(LayoutComponent::HorizontalEdge::None);
        else if (v == "Left") component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Left);
        else if (v == "Right") component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Right);
        else if (v == "Center") component->setHorizontalEdge(LayoutComponent::HorizontalEdge::Center);
        else warn(layout, "bad hEdge \"%s\" (None, Left, Right, Center), ignored", v.c_str());
    }
    if (pugi::xml_attribute edge = layout.attribute("vEdge")) {
        std::string v = edge.value();
        if (v == "None") component->setVerticalEdge(LayoutComponent::VerticalEdge::None);
        else if (v == "Bottom") component->setVerticalEdge(LayoutComponent::VerticalEdge::Bottom);
        else if (v == "Top") component->setVerticalEdge(LayoutComponent::VerticalEdge::Top);
        else if (v == "Center") component->setVerticalEdge(LayoutComponent::VerticalEdge::Center);
        else warn(layout, "bad vEdge \"%s\" (None, Bottom, Top, Center), ignored", v.c_str());
    }
    float a = 0, b = 0;
    bool flag = false;
    if (readFloat(layout, "left", &a)) component->setLeftMargin(a);
    if (readFloat(layout, "right", &a)) component->setRightMargin(a);
    if (readFloat(layout, "top", &a)) component->setTopMargin(a);
    if (readFloat(layout, "bottom", &a)) component->setBottomMargin(a);
    // Percent values are passed on exactly as written, without dividing by 100.
    if (readPair(layout, "percentPos", &a, &b)) component->setPositionPercent(Vec2(a, b));
    if (readPair(layout, "percentSize", &a, &b)) component->setSizePercent(Vec2(a, b));
    if (readBool(layout, "stretchWidth", &flag)) component->setStretchWidthEnabled(flag);
    if (readBool(layout, "stretchHeight", &flag)) component->setStretchHeightEnabled(flag);
}

// ---------------------------------------------------------------- pictures and texts

bool SceneBuilder::prepareAtlas(pugi::xml_node element) {
    // The result says how picture names are to be read, as frames or as files, not whether the
    // atlas was loaded.
    pugi::xml_attribute plist = element.attribute("plist");
    if (!plist) return false;
    if (!FileUtils::getInstance()->isFileExist(plist.value())) {
        // Still ends in true below: the names stay frame names, and each one that cannot be found
        // gets its own warning from pictureExists.
        warn(element, "missing atlas '%s'", plist.value());
    } else {
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist.value());
    }
    return true;
}

bool SceneBuilder::pictureExists(pugi::xml_node element, const char* attribute, const std::string& name, bool isFrame) {
    // The frame cache is shared by the whole program, so a frame from an atlas that another
    // element loaded is found as well. This check comes after prepareAtlas for the same reason:
    // the element's own frames must be in the cache first.
    bool found = isFrame ? SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr
                         : FileUtils::getInstance()->isFileExist(name);
    if (!found) warn(element, "missing %s %s=\"%s\"", isFrame ? "frame" : "image", attribute, name.c_str());
    return found;
}

std::string SceneBuilder::localized(pugi::xml_node element, const std::string& text) {
    bool isLocalized = false;
    // The result can be dropped because an absent or bad attribute leaves the default false, and
    // the text is then used literally.
    readBool(element, "localized", &isLocalized);
    if (!isLocalized) return text;
    ILocalizationManager* manager = LocalizationHelper::getCurrentManager();
    // For localized text the attribute holds a lookup key. With no manager set, the key itself is
    // displayed.
    return manager ? manager->getLocalizationString(text) : text;
}

namespace {

// Guards against a custom reader that returns another type than the class attribute says, for
// instance a bare Node for class="Button". The caller then returns early, which also skips touch
// and callback, while applyCommon still runs.
template <typename T>
T* nodeAs(SceneBuilder* builder, Node* node, pugi::xml_node element, const char* className) {
    auto* typed = dynamic_cast<T*>(node);
    if (!typed) builder->warn(element, "the node made for it is not a %s; its %s attributes are ignored", className, className);
    return typed;
}

} // namespace

void SceneBuilder::applySprite(Node* node, pugi::xml_node element) {
    auto* sprite = nodeAs<Sprite>(this, node, element, "Sprite");
    if (!sprite) return;
    bool isFrame = prepareAtlas(element);
    if (pugi::xml_attribute image = element.attribute("image")) {
        auto type = isFrame ? ui::Widget::TextureResType::PLIST : ui::Widget::TextureResType::LOCAL;
        // The load is tried only for a picture that exists, so a missing one gives a single
        // warning, not two.
        if (pictureExists(element, "image", image.value(), isFrame) && !ui::loadSpriteTexture(sprite, image.value(), type))
            warn(element, "cannot load image \"%s\"", image.value());
    }
    // Comes after the image because cocos2d chooses a blend function itself when a sprite receives
    // a texture, which would replace the one from the file.
    if (pugi::xml_attribute blend = element.attribute("blend")) {
        std::string v = blend.value();
        if (v == "additive") sprite->setBlendFunc(BlendFunc::ADDITIVE);
        else if (v == "alpha") sprite->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        else if (v == "premultiplied") sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
        else if (v == "disable") sprite->setBlendFunc(BlendFunc::DISABLE);
        else warn(element, "bad blend \"%s\" (additive, alpha, premultiplied, disable), ignored", v.c_str());
    }
}

void SceneBuilder::applyImageView(Node* node, pugi::xml_node element) {
    auto* imageView = nodeAs<ui::ImageView>(this, node, element, "ImageView");
    if (!imageView) return;
    bool isFrame = prepareAtlas(element);
    if (pugi::xml_attribute image = element.attribute("image")) {
        // A missing picture leaves the widget as it was made, and its other attributes are still
        // applied.
        if (pictureExists(element, "image", image.value(), isFrame))
            imageView->loadTexture(image.value(),
                                   isFrame ? ui::Widget::TextureResType::PLIST : ui::Widget::TextureResType::LOCAL);
    }
    applyWidget(imageView, element);
}

void SceneBuilder::applyText(Node* node, pugi::xml_node element) {
    auto* text = nodeAs<ui::Text>(this, node, element, "Text");
    if (!text) return;
    float a = 0, b = 0;
    if (readFloat(element, "fontSize", &a)) text->setFontSize(a);
    if (pugi::xml_attribute font = element.attribute("font")) text->setFontName(font.value());
    if (pugi::xml_attribute color = element.attribute("textColor")) {
        Color4B c;
        // Needs eight digits, unlike the "color" attribute: opaque orange is "FF8000FF".
        if (toColor4(color.value(), &c)) text->setTextColor(c);
        else warn(element, "bad textColor \"%s\" (RRGGBBAA), ignored", color.value());
    }
    if (readPair(element, "areaSize", &a, &b)) text->setTextAreaSize(Size(a, b));
    if (pugi::xml_attribute align = element.attribute("hAlign")) {
        std::string v = align.value();
        if (v == "Left") text->setTextHorizontalAlignment(TextHAlignment::LEFT);
        else if (v == "Center") text->setTextHorizontalAlignment(TextHAlignment::CENTER);
        else if (v == "Right") text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
        else warn(element, "bad hAlign \"%s\" (Left, Center, Right), ignored", v.c_str());
    }
    // An empty text attribute still sets the string, whereas an absent one leaves it alone.
    if (pugi::xml_attribute content = element.attribute("text")) text->setString(localized(element, content.value()));
    applyWidget(text, element);
}

void SceneBuilder::applyButton(Node* node, pugi::xml_node element) {
    auto* button = nodeAs<ui::Button>(this, node, element, "Button");
    if (!button) return;
    // One plist covers all three states: with it, normal, pressed and disabled are all frame
    // names; without it, all three are files.
    bool isFrame = prepareAtlas(element);
    auto type = isFrame ? ui::Widget::TextureResType::PLIST : ui::Widget::TextureResType::LOCAL;
    if (pugi::xml_attribute normal = element.attribute("normal")) {
        if (pictureExists(element, "normal", normal.value(), isFrame)) button->loadTextureNormal(normal.value(), type);
    }
    if (pugi::xml_attribute pressed = element.attribute("pressed")) {
        if (pictureExists(element, "pressed", pressed.value(), isFrame)) button->loadTexturePressed(pressed.value(), type);
    }
    if (pugi::xml_attribute disabled = element.attribute("disabled")) {
        if (pictureExists(element, "disabled", disabled.value(), isFrame))
            button->loadTextureDisabled(disabled.value(), type);
    }
    float size = 0;
    if (readFloat(element, "fontSize", &size)) button->setTitleFontSize(size);
    if (pugi::xml_attribute font = element.attribute("font")) button->setTitleFontName(font.value());
    if (pugi::xml_attribute color = element.attribute("titleColor")) {
        // Six digits here, while the textColor of a Text takes eight.
        Color3B c;
        if (toColor3(color.value(), &c)) button->setTitleColor(c);
        else warn(element, "bad titleColor \"%s\" (RRGGBB), ignored", color.value());
    }
    if (pugi::xml_attribute title = element.attribute("title")) button->setTitleText(localized(element, title.value()));
    applyWidget(button, element);
}

void SceneBuilder::applyPanel(Node* node, pugi::xml_node element) {
    auto* panel = nodeAs<ui::Layout>(this, node, element, "Panel");
    if (!panel) return;
    if (pugi::xml_attribute color = element.attribute("bgColor")) {
        Color4B c;
        if (toColor4(color.value(), &c)) {
            // A Layout paints no background colour until its type is set, so the colour alone
            // would show nothing.
            panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
            panel->setBackGroundColor(Color3B(c));
            // Alpha applies to the background only: "00000080" gives black at opacity 128, and the
            // panel's own opacity is not touched.
            panel->setBackGroundColorOpacity(c.a);
        } else {
            warn(element, "bad bgColor \"%s\" (RRGGBBAA), ignored", color.value());
        }
    }
    bool clip = false;
    if (readBool(element, "clip", &clip)) panel->setClippingEnabled(clip);
    applyWidget(panel, element);
}

// Shared last step of the four widget kinds. It runs before applyCommon, so name, tag and position
// are not set yet when the callback is bound.
void SceneBuilder::applyWidget(ui::Widget* widget, pugi::xml_node element) {
    bool flag = false;
    // Adding a listener does not switch touch on. Buttons start with it on, but an ImageView, Text
    // or Panel needs touch="true" for its callback to fire.
    if (readBool(element, "touch", &flag)) widget->setTouchEnabled(flag);
    if (readBool(element, "enabled", &flag)) widget->setEnabled(flag);
    bindCallback(widget, element);
}

void SceneBuilder::bindCallback(ui::Widget* widget, pugi::xml_node element) {
    std::string name = element.attribute("callback").value();
    // Defaults to Click when the attribute is absent.
    std::string type = element.attribute("callbackType").as_string("Click");
    if (name.empty()) {
        if (element.attribute("callbackType")) warn(element, "callbackType without a callback, ignored");
        return;
    }
    if (type != "Click" && type != "Touch" && type != "Event") {
        warn(element, "bad callbackType \"%s\" (Click, Touch, Event), no listener", type.c_str());
        return;
    }
    // Happens when no ancestor was made by a reader as a callback handler, including when the
    // handler's class fell back to a plain node.
    if (_handlers.empty()) {
        warn(element, "callback '%s' has no handler class above it, no listener", name.c_str());
        return;
    }
    // Only the nearest handler is asked. If it does not know the name, outer handlers are not
    // tried and the widget gets no listener, without a warning.
    WidgetCallBackHandlerProtocol* handler = _handlers.back();
    if (type == "Click") {
        if (auto callback = handler->onLocateClickCallback(name)) widget->addClickEventListener(callback);
    } else if (type == "Touch") {
        if (auto callback = handler->onLocateTouchCallback(name)) widget->addTouchEventListener(callback);
    } else if (auto callback = handler->onLocateEventCallback(name)) {
        // The callback is captured by value because the listener outlives this call. It adapts the
        // signature: an Event callback expects an int, so the touch phase is passed as its number,
        // 0 for BEGAN.
        widget->addTouchEventListener([callback](Ref* sender, ui::Widget::TouchEventType event) {
            callback(sender, static_cast<int>(event));
        });
    }
}

// ---------------------------------------------------------------- timeline

timeline::ActionTimeline* SceneBuilder::buildTimeline() {
    using timeline::ActionTimeline;
    // Created before looking at the file, so a scene without a timeline yields an empty action,
    // not null.
    ActionTimeline* result = ActionTimeline::create();
    pugi::xml_node element = sceneChild("Timeline");
    if (!element) return result;
    checkAttributes(element, {"duration", "speed"});
    int duration = 0;
    // Without a valid duration or speed the action keeps the values it was created with.
    if (readFrame(element, "duration", &duration)) result->setDuration(duration);
    float speed = 1;
    if (readFloat(element, "speed", &speed)) {
        // Zero is allowed, negative speeds are not, so playing backwards cannot be asked for here.
        if (speed >= 0 && speed <= kMaxSpeed) result->setTimeSpeed(speed);
        else warn(element, "speed=\"%g\" outside 0..%g, ignored", speed, kMaxSpeed);
    }

    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) continue;
        std::string tag = child.name();
        if (tag == "Animation") {
            checkAttributes(child, {"name", "start", "end"});
            int start = 0, end = 0;
            std::string name = child.attribute("name").value();
            // Evaluation stops at the first problem, so a bad start hides a bad end until it is
            // corrected. A number out of range is logged twice: once by readFrame with the value,
            // once here.
            if (name.empty() || !readFrame(child, "start", &start) || !readFrame(child, "end", &end)) {
                warn(child, "an animation needs name, start and end; ignored");
                continue;
            }
            result->addAnimationInfo(timeline::AnimationInfo(name, start, end));
        } else if (tag == "Event") {
            checkAttributes(child, {"frame", "name", "node"});
            int frame = 0;
            // The name must be present but may be empty. A missing node attribute is passed on as
            // an empty path.
            if (!readFrame(child, "frame", &frame) || !child.attribute("name")) {
                warn(child, "an event needs frame and name; ignored");
                continue;
            }
            timeline::EventFrame* event = timeline::EventFrame::create();
            event->setFrameIndex(frame);
            event->setEvent(child.attribute("name").value());
            event->setNodePath(child.attribute("node").value());
            result->addEventFrame(event);
        } else if (tag == "Track") {
            parseTrack(result, child);
        } else {
            warn(child, "unknown element, ignored");
        }
    }
    return result;
}

void SceneBuilder::parseTrack(timeline::ActionTimeline* timeline, pugi::xml_node element) {
    using Property = timeline::ActionTimeline::Property;
    checkAttributes(element, {"node", "property"});
    static const std::pair<const char*, Property> properties[] = {
        {"Position", Property::Position}, {"Scale", Property::Scale},     {"Rotation", Property::Rotation},
        {"Opacity", Property::Opacity},   {"Visible", Property::Visible}, {"Color", Property::Color},
        {"Image", Property::Image}};
    std::string propertyName = element.attribute("property").value();
    // Points into the static table, so it stays valid after the loop, and null marks a name that
    // was not found.
    const Property* property = nullptr;
    for (const auto& p : properties)
        if (propertyName == p.first) property = &p.second;
    if (!property) {
        warn(element, "unknown property '%s', track ignored", propertyName.c_str());
        return;
    }
    timeline::ActionTimeline::Track track;
    track.nodePath = element.attribute("node").value();
    track.property = *property;
    for (pugi::xml_node keyElement : element.children()) {
        if (keyElement.type() != pugi::node_element) continue;
        if (std::strcmp(keyElement.name(), "Key") != 0) {
            warn(keyElement, "unknown element, ignored");
            continue;
        }
        checkAttributes(keyElement, {"frame", "value", "tween"});
        // A fresh key each time round: the fields that this property does not use keep their
        // initial values and cannot carry over from the previous key.
        timeline::ActionTimeline::Key key;
        // A refused key costs only itself; the others in the track are kept.
        if (!readFrame(keyElement, "frame", &key.frame)) {
            warn(keyElement, "a key needs a frame; ignored");
            continue;
        }
        std::string tween = keyElement.attribute("tween").as_string("linear");
        // The flag is only ever cleared here. An absent, "linear" or misspelt tween relies on Key
        // starting out as linear.
        if (tween == "step") key.linear = false;
        else if (tween != "linear") warn(keyElement, "bad tween \"%s\" (linear, step), linear used", tween.c_str());
        std::string value = keyElement.attribute("value").value();
        bool ok = false;
        // The property decides which fields hold the value: Position "10x20" fills x and y, Scale
        // "2" sets both to 2, Rotation and Opacity use x alone.
        switch (*property) {
        case Property::Position: ok = toPair(value, &key.x, &key.y); break;
        case Property::Scale: ok = toScale(value, &key.x, &key.y); break;
        case Property::Rotation:
        case Property::Opacity: ok = toFloat(value, &key.x); break;
        case Property::Visible: ok = toBool(value, &key.flag); break;
        case Property::Color: ok = toColor3(value, &key.color); break;
        case Property::Image:
            // Only an empty name is refused. Whether the picture exists is not checked at this
            // point.
            key.image = value;
            ok = !value.empty();
            break;
        }
        if (!ok) {
            warn(keyElement, "bad %s value \"%s\", key ignored", propertyName.c_str(), value.c_str());
            continue;
        }
        track.keys.push_back(key);
    }
    // Reached also when every key was refused, so the timeline never receives an empty track from
    // here.
    if (track.keys.empty()) warn(element, "a track without keys, ignored");
    else timeline->addTrack(track);
}

} // namespace cocostudio
