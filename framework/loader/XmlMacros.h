#pragma once
// The process-wide macro table: "##name##" in an XML value stands for the macro's text.
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace cocos2d {
class ParamCollection;
}

namespace xmlLoader {

// Read and written directly by the start-up code that seeds it. The transparent order lets the
// expansion look a name up where it stands in the text, without a key string per look-up.
using MacroTable = std::map<std::string, std::string, std::less<>>;
MacroTable& macroses();

void setMacro(const std::string& name, const std::string& text);
// A value inserted as it stands: "##" inside it is text, never another macro (texts from players).
void setMacroLiteral(const std::string& name, const std::string& text);
void removeMacro(const std::string& name);
// Expands every macro, recursively. A macro that refers back to itself is cut off after a
// bounded depth (logged once per text) and the rest is left as it stands.
std::string substituteMacroses(const std::string& text);
// The same expansion without a string made per value: `text` itself when it names no macro,
// else a view of `buffer`, which receives the expanded text (`text` must not lie in `buffer`).
std::string_view substituteMacroses(std::string_view text, std::string& buffer);
// Whether the text holds a "##" at all (else the expansion leaves it as it stands).
bool mayHoldMacro(std::string_view text);

// Child elements as pairs: the "name" attribute or the tag, the "value" attribute or the text.
void loadParamCollection(cocos2d::ParamCollection& collection, const pugi::xml_node& xml);
// The same for the root element of a file; a missing file adds nothing.
void loadParamCollection(cocos2d::ParamCollection& collection, const std::string& path);

} // namespace xmlLoader
