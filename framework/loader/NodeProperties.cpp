#include "framework/loader/NodeProperties.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <typeinfo>
#include <cstring>
#include <deque>
#include <optional>
#include <functional>
#include <string_view>
#include <vector>

#include "framework/services/ClassCast.h"
#include "2d/Label.h"
#include "base/NameHash.h"
#include "2d/Node.h"
#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "base/Numbers.h"
#include "framework/loader/ActionBuilder.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlLoader.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/NodeExt.h"
#include "framework/nodes/Text.h"
#include "framework/services/CustomShadersCache.h"
#include "framework/services/Language.h"
#include "framework/widgets/ScrollMenu.h"
#include "framework/widgets/znMenuItem.h"
#include "framework/widgets/znSlider.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Texture2D.h"

using namespace cocos2d;

namespace xmlLoader {
namespace {

std::map<std::string, int>& table() {
    static std::map<std::string, int> names;
    return names;
}

// The same names for the loader's lookups, one per attribute of every element. A hash with a
// seed chosen once the names are known, so that each name has a slot of its own: a look-up is
// one hash of the name and one compare, of a single word for a name of up to eight letters.
// Names registered later are probed for until the seed is chosen again; a seed that leaves a few
// names sharing still finds them by probing. The views point at the keys of the ordered table,
// whose nodes never move.
class NameIndex {
public:
    int find(std::string_view name) const { return find(name.data(), name.size()); }

    // A text up to its terminator.
    int find(const char* name) const { return find(name, std::strlen(name)); }

    void add(std::string_view name, int id) {
        uint64_t word = 0;
        hashOf(name.data(), name.size(), _seed, word);
        _names.push_back(Slot{name, word, id});
        // Kept sparse, so that a probe for an unknown name nearly always ends at once.
        if (_names.size() * 4 > _slots.size()) {
            resize(_slots.size() * 2);
        } else {
            place(_names.back());
        }
        _settled = false;
    }

    bool settled() const { return _settled; }

    // Chooses the seed that gives the names the fewest shared slots, none if it can.
    void settle() {
        size_t size = 256;
        while (size < _names.size() * 16) size *= 2;
        uint32_t best = _seed;
        size_t fewest = SIZE_MAX;
        std::vector<uint32_t> used(size / 32 + 1);
        for (uint32_t seed = 0x9E3779B9u, tries = 0; tries < kSeedTries && fewest > 0; ++tries, seed += 0x7F4A7C15u) {
            std::fill(used.begin(), used.end(), 0u);
            size_t shared = 0;
            for (const Slot& name : _names) {
                uint64_t word = 0;
                const size_t at = slotOf(hashOf(name.name.data(), name.name.size(), seed, word), size - 1);
                if (used[at / 32] & (1u << (at % 32))) ++shared;
                used[at / 32] |= 1u << (at % 32);
            }
            if (shared < fewest) {
                fewest = shared;
                best = seed;
            }
        }
        _seed = best;
        resize(size);
        _settled = true;
    }

private:
    struct Slot {
        std::string_view name;   // null data: empty
        uint64_t word = 0;       // the letters of a name of up to eight, as hashOf packs them
        int id = kPropertyUnknown;
    };

    static constexpr int kSeedTries = 256;
    static constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    static size_t slotOf(uint32_t hash, size_t mask) { return (hash ^ (hash >> 15)) & mask; }

    // Eight letters at a time, the rest as one word: a loop per letter was most of a look-up.
    // `word`: the whole name packed when it has eight letters or fewer (two such names are the
    // same exactly when their sizes and words are).
    static uint32_t hashOf(const char* name, size_t size, uint32_t seed, uint64_t& word) {
        uint64_t hash = (seed ^ static_cast<uint64_t>(size)) * kMix;
        if (size <= 8) {
            if (size == 8) std::memcpy(&word, name, 8);
            else word = platform::namehash::tail(name, size);
            hash = (hash ^ word) * kMix;
        } else {
            hash = platform::namehash::mix(name, size, hash);
        }
        return static_cast<uint32_t>(hash ^ (hash >> 32));
    }

