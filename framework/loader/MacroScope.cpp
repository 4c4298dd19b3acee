/*
 * Sets macros in the loader's shared table when built and removes them by name when destroyed.
 */
#include "framework/loader/MacroScope.h"

#include "framework/loader/XmlMacros.h"

namespace cocos2d {

template <class Range>
void MacroScope::setAll(const Range& macros) {
    for (const auto& macro : macros) {
        xmlLoader::setMacro(macro.first, macro.second);
        // Only the name is kept, since the destructor needs no value to remove the macro.
        _names.push_back(macro.first);
    }
}

MacroScope::MacroScope(std::initializer_list<Pair> macros) { setAll(macros); }
MacroScope::MacroScope(const std::vector<Pair>& macros) { setAll(macros); }
MacroScope::MacroScope(const std::map<std::string, std::string>& macros) { setAll(macros); }

MacroScope::~MacroScope() {
    for (const auto& name : _names) xmlLoader::removeMacro(name);
}

} // namespace cocos2d
