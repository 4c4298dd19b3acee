#pragma once
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/EngineSingleton.h"

namespace cocos2d {

// Makes objects by class name. The scene loader finds the readers of custom classes here.
class ObjectFactory {
public:
    using Instance = Ref* (*)();

    struct TInfo {
        TInfo() = default;
        TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {}
        std::string _class;
        Instance _fun = nullptr;
    };

    static ObjectFactory* getInstance();

    // A second registration of the same name replaces the first.
    void registerType(const TInfo& t);
    bool isRegistered(const std::string& type) const;
    // Null when the name is unknown; otherwise whatever the registered function returns.
    Ref* createObject(const std::string& type) const;

private:
    friend class platform::EngineSingleton<ObjectFactory>;
    ObjectFactory() = default;
    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace cocos2d