    int find(const char* name, size_t size) const {
        if (_slots.empty()) return kPropertyUnknown;
        const size_t mask = _slots.size() - 1;
        uint64_t word = 0;
        for (size_t at = slotOf(hashOf(name, size, _seed, word), mask);; at = (at + 1) & mask) {
            const Slot& slot = _slots[at];
            if (!slot.name.data()) return kPropertyUnknown;
            if (slot.name.size() != size) continue;
            if (size <= 8 ? slot.word == word : std::memcmp(slot.name.data(), name, size) == 0) return slot.id;
        }
    }

    void place(const Slot& name) {
        const size_t mask = _slots.size() - 1;
        uint64_t word = 0;
        size_t at = slotOf(hashOf(name.name.data(), name.name.size(), _seed, word), mask);
        while (_slots[at].name.data()) at = (at + 1) & mask;
        _slots[at] = name;
    }

    void resize(size_t size) {
        _slots.assign(std::max<size_t>(size, 256), Slot{});
        for (const Slot& name : _names) place(name);
    }

    std::vector<Slot> _names;
    std::vector<Slot> _slots;
    uint32_t _seed = 0x9E3779B9u;
    bool _settled = false;
};

NameIndex& index() {
    static NameIndex names;
    return names;
}

// Set once the table is built and its index settled: the look-up per attribute tests one pointer.
const NameIndex* g_readyIndex = nullptr;

bool& tableBuilt() {
    static bool built = false;
    return built;
}

// Where a value's macros are expanded: one buffer per setter nesting (a setter may load more
// nodes), each kept with its capacity, so that the picture macro of every sprite of a screen
// costs no allocation. A deque: a buffer does not move when a deeper one is added.
class ExpansionBuffer {
public:
    ExpansionBuffer() : _text(take()) {}
    ~ExpansionBuffer() { --depth(); }
    ExpansionBuffer(const ExpansionBuffer&) = delete;
    ExpansionBuffer& operator=(const ExpansionBuffer&) = delete;
    std::string& text() { return _text; }

private:
    static std::deque<std::string>& buffers() {
        static std::deque<std::string> all;
        return all;
    }
    static size_t& depth() {
        static size_t inUse = 0;
        return inUse;
    }
    static std::string& take() {
        std::deque<std::string>& all = buffers();
        if (depth() == all.size()) all.emplace_back();
        std::string& text = all[depth()++];
        text.clear();
        return text;
    }

