/*
 * Reads the language list and its text packs at construction, picks one pack as current, and turns
 * text ids into that pack's strings. It also installs itself as the localization manager of scene
 * loading, so ids asked for there go through the same lookup. Since the packs stay in memory,
 * changing the language only repoints the current one and reads no file.
 */
#include "framework/services/Language.h"

#include <pugixml.hpp>

#include "base/Application.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/Value.h"

namespace cocos2d {

namespace {
const char* kLanguageFile = "lang/lang.xml";

// The game's code for each system language it knows; the others take the file's default.
const char* codeForSystemLanguage(LanguageType type) {
    // These codes must match the attribute names in the language file; Korean, for example, is
    // looked up as "kr".
    switch (type) {
        case LanguageType::ENGLISH: return "en";
        case LanguageType::CHINESE: return "zh";
        case LanguageType::GERMAN: return "de";
        case LanguageType::RUSSIAN: return "ru";
        case LanguageType::KOREAN: return "kr";
        case LanguageType::JAPANESE: return "ja";
        case LanguageType::ARABIC: return "ar";
        case LanguageType::POLISH: return "pl";
        default: return nullptr;
    }
}
} // namespace

Language::Language() {
    cocostudio::LocalizationHelper::setCurrentManager(this, false);
    load();
}

Language::~Language() {
    // Scene loading must not reach a manager that is gone.
    if (cocostudio::LocalizationHelper::getCurrentManager() == this)
        cocostudio::LocalizationHelper::setCurrentManager(nullptr, false);
}


void Language::load() {
    std::string text = FileUtils::getInstance()->getStringFromFile(kLanguageFile);
    pugi::xml_document doc;
    // Stays a null node when the file is missing or does not parse. Pugixml lets a null node be
    // iterated and queried, so the code below then finds no packs and empty attributes, and ends
    // without a language.
    pugi::xml_node languages;
    if (!text.empty() && doc.load_buffer(text.data(), text.size()))
        languages = doc.first_child().child("languages");

    for (pugi::xml_node element : languages.children()) {
        if (element.type() != pugi::node_element) continue;
        // The first attribute carries two values, the code as its name and the pack's path as its
        // value, so it must stand before the font attributes. A code listed twice keeps the later
        // pack.
        pugi::xml_attribute first = element.first_attribute();
        std::string code = first ? first.name() : "";
        std::string path = first ? first.value() : "";
        std::shared_ptr<Pack> pack = loadPack(path);
        pack->onlySystemFont = element.attribute("onlysystemfont").as_bool(false);
        pack->systemFont = element.attribute("systemfont").as_string();
        _packs[code] = pack;
    }

    std::string defaultCode = languages.attribute("default").as_string();
    std::string forced = languages.attribute("forced").as_string();
    // A forced code beats the system language; the file's default serves only system languages
    // that have no code above.
    if (!forced.empty()) {
        setLanguage(forced);
        return;
    }
    const char* system = codeForSystemLanguage(platform::app::systemLanguage());
    setLanguage(system ? system : defaultCode);
}

std::shared_ptr<Language::Pack> Language::loadPack(const std::string& path) const {
    auto pack = std::make_shared<Pack>();
    // An empty path still gives a pack, never null, because the caller writes the font settings
    // into it.
    if (path.empty()) return pack;
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(path);
    for (const auto& entry : dictionary) pack->strings[entry.first] = entry.second.asString();
    return pack;
}

void Language::setLanguage(const std::string& code) {
    _code = code;
    auto found = _packs.find(code);
    if (found != _packs.end()) {
        _current = found->second;
        return;
    }
    found = _packs.find("en");
    if (found != _packs.end()) {
        _code = "en";
        _current = found->second;
        return;
    }
    // No English either (say the language file is missing): run without a language rather than
    // look for one forever; every text then shows its id.
    _code.clear();
    _current.reset();
    log("no language pack for [%s] nor for [en]; texts keep their ids", code.c_str());
}

std::string Language::string(const std::string& text) const {
    if (!_current) return text;
    const auto& strings = _current->strings;
    // A text that is an id wins over any expansion of the ids marked inside it.
    auto whole = strings.find(text);
    if (whole != strings.end()) return whole->second;

    std::string result;
    size_t pos = 0;
    // With "name" stored as "Bob", "Hi #name#!" becomes "Hi Bob!". An unknown id between marks
    // stays as plain text without them, and a mark with no partner is kept. The piece between two
    // marks holds no mark itself, so the recursion goes one level deep, and a string that was
    // found is not expanded again.
    while (true) {
        size_t open = text.find('#', pos);
        if (open == std::string::npos) break;
        size_t close = text.find('#', open + 1);
        if (close == std::string::npos) break;
        result.append(text, pos, open - pos);
        result += string(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    result.append(text, pos, std::string::npos);
    return result;
}

std::string Language::getSystemFont() const { return _current ? _current->systemFont : std::string(); }

bool Language::isOnlySystemFont() const { return _current && _current->onlySystemFont; }

bool Language::initLanguageData(std::string /*file*/) {
    // The packs are read at construction already.
    return true;
}

std::string Language::getLocalizationString(std::string key) { return string(key); }

} // namespace cocos2d
