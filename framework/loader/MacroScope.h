#pragma once
// Macros that live for one build (say, the parameters of a card turned into a widget). The
// names are erased on the way out, not restored: a macro shadowed by the scope is gone after it.
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {

class MacroScope {
public:
    using Pair = std::pair<std::string, std::string>;

    MacroScope(std::initializer_list<Pair> macros);
    explicit MacroScope(const std::vector<Pair>& macros);
    explicit MacroScope(const std::map<std::string, std::string>& macros);
    ~MacroScope();

    MacroScope(const MacroScope&) = delete;
    MacroScope& operator=(const MacroScope&) = delete;

private:
    template <class Range>
    void setAll(const Range& macros);

    std::vector<std::string> _names;
};

} // namespace cocos2d
