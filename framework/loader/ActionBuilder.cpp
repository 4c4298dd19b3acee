/*
 * Turns text such as Sequence[DelayTime[1],Hide[]] into engine actions. buildAction strips blanks,
 * expands macros and checks the nesting; then build and make call each other once per level, with
 * parseCall splitting each level into a name and arguments. One Build passes by reference through
 * the whole recursion and carries the refusal and the repeat product. Frame lists for Animate take
 * a path of their own: they are expanded to names, made into an animation and cached, and callers
 * receive clones.
 */
#include "framework/loader/ActionBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "2d/Animation.h"
#include "base/Numbers.h"
#include "base/Vector.h"
#include "framework/loader/ImageLookup.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ValueText.h"
#include "framework/loader/XmlMacros.h"
#include "framework/nodes/ActionText.h"
#include "framework/nodes/FrameAnimation.h"

using namespace cocos2d;

namespace xmlLoader {
namespace {

using ActionPtr = IntrusivePtr<Action>;

// State of one buildAction call, shared by its levels.
struct Build {
    // What the log lines name: the start of the whole text.
    std::string label;
    // Once set, further levels build nothing and buildAction returns no action, even if some parts
    // were already made.
    bool refused = false;
    // The loops of the Repeats around the action being built, multiplied.
    unsigned int repeats = 1;
};

// One parsed level: the name and the arguments, each a view of the text as written.
struct Call {
    // These views point into the compacted string in buildAction, which has to stay alive and
    // unchanged until the recursion is over.
    std::string_view name;
    std::vector<std::string_view> args;

