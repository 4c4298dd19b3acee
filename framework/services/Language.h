#pragma once
// Localized texts from "lang/lang.xml": one pack of texts per language, one language chosen for
// the whole run. Also the engine's localization manager, so scene files read the same packs.
#include <map>
#include <memory>
#include <string>

#include "cocostudio/CocoStudio.h"
#include "framework/services/Singlton.h"

namespace cocos2d {

class Language : public Singlton<Language>, public cocostudio::ILocalizationManager {
public:
    struct Pack {
        std::map<std::string, std::string> strings;
        std::string systemFont;
        bool onlySystemFont = false;
    };

    // Reads the language file and every pack, chooses the language and installs itself as the
    // engine's localization manager. Tests build fresh instances this way.
    Language();
    ~Language() override;
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    static constexpr bool kRebuiltBetweenTests = true;   // its packs come from the resource roots

    // The localized form of a text: an id becomes its text, "#id#" inside a text is expanded.
    // Without a language every text stays as it is.
    std::string string(const std::string& text) const;
    std::string getLanguage() const { return _code; }
    std::string getSystemFont() const;
    bool isOnlySystemFont() const;
    // Null when no language could be chosen.
    std::shared_ptr<const Pack> getCurrentPack() const { return _current; }

    // cocostudio::ILocalizationManager
    bool initLanguageData(std::string file) override;
    std::string getLocalizationString(std::string key) override;

private:
    void load();
    std::shared_ptr<Pack> loadPack(const std::string& path) const;
    void setLanguage(const std::string& code);

    std::map<std::string, std::shared_ptr<Pack>> _packs;
    std::shared_ptr<Pack> _current;
    std::string _code;
};

} // namespace cocos2d
