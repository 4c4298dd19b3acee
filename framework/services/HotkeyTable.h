#pragma once
#include <map>
#include <string>

namespace cocos2d {

// Which key activates which menu item: keyed by the item's name or by its node path (ending in
// "/"). Menu items look themselves up here when they get a parent or a name.
class HotkeyTable {
public:
    // Rebuilds the table from an XML file: every child of the root element binds its "name"
    // attribute to the key named by its text. A missing file leaves the table empty.
    static void load(const std::string& path);
    static void clear();
    // The key code bound to that name or path; 0 when none.
    static int keyFor(const std::string& nameOrPath);
    static const std::map<std::string, int>& table();

private:
    static std::map<std::string, int>& storage();
};

} // namespace cocos2d