    // A missing argument reads as 0: MoveTo[1,50] moves to (50, 0).
    float number(size_t i) const { return i < args.size() ? strTo<float>(std::string(args[i])) : 0.f; }
    int integer(size_t i) const { return i < args.size() ? platform::numbers::leadingInt(args[i]) : 0; }
    // A duration in seconds: negative ones are none, long ones end at the bound.
    float seconds(size_t i, const Build& state) const {
        return static_cast<float>(limits::boundFloat(state.label, "duration", number(i), 0.0, limits::kActionSeconds));
    }
    // Jumps or blinks: at most the bound.
    int steps(size_t i, const Build& state) const {
        return static_cast<int>(limits::bound(state.label, "count", integer(i), 0, limits::kActionSteps));
    }
    std::string text(size_t i) const { return i < args.size() ? std::string(args[i]) : std::string(); }
    std::string_view view(size_t i) const { return i < args.size() ? args[i] : std::string_view(); }
};

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The name up to the first "[", the arguments up to the "]" that closes it (or the end of an
// unbalanced text), split at the commas outside brackets. The last piece counts even when empty.
bool parseCall(std::string_view text, Call& call) {
    // An action without arguments still needs its brackets: Hide[] is a call, Hide alone is not.
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return false;
    call.name = text.substr(0, open);
    // Only commas at depth 1 split. In Sequence[MoveBy[1,5,0],Hide[]] those of MoveBy lie at depth
    // 2, so the arguments are MoveBy[1,5,0] and Hide[].
    int depth = 1;
    size_t pieceStart = open + 1;
    size_t at = open + 1;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '[') {
            ++depth;
        } else if (c == ']') {
            // Stops on the closing bracket itself, which ends the last piece; text after it is
            // ignored.
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            call.args.push_back(text.substr(pieceStart, at - pieceStart));
            pieceStart = at + 1;
        }
    }
    // Hide[] thus has one empty argument, not none.
    call.args.push_back(text.substr(pieceStart, at - pieceStart));
    return true;
}

ActionPtr build(std::string_view text, int depth, Build& state);

// An argument that must be a time-based action; anything else is not used.
IntrusivePtr<ActionInterval> interval(const Call& call, size_t i, int depth, Build& state) {
    // A missing argument is an empty view, which build answers with no action.
    ActionPtr action = build(call.view(i), depth + 1, state);
    return IntrusivePtr<ActionInterval>(dynamic_cast<ActionInterval*>(action.get()));
}

Vector<FiniteTimeAction*> finiteActions(const Call& call, int depth, Build& state) {
    // The vector retains what it holds, so the actions outlive the handle inside the loop.
    Vector<FiniteTimeAction*> actions;
    for (size_t i = 0; i < call.args.size() && !state.refused; ++i) {
        ActionPtr action = build(call.args[i], depth + 1, state);
        // An argument that gives no finite action is left out, and the others still run.
        if (auto* finite = dynamic_cast<FiniteTimeAction*>(action.get())) actions.pushBack(finite);
    }
    return actions;
}

// Values outside a byte wrap: 300 becomes 44 and -1 becomes 255.
GLubyte lowByte(int value) { return static_cast<GLubyte>(value & 0xFF); }
// Small negative steps survive the mask: -1 becomes 0xFFFF and turns back into -1, while 40000
// wraps to -25536.
int16_t lowWord(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

template <class Ease>
ActionPtr ease(const Call& call, int depth, Build& state) {
    IntrusivePtr<ActionInterval> inner = interval(call, 0, depth, state);
    // An ease has nothing to shape without an inner time-based action, so it is dropped.
    return inner ? ActionPtr(Ease::create(inner)) : ActionPtr();
}

template <class Ease>
ActionPtr easeWithRate(const Call& call, int depth, Build& state) {
    IntrusivePtr<ActionInterval> inner = interval(call, 0, depth, state);
    return inner ? ActionPtr(Ease::create(inner, call.number(1))) : ActionPtr();
}

ActionPtr animate(const Call& call, const Build& state) {
    // The duration comes first and the frame list second. The list needs brackets of its own in
    // the action text, or its commas would split it into further arguments.
    IntrusivePtr<Animation> animation = buildFrameListAnimation(call.text(1), call.seconds(0, state));
    return animation ? ActionPtr(Animate::create(animation)) : ActionPtr();
}

ActionPtr make(const Call& call, int depth, Build& state) {
    // Names must match exactly, case included. An unknown one falls through to the empty action at
    // the end, which an enclosing Sequence or Spawn leaves out.
    const std::string_view name = call.name;
    if (name == "Sequence" || name == "Spawn") {
        Vector<FiniteTimeAction*> actions = finiteActions(call, depth, state);
        // When no argument gave a usable action, there is nothing to create.
        if (actions.empty()) return ActionPtr();
        if (name == "Sequence") return ActionPtr(Sequence::create(actions));
        return ActionPtr(Spawn::create(actions));
    }
    if (name == "DelayTime") return ActionPtr(DelayTime::create(call.seconds(0, state)));
    // Both scales have to be written, since a missing one reads as 0.
    if (name == "ScaleTo") return ActionPtr(ScaleTo::create(call.seconds(0, state), call.number(1), call.number(2)));
    if (name == "ScaleBy") return ActionPtr(ScaleBy::create(call.seconds(0, state), call.number(1), call.number(2)));
    if (name == "SkewTo") return ActionPtr(SkewTo::create(call.seconds(0, state), call.number(1), call.number(2)));
    if (name == "SkewBy") return ActionPtr(SkewBy::create(call.seconds(0, state), call.number(1), call.number(2)));
    if (name == "MoveTo") return ActionPtr(MoveTo::create(call.seconds(0, state), Vec2(call.number(1), call.number(2))));
    if (name == "MoveBy") return ActionPtr(MoveBy::create(call.seconds(0, state), Vec2(call.number(1), call.number(2))));
    if (name == "RotateTo") return ActionPtr(RotateTo::create(call.seconds(0, state), call.number(1)));
    if (name == "RotateBy") return ActionPtr(RotateBy::create(call.seconds(0, state), call.number(1)));
    if (name == "JumpTo")
        return ActionPtr(JumpTo::create(call.seconds(0, state), Vec2(call.number(1), call.number(2)), call.number(3), call.steps(4, state)));
    if (name == "JumpBy")
        return ActionPtr(JumpBy::create(call.seconds(0, state), Vec2(call.number(1), call.number(2)), call.number(3), call.steps(4, state)));
    if (name == "Blink") return ActionPtr(Blink::create(call.seconds(0, state), call.steps(1, state)));
    if (name == "FadeTo") return ActionPtr(FadeTo::create(call.seconds(0, state), lowByte(call.integer(1))));
    if (name == "FadeIn") return ActionPtr(FadeIn::create(call.seconds(0, state)));
    if (name == "FadeOut") return ActionPtr(FadeOut::create(call.seconds(0, state)));
    if (name == "TintTo")
        return ActionPtr(TintTo::create(call.seconds(0, state), lowByte(call.integer(1)), lowByte(call.integer(2)), lowByte(call.integer(3))));
    if (name == "TintBy")
        return ActionPtr(TintBy::create(call.seconds(0, state), lowWord(call.integer(1)), lowWord(call.integer(2)), lowWord(call.integer(3))));
    if (name == "Text") return ActionPtr(ActionText::create(call.seconds(0, state), call.number(1), true, call.text(2), call.text(3)));
    if (name == "RepeatForever") {
        IntrusivePtr<ActionInterval> inner = interval(call, 0, depth, state);
        return inner ? ActionPtr(RepeatForever::create(inner)) : ActionPtr();
    }
    if (name == "Repeat") {
        // Every loop of an instant action runs in one step: the loops of nested Repeats count
        // together, so that no text can make a step run for ever.
        const unsigned int room = limits::kActionRepeats / state.repeats;
        const auto times = static_cast<unsigned int>(limits::bound(state.label, "repeat count", call.integer(1), 0, room));
        const unsigned int outer = state.repeats;
        // Kept at 1 or more: a count of 0 would otherwise make a nested Repeat divide by zero. It
        // must be set before the inner action is built, because that is where nested Repeats read
        // it.
        state.repeats = std::max(1u, outer * times);
        IntrusivePtr<ActionInterval> inner = interval(call, 0, depth, state);
        // Put back so that a following sibling counts only the loops around itself, not those of
        // this Repeat.
        state.repeats = outer;
        return inner ? ActionPtr(Repeat::create(inner, times)) : ActionPtr();
    }
    if (name == "EaseIn") return easeWithRate<EaseIn>(call, depth, state);
    if (name == "EaseOut") return easeWithRate<EaseOut>(call, depth, state);
    if (name == "EaseInOut") return easeWithRate<EaseInOut>(call, depth, state);
    if (name == "BounceIn") return ease<EaseBounceIn>(call, depth, state);
    if (name == "BounceOut") return ease<EaseBounceOut>(call, depth, state);
    if (name == "BounceInOut") return ease<EaseBounceInOut>(call, depth, state);
    if (name == "BackIn") return ease<EaseBackIn>(call, depth, state);
    if (name == "BackOut") return ease<EaseBackOut>(call, depth, state);
    if (name == "BackInOut") return ease<EaseBackInOut>(call, depth, state);
    if (name == "SineIn") return ease<EaseSineIn>(call, depth, state);
    if (name == "SineOut") return ease<EaseSineOut>(call, depth, state);
    if (name == "SineInOut") return ease<EaseSineInOut>(call, depth, state);
    if (name == "Animate") return animate(call, state);
    if (name == "Bezier") {
        IntrusivePtr<ActionInterval> inner = interval(call, 0, depth, state);
        if (!inner) return ActionPtr();
        // create takes only the inner action, so the four curve values are set afterwards; missing
        // ones read as 0.
        EaseBezierAction* bezier = EaseBezierAction::create(inner);
        bezier->setBezierParamer(call.number(1), call.number(2), call.number(3), call.number(4));
        return ActionPtr(bezier);
    }
    // true also cleans up the node's actions and timers as it is removed.
    if (name == "RemoveSelf") return ActionPtr(RemoveSelf::create(true));
    if (name == "Show") return ActionPtr(Show::create());
    if (name == "Hide") return ActionPtr(Hide::create());
    return ActionPtr();
}

ActionPtr build(std::string_view text, int depth, Build& state) {
    // Lets the levels still waiting unwind quickly after a refusal elsewhere in the text.
    if (state.refused) return ActionPtr();
    // Tested before the text is parsed, so even an argument without brackets, such as a plain
    // number in a Sequence, refuses the whole text when it lies one level too deep.
    if (depth > kMaxActionTextDepth) {
        state.refused = true;
        return ActionPtr();
    }
    Call call;
    // Plain values and empty arguments end here as no action, without an error.
    if (!parseCall(text, call)) return ActionPtr();
    return make(call, depth, state);
}

std::map<std::string, IntrusivePtr<Animation>>& animationCache() {
    // Lives until exit with every animation in it.
    static auto* cache = new std::map<std::string, IntrusivePtr<Animation>>();
    return *cache;
}

std::string padded(long long index, size_t width) {
    std::string digits = std::to_string(index);
    // Width 2 turns 7 into 07; 123 is already wider and stays whole.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace

IntrusivePtr<Action> buildAction(const std::string& text) {
    std::string compact;
    compact.reserve(text.size());
    // Blanks go before macros are expanded, so those inside a written argument are lost, while
    // those a macro's value brings in remain.
    for (char c : text)
        if (!isBlank(c)) compact += c;
    compact = substituteMacroses(compact);

    // Deep brackets are refused before any level is read: each level scans the text once.
    Build state;
    state.label = "action text [" + compact.substr(0, 64) + "]";
    int brackets = 0;
    for (char c : compact) {
        // An action at depth d lies inside d + 1 open brackets, its own included, hence the + 1.
        // With a limit of 2, three open brackets pass and a fourth is refused.
        if (c == '[' && ++brackets > kMaxActionTextDepth + 1) {
            state.refused = true;
            break;
        }
        // The count does not fall below 0, so a stray closing bracket cannot offset later opening
        // ones.
        if (c == ']' && brackets > 0) --brackets;
    }
    ActionPtr action = state.refused ? ActionPtr() : build(compact, 0, state);
    // Tested again because build can refuse a text that passed the bracket count.
    if (state.refused) {
        logMessageOnce("action text nested deeper than %d levels refused: [%.64s]", kMaxActionTextDepth, compact.c_str());
        return ActionPtr();
    }
    return action;
}

IntrusivePtr<Action> buildAction(const pugi::xml_node& xml) {
    // A missing attribute reads as empty text and so gives no action.
    return buildAction(std::string(xml.attribute("value").as_string()));
}

// Returns false only for a list over the name limit, and names is then untouched, as found names
// are appended at the very end. Text with neither a frames nor an indexes part succeeds and adds
// nothing.
bool expandFrameList(const std::string& listText, std::vector<std::string>& names, bool& indexed) {
    std::string list = listText;
    // The enclosing brackets are optional, and each is removed on its own.
    if (!list.empty() && list.front() == '[') list.erase(0, 1);
    if (!list.empty() && list.back() == ']') list.pop_back();
    indexed = false;

    std::string folder;
    static const std::string kFolder = "folder:";
    static const std::string kFrames = "frames:";
    static const std::string kIndexes = "indexes:";
    // The folder is put before each name with no separator, so it must bring its own slash:
    // folder:ui/,frames:a.png,b.png gives ui/a.png and ui/b.png.
    if (startsWith(list, kFolder)) {
        const size_t comma = list.find(',');
        folder = list.substr(kFolder.size(), comma == std::string::npos ? std::string::npos : comma - kFolder.size());
        // What follows the first comma has to start with the frames or indexes prefix to be
        // recognised.
        list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
    }

    std::vector<std::string> found;
    if (startsWith(list, kFrames)) {
        std::vector<std::string> items;
        split(items, list.substr(kFrames.size()), ',');
        if (items.size() > kMaxFrameListNames) return false;
        for (const std::string& item : items) found.push_back(folder + item);
    } else if (startsWith(list, kIndexes)) {
        indexed = true;
        std::vector<std::string> items;
        split(items, list.substr(kIndexes.size()), ',');
        if (items.empty()) return true;
        // The first item is the name pattern, and the number goes in before its last dot:
        // indexes:run.png,01:03 gives run01.png, run02.png and run03.png.
        const std::string& pattern = items.front();
        const size_t dot = pattern.rfind('.');
        const std::string stem = dot == std::string::npos ? pattern : pattern.substr(0, dot);
        const std::string extension = dot == std::string::npos ? std::string() : pattern.substr(dot);

        // Each index is padded to the width its range's first index is written in: 01:12 gives
        // 01 to 12, 1:12 gives 1 to 12.
        struct Range {
            long long from, to;
            size_t width;
        };
        std::vector<Range> ranges;
        unsigned long long total = 0;
        for (size_t i = 1; i < items.size(); ++i) {
            const std::string& item = items[i];
            const size_t colon = item.find(':');
            // Without a colon, find gives npos and substr takes the whole item, so a single index
            // becomes a range from itself to itself.
            const std::string from = item.substr(0, colon);
            const std::string to = colon == std::string::npos ? from : item.substr(colon + 1);
            // Indexes past a few digits are no frame numbers; clamped so the count cannot overflow.
            Range range{std::strtoll(from.c_str(), nullptr, 10), std::strtoll(to.c_str(), nullptr, 10), from.size()};
            range.from = std::max(-1000000000LL, std::min(range.from, 1000000000LL));
            range.to = std::max(-1000000000LL, std::min(range.to, 1000000000LL));
            // Both ends count, in either direction: 5:3 is 5 - 3 + 1 = 3 names.
            total += static_cast<unsigned long long>(range.from <= range.to ? range.to - range.from : range.from - range.to) + 1;
            // Checked before any name of the ranges is made, so an oversized range costs no
            // memory.
            if (total > kMaxFrameListNames) return false;
            ranges.push_back(range);
        }
        for (const Range& range : ranges) {
            // A falling range yields its frames in reverse: 5:3 gives 5, 4, 3.
            const long long step = range.from <= range.to ? 1 : -1;
            for (long long index = range.from;; index += step) {
                found.push_back(folder + stem + padded(index, range.width) + extension);
                // Tested after the name is added, so the last index is included and a range of one
                // index gives one name.
                if (index == range.to) break;
            }
        }
    }
    names.insert(names.end(), found.begin(), found.end());
    return true;
}

IntrusivePtr<Animation> buildFrameListAnimation(const std::string& list, float duration) {
    auto cached = animationCache().find(list);
    // The cached animation stays in the map, and a clone goes out, so a caller's changes to its
    // copy do not reach later callers.
    if (cached != animationCache().end()) return IntrusivePtr<Animation>(cached->second->clone());

    std::vector<std::string> names;
    bool indexed = false;
    if (!expandFrameList(list, names, indexed)) {
        logMessageOnce("frame list longer than %d names refused: [%.64s]", static_cast<int>(kMaxFrameListNames),
                       list.c_str());
        return IntrusivePtr<Animation>();
    }
    if (indexed) {
        // Numbered frames are only those the atlases hold.
        std::vector<std::string> known;
        // Order and duplicates are kept. Names from a frames list skip this filter.
        for (const std::string& name : names)
            if (findImageFrame(name)) known.push_back(name);
        names.swap(known);
    }
    // Must be read before names is moved from on the next line.
    const bool anyName = !names.empty();
    IntrusivePtr<Animation> animation(createAnimation(std::move(names), duration));
    // An empty result is not cached, so a list whose numbered frames are not in the atlases yet is
    // tried afresh on the next call.
    if (!anyName) return animation;
    animationCache().emplace(list, animation);
    return IntrusivePtr<Animation>(animation->clone());
}

} // namespace xmlLoader
