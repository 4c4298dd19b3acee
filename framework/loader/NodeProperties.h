#pragma once
// Node properties by name and id: every attribute of a node element that the loader does not
// read itself. A node class that carries NodeExt sees each id before the built-in cases, and
// each name they leave unhandled.
#include <map>
#include <string>
#include <string_view>

namespace cocos2d {
class Label;
class LayerBlur;
class Node;
class NodeExt;
class ProgressTimer;
class ScrollMenu;
class Sprite;
class Text;
class znMenuItem;
class znSlider;
}

namespace xmlLoader {

enum PropertyId : int {
    kPropertyUnknown = 0,
    kPropertyType = 20,
    kPropertyPos = 21,
    kPropertyX = 22,
    kPropertyY = 23,
    kPropertyScale = 24,
    kPropertyRotation = 25,
    kPropertyStrech = 26,
    kPropertySize = 27,
    kPropertyVisible = 28,
    kPropertyZ = 29,
    kPropertyGlobalZOrder = 30,
    kPropertyCenter = 31,
    kPropertyTag = 32,
    kPropertyCascadeColor = 33,
    kPropertyCascadeOpacity = 34,
    kPropertyName = 35,
    kPropertyImage = 36,
    kPropertyBlending = 37,
    kPropertyTextureParameter = 38,
    kPropertyTextureRect = 39,
    kPropertyOpacity = 40,
    kPropertyColor = 41,
    kPropertyAnimation = 42,
    kPropertyImageNormal = 43,
    kPropertyImageSelected = 44,
    kPropertyImageDisabled = 45,
    kPropertyText = 46,
    kPropertyFont = 47,
    kPropertyFontTTF = 49,
    kPropertyFontSize = 50,
    kPropertyTextWidth = 51,
    kPropertyTextAlign = 52,
    kPropertyEnableShadow = 53,
    kPropertyDisableShadow = 54,
    kPropertyEnableOutline = 55,
    kPropertyDisableOutline = 56,
    kPropertyEnableGlow = 57,
    kPropertyDisableGlow = 58,
    kPropertyCallback = 59,
    kPropertyEnabled = 60,
    kPropertyScaleEffect = 61,
    kPropertySound = 62,
    kPropertyPath = 63,
    kPropertyTemplate = 64,
    kPropertyCols = 65,
    kPropertyAlignStartPos = 66,
    kPropertyGridSize = 67,
    kPropertyScissorRect = 68,
    kPropertyScissorEnabled = 69,
    kPropertyScrollEnabled = 70,
    kPropertyAllowScrollByX = 71,
    kPropertyAllowScrollByY = 72,
    kPropertyMouseScrollEnabled = 73,
    kPropertyMouseScrollSpeed = 74,
    kPropertyProgressType = 76,
    kPropertyPercent = 77,
    kPropertyMidpoint = 78,
    kPropertyBarChangeRate = 79,
    kPropertyUseBlur = 80,
    kPropertyProgressImage = 82,
    kPropertyShaderProgram = 83,
    kPropertyCapInsets = 84,
};

// The kinds of node the table acts on, for one node across all its attributes: each kind is
// looked up the first time a row asks for it, so that an attribute every node has costs no
// cast at all. Null: the node is not of that kind.
class NodeKinds {
public:
    explicit NodeKinds(cocos2d::Node* node);
    // For a caller that has already asked whether the node is a NodeExt.
    NodeKinds(cocos2d::Node* node, cocos2d::NodeExt* ext) : _node(node), _ext(ext) {}

    cocos2d::Node* node() const { return _node; }
    cocos2d::NodeExt* ext() const { return _ext; }
    cocos2d::Sprite* sprite() const { return _sprite.get(_node); }
    cocos2d::ProgressTimer* progressTimer() const { return _progressTimer.get(_node); }
    cocos2d::LayerBlur* blur() const { return _blur.get(_node); }
    cocos2d::ScrollMenu* scrollMenu() const { return _scrollMenu.get(_node); }
    cocos2d::Text* text() const { return _text.get(_node); }
    cocos2d::znMenuItem* menuItem() const { return _menuItem.get(_node); }
    cocos2d::znSlider* slider() const { return _slider.get(_node); }

private:
    template <class T>
    struct Lazy {
        T* get(cocos2d::Node* node) const;
        mutable T* value = nullptr;
        mutable bool known = false;
    };

    cocos2d::Node* _node = nullptr;
    cocos2d::NodeExt* _ext = nullptr;
    Lazy<cocos2d::Sprite> _sprite;
    Lazy<cocos2d::ProgressTimer> _progressTimer;
    Lazy<cocos2d::LayerBlur> _blur;
    Lazy<cocos2d::ScrollMenu> _scrollMenu;
    Lazy<cocos2d::Text> _text;
    Lazy<cocos2d::znMenuItem> _menuItem;
    Lazy<cocos2d::znSlider> _slider;
};

// Sets one property; the value is macro-expanded first. True when something handled it. A
// property that nothing handles is logged once per node class and property name.
bool setProperty(cocos2d::Node* node, int id, std::string_view value);
bool setProperty(const NodeKinds& kinds, int id, std::string_view value);
// The same, and what the table leaves unhandled goes to the node's own NodeExt::setProperty by
// `name` before it counts as unhandled (the loader's attributes, the "setproperty" command).
bool setProperty(const NodeKinds& kinds, int id, std::string_view name, std::string_view value);
// The same with the name as a text: it is measured only if the name is needed.
bool setProperty(const NodeKinds& kinds, int id, const char* name, const char* value);
// By name: "template" is never a property.
bool setProperty(cocos2d::Node* node, const std::string& name, const std::string& value);
// Without the log line; `unknown` (optional) tells whether no row of the table took the id.
bool trySetProperty(const NodeKinds& kinds, int id, std::string_view value, bool* unknown);
// The one log line for a property no class of the node handles (once per class and name).
void reportUnhandledProperty(const cocos2d::Node* node, std::string_view name);

// The text label's rows that are plain label operations: "textalign" and the shadow, outline
// and glow effects, for the text label's own rows to hand on. False for any other id.
bool setLabelEffectProperty(cocos2d::Label* label, int id, std::string_view value);

// Adds a name; a name already there keeps its id.
void registerProperty(const std::string& name, int id);
// Registers every property name of the framework. Safe to call again.
void buildPropertyTable();
// The id of a name, 0 for a name that is not a property. Builds the table on first use.
int getPropertyId(const std::string& name);
int getPropertyId(const char* name);
const std::map<std::string, int>& propertyTable();

} // namespace xmlLoader
