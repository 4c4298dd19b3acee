#pragma once
// Name to value, also written as one line: "name:value,name:value". A value cannot hold ",";
// the byte 0x01 stands in for it.
#include <map>
#include <string>

namespace cocos2d {

class ParamCollection {
public:
    using Container = std::map<std::string, std::string>;

    ParamCollection() = default;
    explicit ParamCollection(const std::string& text);

    void parse(const std::string& text);
    std::string get(const std::string& name, const std::string& defaultValue = "") const;
    // Stores the value with its macros expanded.
    void set(const std::string& name, const std::string& value);
    bool has(const std::string& name) const { return _params.count(name) != 0; }
    bool empty() const { return _params.empty(); }

    Container::const_iterator begin() const { return _params.begin(); }
    Container::const_iterator end() const { return _params.end(); }

private:
    Container _params;
};

} // namespace cocos2d
