#include "framework/loader/NodeProperties.h"

#include "2d/Node.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/NodeExt.h"
#include "framework/widgets/ScrollMenu.h"

using namespace cocos2d;

namespace xmlLoader {
namespace {

std::map<std::string, int>& table() {
    static std::map<std::string, int> names;
    return names;
}

bool& tableBuilt() {
    static bool built = false;
    return built;
}

// What a case did with the property.
enum class Result { Handled, NotHandled, NoCase };

Result setBuiltIn(Node* node, int id, const std::string& value) {
    switch (id) {
    case kPropertyType:
        // Read by the loader before the node exists.
        return Result::Handled;
    case kPropertyPos:
        node->setPosition(strTo<Point>(value));
        return Result::Handled;
    case kPropertyX:
        node->setPositionX(strTo<float>(value));
        return Result::Handled;
    case kPropertyY:
        node->setPositionY(strTo<float>(value));
        return Result::Handled;
    case kPropertyScale:
        if (value.find('x') != std::string::npos) {
            Point scale = strTo<Point>(value);
            node->setScale(scale.x, scale.y);
        } else {
            node->setScale(strTo<float>(value));
        }
        return Result::Handled;
    case kPropertyRotation:
        node->setRotation(strTo<float>(value));
        return Result::Handled;
    case kPropertyStrech:
        applyStretch(node, parseStretch(value));
        return Result::Handled;
    case kPropertySize:
        node->setContentSize(strTo<Size>(value));
        return Result::Handled;
    case kPropertyVisible:
        node->setVisible(strTo<bool>(value));
        return Result::Handled;
    case kPropertyZ:
        node->setLocalZOrder(strTo<int>(value));
        return Result::Handled;
    case kPropertyGlobalZOrder:
        node->setGlobalZOrder(static_cast<float>(strTo<int>(value)));
        return Result::Handled;
    case kPropertyCenter:
        node->setAnchorPoint(strTo<Point>(value));
        return Result::Handled;
    case kPropertyTag:
        node->setTag(strTo<int>(value));
        return Result::Handled;
    case kPropertyCascadeColor:
        node->setCascadeColorEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyCascadeOpacity:
        node->setCascadeOpacityEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyName:
        node->setName(value);
        return Result::Handled;
    case kPropertyOpacity:
        node->setOpacity(static_cast<GLubyte>(strTo<int>(value) & 0xFF));
        return Result::Handled;
    case kPropertyColor:
        node->setColor(strTo<Color3B>(value));
        return Result::Handled;
    case kPropertyAnimation: {
        IntrusivePtr<Action> action = buildAction(value);
        if (action) node->runAction(action);
        return Result::Handled;
    }
    case kPropertyUseBlur:
        if (auto* blur = dynamic_cast<LayerBlur*>(node)) blur->setBlur(strTo<bool>(value));
        return Result::Handled;
    case kPropertyCallback:
        // Asked even where nothing takes a callback; the item and slider classes take it.
        getCallbackFromLoadingStack(value);
        return Result::Handled;
    case kPropertyCols:
        if (auto* menu = dynamic_cast<ScrollMenu*>(node)) menu->setColumns(strTo<int>(value));
        return Result::Handled;

    // Rows of node kinds that set these themselves (sprites, labels, menu items, sliders, the
    // scrolling menu, blurred layers, shaders). On any other node they do nothing.
    case kPropertyImage:
    case kPropertyBlending:
    case kPropertyTextureParameter:
    case kPropertyTextureRect:
    case kPropertyImageNormal:
    case kPropertyImageSelected:
    case kPropertyImageDisabled:
    case kPropertyText:
    case kPropertyFont:
    case kPropertyFontTTF:
    case kPropertyFontSize:
    case kPropertyTextWidth:
    case kPropertyTextAlign:
    case kPropertyEnableShadow:
    case kPropertyDisableShadow:
    case kPropertyEnableOutline:
    case kPropertyDisableOutline:
    case kPropertyEnableGlow:
    case kPropertyDisableGlow:
    case kPropertyScaleEffect:
    case kPropertySound:
    case kPropertyAlignStartPos:
    case kPropertyGridSize:
    case kPropertyScissorRect:
    case kPropertyScissorEnabled:
    case kPropertyScrollEnabled:
    case kPropertyAllowScrollByX:
    case kPropertyAllowScrollByY:
    case kPropertyMouseScrollEnabled:
    case kPropertyMouseScrollSpeed:
    case kPropertyProgressImage:
    case kPropertyShaderProgram:
        return Result::Handled;

    // These say "not mine" on other kinds, so a class of its own can take them by name.
    case kPropertyEnabled:
    case kPropertyProgressType:
    case kPropertyPercent:
    case kPropertyMidpoint:
    case kPropertyBarChangeRate:
        return Result::NotHandled;

    default:
        return Result::NoCase;
    }
}

} // namespace

bool setProperty(Node* node, int id, const std::string& rawValue) {
    if (!node) return false;
    const std::string value = substituteMacroses(rawValue);

    // The node's class first, so it can redefine any property.
    if (auto* ext = dynamic_cast<NodeExt*>(node)) {
        if (ext->setProperty(id, value)) return true;
    }

    switch (setBuiltIn(node, id, value)) {
    case Result::Handled:
        return true;
    case Result::NotHandled:
        return false;
    case Result::NoCase:
        break;
    }
    logMessageOnce("property with name[%d] not dispathed node by name[%s]", id, node->getName().c_str());
    return false;
}

bool setProperty(Node* node, const std::string& name, const std::string& value) {
    if (!node || name == "template") return false;
    if (setProperty(node, getPropertyId(name), value)) return true;
    auto* ext = dynamic_cast<NodeExt*>(node);
    return ext && ext->setProperty(name, value);
}

void registerProperty(const std::string& name, int id) { table().emplace(name, id); }

void buildPropertyTable() {
    static const std::pair<const char*, int> names[] = {
        {"type", kPropertyType},
        {"pos", kPropertyPos},
        {"x", kPropertyX},
        {"y", kPropertyY},
        {"scale", kPropertyScale},
        {"rotation", kPropertyRotation},
        {"strech", kPropertyStrech},
        {"size", kPropertySize},
        {"visible", kPropertyVisible},
        {"z", kPropertyZ},
        {"globalzorder", kPropertyGlobalZOrder},
        {"center", kPropertyCenter},
        {"tag", kPropertyTag},
        {"cascadecolor", kPropertyCascadeColor},
        {"cascadeopacity", kPropertyCascadeOpacity},
        {"name", kPropertyName},
        {"image", kPropertyImage},
        {"blending", kPropertyBlending},
        {"textureparameter", kPropertyTextureParameter},
        {"texturerect", kPropertyTextureRect},
        {"opacity", kPropertyOpacity},
        {"color", kPropertyColor},
        {"animation", kPropertyAnimation},
        {"imageN", kPropertyImageNormal},
        {"imageS", kPropertyImageSelected},
        {"imageD", kPropertyImageDisabled},
        {"text", kPropertyText},
        {"font", kPropertyFont},
        {"fontttf", kPropertyFontTTF},
        {"fontsize", kPropertyFontSize},
        {"textwidth", kPropertyTextWidth},
        {"textalign", kPropertyTextAlign},
        {"enableshadow", kPropertyEnableShadow},
        {"disableshadow", kPropertyDisableShadow},
        {"enableoutline", kPropertyEnableOutline},
        {"disableoutline", kPropertyDisableOutline},
        {"enableglow", kPropertyEnableGlow},
        {"disableglow", kPropertyDisableGlow},
        {"callback", kPropertyCallback},
        {"enabled", kPropertyEnabled},
        {"scale_effect", kPropertyScaleEffect},
        {"sound", kPropertySound},
        {"path", kPropertyPath},
        {"template", kPropertyTemplate},
        {"cols", kPropertyCols},
        {"alignstartpos", kPropertyAlignStartPos},
        {"gridsize", kPropertyGridSize},
        {"scissorrect", kPropertyScissorRect},
        {"scissorenabled", kPropertyScissorEnabled},
        {"scrollenabled", kPropertyScrollEnabled},
        {"allowscrollbyx", kPropertyAllowScrollByX},
        {"allowscrollbyy", kPropertyAllowScrollByY},
        {"mousescrollenabled", kPropertyMouseScrollEnabled},
        {"mousescrollspeed", kPropertyMouseScrollSpeed},
        {"progresstype", kPropertyProgressType},
        {"percent", kPropertyPercent},
        {"midpoint", kPropertyMidpoint},
        {"barchangerate", kPropertyBarChangeRate},
        {"useblur", kPropertyUseBlur},
        {"progressimage", kPropertyProgressImage},
        {"shaderprogram", kPropertyShaderProgram},
    };
    for (const auto& row : names) registerProperty(row.first, row.second);
    tableBuilt() = true;
}

int getPropertyId(const std::string& name) {
    if (!tableBuilt()) buildPropertyTable();
    auto it = table().find(name);
    return it == table().end() ? kPropertyUnknown : it->second;
}

const std::map<std::string, int>& propertyTable() {
    if (!tableBuilt()) buildPropertyTable();
    return table();
}

} // namespace xmlLoader