    std::string& _text;
};

// What a row did with the property.
enum class Result { Handled, NotHandled, NoCase };

void setShader(Node* node, std::string_view value) {
    IntrusivePtr<GLProgram> program;
    if (value == "grayscale") {
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_GRAYSCALE);
    } else if (value == "default") {
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    } else {
        program = CustomShadersCache::shared().create(std::string(value));
    }
    if (program) node->setGLProgram(program);
    else logMessage("cannot create GL shader program by name or path: [%.*s]", static_cast<int>(value.size()), value.data());
}

// The nodes that take a callback get the one the loading stack gave, even an empty one.
void giveCallback(const NodeKinds& kinds, std::string_view description, const std::function<void(Ref*)>& callback) {
    znMenuItem* item = kinds.menuItem();
    znSlider* slider = item ? nullptr : kinds.slider();
    // A misspelt name would leave a button that does nothing, silently.
    if (!callback && !description.empty() && (item || slider))
        logMessage("callback [%.*s] of [%s] is unknown here", static_cast<int>(description.size()), description.data(),
            kinds.node()->getName().c_str());
    if (item) item->setCallback(callback);
    else if (slider) slider->setCallback(callback);
}

// A text or text id as shown: macros, the language, then the macros the language's text holds.
std::string displayText(std::string_view value) {
    return substituteMacroses(Language::shared().string(substituteMacroses(std::string(value))));
}

// Rows every node has.
Result setAnyNodeRow(const NodeKinds& kinds, int id, std::string_view value) {
    Node* node = kinds.node();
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
        if (value.find('x') != std::string_view::npos) {
            Point scale = strTo<Point>(value);
            node->setScale(scale.x, scale.y);
        } else {
            node->setScale(strTo<float>(value));
        }
        return Result::Handled;
    case kPropertyRotation:
        node->setRotation(strTo<float>(value));
        return Result::Handled;
    case kPropertyStrech: {
        const StretchParams stretch = parseStretch(std::string(value));
        applyStretch(node, stretch);
        // A text label refits itself after every text change.
        if (Text* text = kinds.text()) text->setStretch(stretch);
        return Result::Handled;
    }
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
        node->setName(std::string(value));
        return Result::Handled;
    case kPropertyOpacity:
        node->setOpacity(static_cast<GLubyte>(strTo<int>(value) & 0xFF));
        return Result::Handled;
    case kPropertyColor:
        node->setColor(strTo<Color3B>(value));
        return Result::Handled;
    case kPropertyAnimation: {
        IntrusivePtr<Action> action = buildAction(std::string(value));
        if (action) node->runAction(action);
        return Result::Handled;
    }
    case kPropertyCallback:
        // Asked even where nothing takes a callback.
        giveCallback(kinds, value, getCallbackFromLoadingStack(std::string(value)));
        return Result::Handled;
    case kPropertyShaderProgram:
        setShader(node, value);
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

// `expanded`: the value when macros made it a string already (no second copy), else null.
Result setSpriteRow(Sprite* sprite, int id, std::string_view value, const std::string* expanded) {
    switch (id) {
    case kPropertyImage:
        if (expanded) setSpriteImage(sprite, *expanded);
        else setSpriteImage(sprite, std::string(value));
        return Result::Handled;
    case kPropertyBlending:
        sprite->setBlendFunc(strTo<BlendFunc>(value));
        return Result::Handled;
    case kPropertyTextureParameter:
        // Only "repeat" has a meaning; other words leave the texture as it is.
        if (value == "repeat") {
            if (Texture2D* texture = sprite->getTexture())
                texture->setTexParameters(Texture2D::TexParams{GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT});
        }
        return Result::Handled;
    case kPropertyTextureRect:
        sprite->setTextureRect(strTo<Rect>(value));
        return Result::Handled;
    case kPropertyCapInsets:
        // With "size" the picture is then drawn as a panel of that size.
        sprite->setCenterRect(strTo<Rect>(value));
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

Result setProgressTimerRow(ProgressTimer* timer, int id, std::string_view value) {
    switch (id) {
    case kPropertyImage:
        if (IntrusivePtr<Sprite> sprite = createImageSprite(std::string(value))) timer->setSprite(sprite);
        return Result::Handled;
    case kPropertyBlending:
        if (Sprite* sprite = timer->getSprite()) sprite->setBlendFunc(strTo<BlendFunc>(value));
        return Result::Handled;
    case kPropertyProgressType:
        timer->setType(value == "radial" ? ProgressTimer::Type::RADIAL : ProgressTimer::Type::BAR);
        return Result::Handled;
    case kPropertyPercent:
        timer->setPercentage(strTo<float>(value));
        return Result::Handled;
    case kPropertyMidpoint:
        timer->setMidpoint(strTo<Point>(value));
        return Result::Handled;
    case kPropertyBarChangeRate:
        timer->setBarChangeRate(strTo<Point>(value));
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

Result setBlurRow(LayerBlur* blur, int id, std::string_view value) {
    if (id != kPropertyUseBlur) return Result::NoCase;
    blur->setBlur(strTo<bool>(value));
    return Result::Handled;
}

Result setScrollMenuRow(ScrollMenu* menu, int id, std::string_view value) {
    switch (id) {
    case kPropertyCols:
        menu->setColumns(strTo<int>(value));
        return Result::Handled;
    case kPropertyAlignStartPos:
        menu->setAlignStartPosition(strTo<Point>(value));
        return Result::Handled;
    case kPropertyGridSize:
        menu->setGridSize(strTo<Size>(value));
        return Result::Handled;
    case kPropertyScissorRect:
        menu->setScissorRect(strTo<Rect>(value));
        return Result::Handled;
    case kPropertyScissorEnabled:
        menu->setScissorEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyScrollEnabled:
        menu->setScrollEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyAllowScrollByX:
        menu->setAllowScrollByX(strTo<bool>(value));
        return Result::Handled;
    case kPropertyAllowScrollByY:
        menu->setAllowScrollByY(strTo<bool>(value));
        return Result::Handled;
    case kPropertyMouseScrollEnabled:
        menu->setMouseScrollEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyMouseScrollSpeed:
        menu->setMouseScrollSpeed(strTo<float>(value));
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

Result setLabelEffectRow(Label* label, int id, std::string_view value);

// `source` is the value as the setter got it, before any macro: the label keeps it.
Result setTextRow(Text* text, int id, std::string_view value, std::string_view source) {
    switch (id) {
    case kPropertyText:
        text->setString(displayText(value));
        text->setSourceText(std::string(source));
        return Result::Handled;
    case kPropertyFont:
        if (value.find(".fnt") != std::string_view::npos) text->setBMFontFilePath(std::string(value), Vec2(0, 0), 0);
        else if (value.find(".ttf") != std::string_view::npos) text->setFontTTF(std::string(value));
        else text->setSystemFontName(std::string(value));
        return Result::Handled;
    case kPropertyFontTTF:
        text->setFontTTF(std::string(value));
        return Result::Handled;
    case kPropertyFontSize:
        text->setFontSize(strTo<int>(value));
        return Result::Handled;
    case kPropertyTextWidth:
        text->setTextWidth(strTo<float>(value));
        return Result::Handled;
    default:
        return setLabelEffectRow(text, id, value);
    }
}

Result setMenuItemRow(znMenuItem* item, int id, std::string_view value) {
    switch (id) {
    case kPropertyImageNormal:
        item->setImageNormal(std::string(value));
        return Result::Handled;
    case kPropertyImageSelected:
        item->setImageSelected(std::string(value));
        return Result::Handled;
    case kPropertyImageDisabled:
        item->setImageDisabled(std::string(value));
        return Result::Handled;
    case kPropertyText:
        item->setText(displayText(value));
        return Result::Handled;
    case kPropertyFont:
        item->setFont(std::string(value));
        return Result::Handled;
    case kPropertyFontTTF:
        item->setFontTTF(std::string(value));
        return Result::Handled;
    case kPropertyFontSize:
        // The item rebuilds its labels only for a size it does not have yet.
        item->setFontSize(strTo<int>(value));
        return Result::Handled;
    case kPropertyEnabled:
        item->setEnabled(strTo<bool>(value));
        return Result::Handled;
    case kPropertyScaleEffect:
        item->setScaleEffect(strTo<bool>(value));
        return Result::Handled;
    case kPropertySound:
        // Kept with its macros: they are expanded when the sound plays.
        item->setSound(std::string(value));
        return Result::Handled;
    case kPropertyCapInsets:
        item->setCapInsets(strTo<Rect>(value));
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

Result setSliderRow(znSlider* slider, int id, std::string_view value) {
    switch (id) {
    case kPropertyImage:
        slider->setBarTexture(std::string(value));
        return Result::Handled;
    case kPropertyProgressImage:
        slider->setProgressBarTexture(std::string(value));
        return Result::Handled;
    case kPropertyImageNormal:
        slider->setBallNormalTexture(std::string(value));
        return Result::Handled;
    case kPropertyImageSelected:
        slider->setBallPressedTexture(std::string(value));
        return Result::Handled;
    case kPropertyImageDisabled:
        slider->setBallDisabledTexture(std::string(value));
        return Result::Handled;
    case kPropertyPercent:
        slider->setPercent(platform::numbers::toInt(strTo<float>(value)));
        return Result::Handled;
    case kPropertyEnabled:
        slider->setEnabled(strTo<bool>(value));
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

Result setLabelEffectRow(Label* label, int id, std::string_view value) {
    switch (id) {
    case kPropertyTextAlign:
        // The words as written: "Center" is not "center".
        label->setAlignment(value == "center"  ? TextHAlignment::CENTER
                            : value == "right" ? TextHAlignment::RIGHT
                                               : TextHAlignment::LEFT);
        return Result::Handled;
    case kPropertyEnableShadow: {
        const ParamCollection params{std::string(value)};
        label->enableShadow(strTo<Color4B>(params.get("color", "000000FF")), strTo<Size>(params.get("offset", "2x-2")),
                            strTo<int>(params.get("blurradius", "0")));
        return Result::Handled;
    }
    case kPropertyDisableShadow:
        label->disableEffect(LabelEffect::SHADOW);
        return Result::Handled;
    case kPropertyEnableOutline: {
        const ParamCollection params{std::string(value)};
        label->enableOutline(strTo<Color4B>(params.get("color", "000000FF")), strTo<int>(params.get("width", "1")));
        return Result::Handled;
    }
    case kPropertyDisableOutline:
        label->disableEffect(LabelEffect::OUTLINE);
        return Result::Handled;
    case kPropertyEnableGlow:
        label->enableGlow(strTo<Color4B>(value));
        return Result::Handled;
    case kPropertyDisableGlow:
        label->disableEffect(LabelEffect::GLOW);
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

// A row of kinds the node is not: nothing happens, and it still counts as handled, except for
// the rows that say "not mine" so that a class of its own can take them by name.
Result otherKindRow(int id) {
    switch (id) {
    case kPropertyEnabled:
    case kPropertyProgressType:
    case kPropertyPercent:
    case kPropertyMidpoint:
    case kPropertyBarChangeRate:
        return Result::NotHandled;
    case kPropertyImage:
    case kPropertyBlending:
    case kPropertyTextureParameter:
    case kPropertyTextureRect:
    case kPropertyCapInsets:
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
    case kPropertyCols:
    case kPropertyAlignStartPos:
    case kPropertyGridSize:
    case kPropertyScissorRect:
    case kPropertyScissorEnabled:
    case kPropertyScrollEnabled:
    case kPropertyAllowScrollByX:
    case kPropertyAllowScrollByY:
    case kPropertyMouseScrollEnabled:
    case kPropertyMouseScrollSpeed:
    case kPropertyUseBlur:
    case kPropertyProgressImage:
        return Result::Handled;
    default:
        return Result::NoCase;
    }
}

// The rows every node has never share an id with the rows of a kind, so they go first and
// need no kind. Then each kind the node is of.
Result setRow(const NodeKinds& kinds, int id, std::string_view value, std::string_view source,
              const std::string* expanded) {
    Result result = setAnyNodeRow(kinds, id, value);
    if (result != Result::NoCase) return result;
    result = otherKindRow(id);
    if (result == Result::NoCase) return result;
    if (Sprite* sprite = kinds.sprite()) {
        if (Result own = setSpriteRow(sprite, id, value, expanded); own != Result::NoCase) return own;
    }
    if (Text* text = kinds.text()) {
        if (Result own = setTextRow(text, id, value, source); own != Result::NoCase) return own;
    }
    if (znMenuItem* item = kinds.menuItem()) {
        if (Result own = setMenuItemRow(item, id, value); own != Result::NoCase) return own;
    }
    if (znSlider* slider = kinds.slider()) {
        if (Result own = setSliderRow(slider, id, value); own != Result::NoCase) return own;
    }
    if (ProgressTimer* timer = kinds.progressTimer()) {
        if (Result own = setProgressTimerRow(timer, id, value); own != Result::NoCase) return own;
    }
    if (ScrollMenu* menu = kinds.scrollMenu()) {
        if (Result own = setScrollMenuRow(menu, id, value); own != Result::NoCase) return own;
    }
    if (LayerBlur* blur = kinds.blur()) {
        if (Result own = setBlurRow(blur, id, value); own != Result::NoCase) return own;
    }
    return result;
}

} // namespace

bool setLabelEffectProperty(Label* label, int id, std::string_view value) {
    return label && setLabelEffectRow(label, id, value) == Result::Handled;
}



NodeKinds::NodeKinds(Node* node) : _node(node), _ext(castByClass<NodeExt>(node)) {}

template <class T>
T* NodeKinds::Lazy<T>::get(Node* node) const {
    if (!known) {
        value = castByClass<T>(node);
        known = true;
    }
    return value;
}

bool setProperty(Node* node, int id, std::string_view value) {
    if (!node) return false;
    return setProperty(NodeKinds(node), id, value);
}

namespace {

// The node's own class, readable: the same fault in a hundred nodes of one class is one line.
std::string className(const Node* node) {
    const char* mangled = typeid(*node).name();
    int status = 0;
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangled;
    std::free(readable);
    return name;
}

std::string nameOfId(int id) {
    for (const auto& [name, known] : table())
        if (known == id) return name;
    return "#" + std::to_string(id);
}

} // namespace

void reportUnhandledProperty(const Node* node, std::string_view name) {
    static std::set<std::pair<std::string, std::string>, std::less<>> reported;
    std::string cls = className(node);
    if (!reported.emplace(cls, std::string(name)).second) return;
    logMessage("property with name[%.*s] not dispathed node by class[%s] (first on node [%s])",
               static_cast<int>(name.size()), name.data(), cls.c_str(), node->getName().c_str());
}

bool setProperty(const NodeKinds& kinds, int id, std::string_view rawValue) {
    bool unknown = false;
    if (trySetProperty(kinds, id, rawValue, &unknown)) return true;
    if (unknown) reportUnhandledProperty(kinds.node(), nameOfId(id));
    return false;
}

namespace {

// `name`: a view, or a text measured only when the quick way does not take the value.
template <class Name>
bool setNamedProperty(const NodeKinds& kinds, int id, Name name, std::string_view value, bool macro) {
    // Most attributes of a screen: a row every node has, a value without macros, and no class of
    // its own to ask first. Set straight away; whatever else takes the whole way below.
    if (!kinds.ext() && kinds.node() && !macro && setAnyNodeRow(kinds, id, value) == Result::Handled)
        return true;
    bool unknown = false;
    if (trySetProperty(kinds, id, value, &unknown)) return true;
    const std::string_view measured(name);
    // What the table leaves is the node's own class's to take by name ("template" never is).
    if (NodeExt* ext = kinds.ext(); ext && measured != "template") {
        if (ext->setProperty(std::string(measured), std::string(value))) return true;
    }
    if (unknown) reportUnhandledProperty(kinds.node(), measured);
    return false;
}

} // namespace

bool setProperty(const NodeKinds& kinds, int id, std::string_view name, std::string_view value) {
    return setNamedProperty(kinds, id, name, value, mayHoldMacro(value));
}

bool setProperty(const NodeKinds& kinds, int id, const char* name, const char* value) {
    // One walk over the value for its length and for "##".
    const char* end = value;
    bool macro = false;
    for (;; ++end) {
        const char c = *end;
        if (c == 0) break;
        // The next letter is there: this one is not the terminator.
        if (c == '#' && end[1] == '#') macro = true;
    }
    return setNamedProperty(kinds, id, name, std::string_view(value, static_cast<size_t>(end - value)), macro);
}

bool trySetProperty(const NodeKinds& kinds, int id, std::string_view rawValue, bool* unknown) {
    if (unknown) *unknown = false;
    if (!kinds.node()) return false;
    // Most values hold no macro: they are used as they stand, without a copy.
    std::optional<ExpansionBuffer> buffer;
    std::string_view value = rawValue;
    if (mayHoldMacro(rawValue)) {
        buffer.emplace();
        value = substituteMacroses(rawValue, buffer->text());
    }
    // The expanded text, when macros made one.
    const std::string* expanded = value.data() != rawValue.data() ? &buffer->text() : nullptr;

    // The node's class first, so it can redefine any property.
    if (NodeExt* ext = kinds.ext()) {
        if (expanded ? ext->setProperty(id, *expanded) : ext->setProperty(id, std::string(value))) return true;
    }

    switch (setRow(kinds, id, value, rawValue, expanded)) {
    case Result::Handled:
        return true;
    case Result::NotHandled:
        return false;
    case Result::NoCase:
        break;
    }
    if (unknown) *unknown = true;
    return false;
}

bool setProperty(Node* node, const std::string& name, const std::string& value) {
    if (!node || name == "template") return false;
    return setProperty(NodeKinds(node), getPropertyId(name), name, value);
}

void registerProperty(const std::string& name, int id) {
    auto inserted = table().emplace(name, id);
    if (!inserted.second) return;
    index().add(std::string_view(inserted.first->first), id);
    // Settled again at the next look-up.
    g_readyIndex = nullptr;
}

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
        {"capinsets", kPropertyCapInsets},
    };
    for (const auto& row : names) registerProperty(row.first, row.second);
    tableBuilt() = true;
}

namespace {

const NameIndex& settledIndex() {
    if (!tableBuilt()) buildPropertyTable();
    NameIndex& names = index();
    if (!names.settled()) names.settle();
    g_readyIndex = &names;
    return names;
}

inline const NameIndex& builtIndex() { return g_readyIndex ? *g_readyIndex : settledIndex(); }

} // namespace

int getPropertyId(const std::string& name) { return builtIndex().find(std::string_view(name)); }

int getPropertyId(const char* name) { return name ? builtIndex().find(name) : builtIndex().find(std::string_view()); }

const std::map<std::string, int>& propertyTable() {
    if (!tableBuilt()) buildPropertyTable();
    return table();
}

} // namespace xmlLoader
