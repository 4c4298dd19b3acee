#pragma once
// Feature switches and tuning values, read once from "ini/config.xml" (the running platform's
// overrides applied on top) and completed with the built-in defaults at start-up. Every value is
// text; the typed getters convert on each read.
#include <string>

#include "framework/loader/ParamCollection.h"
#include "framework/loader/ValueText.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class Config : public Singlton<Config>, public ParamCollection {
public:
    static constexpr bool kRebuiltBetweenTests = true;   // read under the resource roots

    Config() = default;

    // Reads "ini/config.xml"; runs on first use of shared().
    void onCreate() override;

    using ParamCollection::get;
    template <class T>
    T get(const std::string& key) const {
        return strTo<T>(ParamCollection::get(key));
    }
    // True only for "yes", "Yes", "true" and "True".
    bool getBool(const std::string& key) const;
    // atoi of the text; 0 when absent or empty.
    int getInt(const std::string& key) const;
    // Stores the pair only when the key is absent; an existing key, even empty, wins.
    void setDefault(const std::string& key, const std::string& value);

    // The statistics hook of the advertising service; this platform has no statistics network.
    void sendStatisticEvent(const std::string& event) const;

    const std::string& getPlatform() const { return _platform; }

private:
    std::string _platform = "other";
};

} // namespace cocos2d
