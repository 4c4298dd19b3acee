#include "framework/loader/XmlMacros.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <set>
#include <vector>

#include "base/FileUtils.h"
#include "framework/loader/LogMessage.h"
#include "framework/loader/ParamCollection.h"
#include "base/ReadLimits.h"

namespace xmlLoader {
namespace {

// Deep enough for any honest chain of macros; a cycle hits it quickly.
const int kMaxDepth = limits::kMacroDepth;
// Guards the restart-from-the-beginning loop against replacements that keep making new pairs.
const int kMaxReplacements = limits::kMacroReplacements;

struct Expansion {
    int replacements = 0;
    bool cutOff = false;
    std::vector<std::string> literals;   // values put back as they stand once expansion is over
};

std::set<std::string, std::less<>>& literalNames() {
    static std::set<std::string, std::less<>> names;
    return names;
}

// Stands for a literal value while macros expand; holds no "#", so it never forms a macro.
const char kLiteralMark = '\x01';

std::string expand(const std::string& text, int depth, Expansion& state) {
    std::string result = text;
    while (!state.cutOff) {
        size_t open = result.find("##");
        if (open == std::string::npos) break;
        size_t close = result.find("##", open + 2);
        if (close == std::string::npos) break;
        if (depth >= kMaxDepth || ++state.replacements > kMaxReplacements) {
            state.cutOff = true;
            break;
        }
        std::string name = result.substr(open + 2, close - open - 2);
        auto it = macroses().find(name);
        if (it != macroses().end() && literalNames().count(name)) {
            state.literals.push_back(it->second);
            std::string token = kLiteralMark + std::to_string(state.literals.size() - 1) + kLiteralMark;
            result.replace(open, close + 2 - open, token);
            continue;
        }
        std::string replacement = expand(it != macroses().end() ? it->second : name, depth + 1, state);
        result.replace(open, close + 2 - open, replacement);
    }
    return result;
}

// The expansion as a whole: restarted from the beginning after each replacement, literal values
// kept aside, cut off when it does not end.
std::string expandFully(const std::string& text) {
    Expansion state;
    std::string result = expand(text, 0, state);
    if (!state.literals.empty()) {
        std::string resolved;
        for (size_t i = 0; i < result.size(); ++i) {
            size_t end = result[i] == kLiteralMark ? result.find(kLiteralMark, i + 1) : std::string::npos;
            if (end == std::string::npos) {
                resolved += result[i];
                continue;
            }
            size_t index = std::strtoul(result.c_str() + i + 1, nullptr, 10);
            if (index < state.literals.size()) resolved += state.literals[index];
            i = end;
        }
        result = std::move(resolved);
    }
    if (state.cutOff) cocos2d::logMessageOnce("macro expansion does not end, left unexpanded. text=[%s]", text.c_str());
    return result;
}

// What "##name##" becomes when that needs no second look: a known macro whose text holds no "#"
// and is no literal, or an unknown name, which stands for itself. Neither can make a new "##"
// with the text around it, so the text is expanded in one pass from left to right, just as the
// restarting expansion would. Empty otherwise: that text takes the whole expansion.
std::string_view plainReplacement(std::string_view name) {
    if (name.empty() || name.find('#') != std::string_view::npos) return std::string_view();
    const MacroTable& table = macroses();
    auto it = table.find(name);
    if (it == table.end()) return name;
    if (!literalNames().empty() && literalNames().count(name)) return std::string_view();
    const std::string& text = it->second;
    if (text.empty() || text.find('#') != std::string::npos) return std::string_view();
    return text;
}

// Where the first "##" at or after `from` begins. Values are mostly a few letters: a plain loop.
size_t findPair(std::string_view text, size_t from) {
    for (size_t i = from + 1; i < text.size(); ++i)
        if (text[i] == '#' && text[i - 1] == '#') return i - 1;
    return std::string_view::npos;
}

} // namespace

MacroTable& macroses() {
    static MacroTable table;
    return table;
}

void setMacro(const std::string& name, const std::string& text) {
    macroses()[name] = text;
    literalNames().erase(name);
}

void setMacroLiteral(const std::string& name, const std::string& text) {
    macroses()[name] = text;
    literalNames().insert(name);
}

void removeMacro(const std::string& name) {
    macroses().erase(name);
    literalNames().erase(name);
}

bool mayHoldMacro(std::string_view text) { return findPair(text, 0) != std::string_view::npos; }

std::string_view substituteMacroses(std::string_view text, std::string& buffer) {
    size_t open = findPair(text, 0);
    if (open == std::string_view::npos) return text;
    buffer.clear();
    size_t copied = 0;
    int replacements = 0;
    while (open != std::string_view::npos) {
        const size_t close = findPair(text, open + 2);
        if (close == std::string_view::npos) break;
        const std::string_view replacement = plainReplacement(text.substr(open + 2, close - open - 2));
        if (replacement.empty() || ++replacements > kMaxReplacements) {
            buffer = expandFully(std::string(text));
            return buffer;
        }
        if (buffer.empty()) buffer.reserve(text.size() + replacement.size());
        buffer.append(text.data() + copied, open - copied);
        buffer.append(replacement.data(), replacement.size());
        copied = close + 2;
        open = findPair(text, copied);
    }
    buffer.append(text.data() + copied, text.size() - copied);
    return buffer;
}

std::string substituteMacroses(const std::string& text) {
    if (text.find("##") == std::string::npos) return text;
    std::string buffer;
    substituteMacroses(std::string_view(text), buffer);
    return buffer;
}

void loadParamCollection(cocos2d::ParamCollection& collection, const pugi::xml_node& xml) {
    for (pugi::xml_node child = xml.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::string name = child.attribute("name").as_string();
        if (name.empty()) name = child.name();
        std::string value = child.attribute("value").as_string();
        if (value.empty()) value = child.text().as_string();
        collection.set(name, substituteMacroses(value));
    }
}

void loadParamCollection(cocos2d::ParamCollection& collection, const std::string& path) {
    std::string bytes = cocos2d::FileUtils::getInstance()->getStringFromFile(path);
    if (bytes.empty()) return;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return;
    loadParamCollection(collection, doc.document_element());
}

} // namespace xmlLoader
