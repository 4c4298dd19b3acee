/*
 * Gathers from the game's XML the names and paths it refers to, for a caller to check, and sets up
 * and ends the runs of the content tests. scanFile loads one file, sets the caller's macros and
 * hands the tree to a Scanner, which walks it and sorts the values into the lists of a Scan. The
 * macro table is shared by the whole program: the scan expands values with it, and the set-up and
 * tear-down code empties it so that one test leaves nothing to the next. faultLines and joinLines
 * pick out log lines and format them for a message.
 */
#include "tests/content/ContentCheck.h"


#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/AppDelegate.h"
#include "app/ConfigDefaults.h"
#include "app/GameTypes.h"
#include "base/FileUtils.h"
#include "base/PlatformLog.h"
#include "framework/loader/XmlMacros.h"
#include "framework/services/AudioEngine.h"
#include "framework/services/MouseCursor.h"
#include "framework/widgets/SmartScene.h"

namespace contentcheck {

namespace {

namespace fs = std::filesystem;

// Decides which list of the Scan a matched name goes to: units or cards.
enum class Kind { Unit, Card };

// Attributes that name units or cards, by element.
struct NameRule {
    const char* element;
    const char* attribute;
    Kind kind;
};
// One value may hold several names: a deck with cards="a, b" gives two cards, because
// Scanner::value splits it at commas and blanks. Names whose meaning depends on another attribute
// or on the parent element have their own conditions in Scanner::value.
const NameRule kNameRules[] = {
    {"wave", "defaultname", Kind::Unit},
    {"creep", "name", Kind::Unit},
    {"createunit", "units", Kind::Unit},
    {"createunit_reverseroute", "units", Kind::Unit},
    {"createunits", "name", Kind::Unit},
    {"destroytarget", "allowunits", Kind::Unit},
    {"herotestsrive", "hero", Kind::Unit},
    {"heromove", "hero", Kind::Unit},
    {"deck", "cards", Kind::Card},
};

// Compared with a lower-cased token, so an entry must be written in lower case and with its dot.
const char* const kFileExtensions[] = {".png", ".jpg", ".xml", ".plist", ".csb", ".json", ".mp3", ".wav",
                                       ".ogg", ".ttf", ".fnt", ".atlas", ".fsh", ".vsh"};

// The length is tested first, because the unsigned subtraction would wrap around for a text
// shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Works on a lower-cased copy, so "Icon.PNG" counts as a file while the caller's token keeps its
// own spelling.
bool looksLikeFile(const std::string& token) {
    std::string lower = token;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* extension : kFileExtensions)
        if (endsWith(lower, extension)) return true;
    return false;
}

// A text id: lower-case words, letters and digits, joined by '_' ("unlock_level_text", "close");
// a text with capitals, blanks or marks is shown as written.
bool looksLikeTextId(const std::string& text) {
    // "level_2" passes; "Close", "2nd" and "level_" do not. The casts are needed because the
    // character tests are undefined for negative char values.
    if (text.empty() || !std::islower(static_cast<unsigned char>(text[0])) || text.back() == '_') return false;
    for (char c : text)
        if (c != '_' && !std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Empty pieces are dropped, so "a, b" split at ", " gives just "a" and "b", with nothing for the
// blank after the comma.
std::vector<std::string> splitAny(const std::string& text, const char* separators) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : text) {
        if (std::strchr(separators, c)) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(piece);
    return out;
}

// The names between "##" marks.
std::vector<std::string> macroNames(const std::string& text) {
    // Marks are taken in pairs and the search goes on behind the closing one: "##a##/##b##" gives
    // "a" and "b", not the "/" between them. An opening mark without a partner ends the search.
    std::vector<std::string> names;
    size_t open = text.find("##");
    while (open != std::string::npos) {
        size_t close = text.find("##", open + 2);
        if (close == std::string::npos) break;
        names.push_back(text.substr(open + 2, close - open - 2));
        open = text.find("##", close + 2);
    }
    return names;
}

// Keeps a reference to the Scan, which must outlive it. Entries are only appended, so one Scan can
// collect several files, and a name used twice is listed twice.
class Scanner {
public:
    Scanner(const std::string& file, Scan& scan) : _file(file), _scan(scan) {}

    void element(const pugi::xml_node& node, const std::string& where) {
        // The path grows with the recursion and tells where a value stands:
        // "/level/wave@defaultname" for an attribute, "/level/wave" for the element's own text.
        const std::string here = where + "/" + node.name();
        if (std::strcmp(node.name(), "atlas") == 0 && node.attribute("name") && node.attribute("path"))
            _scan.atlases[node.attribute("name").as_string()] = node.attribute("path").as_string();
        for (pugi::xml_attribute attribute : node.attributes()) value(node, here + "@" + attribute.name(), attribute.name(), attribute.value());
        const std::string text = node.text().as_string();
        if (!text.empty()) value(node, here, "", text);
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) element(child, here);
    }

private:
    void value(const pugi::xml_node& node, const std::string& where, const std::string& attribute, const std::string& raw) {
        bool known = true;
        // Goes on after a missing macro, so that a second unknown sound or music name in the same
        // value is reported as well.
        for (const std::string& name : macroNames(raw)) {
            if (xmlLoader::macroses().count(name)) continue;
            known = false;
            if (name.compare(0, 6, "sound_") == 0 || name.compare(0, 6, "music_") == 0)
                _scan.unknownSounds.push_back({_file, where, name});
        }
        // Values with macros set only while a screen loads are checked by loading that screen.
        if (!known) return;
        const std::string text = xmlLoader::substituteMacroses(raw);

        for (const NameRule& rule : kNameRules) {
            if (attribute != rule.attribute || std::strcmp(node.name(), rule.element) != 0) continue;
            for (const std::string& name : splitAny(text, ", ")) {
                if (rule.kind == Kind::Unit) _scan.units.push_back({_file, where, name});
                else _scan.cards.push_back({_file, where, name});
            }
        }
        // The word "random" asks for a card to be drawn, so it is no name to look up.
        if (attribute == "cardname" && std::string(node.attribute("type").as_string()) == "rewardcard" && text != "random")
            _scan.cards.push_back({_file, where, text});
        // Pre-placed units of a level ("units", "units_hard").
        if (attribute == "name" && std::strcmp(node.name(), "unit") == 0 &&
            std::strncmp(node.parent().name(), "units", 5) == 0)
            _scan.units.push_back({_file, where, text});
        if ((attribute == "text" || attribute == "unlocktext") && looksLikeTextId(text))
            _scan.textIds.push_back({_file, where, text});
        if (attribute.empty() && std::strcmp(node.parent().name(), "dialogs") == 0 && looksLikeTextId(text))
            _scan.textIds.push_back({_file, where, text});

        // Holds for the rest of this value only, so the folder must stand before its frames:
        // "folder:img/,frames:a.png,b.png" gives "img/a.png" and "img/b.png".
        std::string folder;
        for (std::string token : splitAny(text, ",[]|; ")) {
            if (token.compare(0, 7, "folder:") == 0) {
                folder = token.substr(7);
                continue;
            }
            // Must come before the cut at the last colon, which would leave a web address looking
            // like a path that begins with "//".
            if (token.find("://") != std::string::npos) continue;
            const size_t frame = token.find("::");
            if (frame != std::string::npos) {
                // Cuts off a prefix before the atlas name: in "image:units::a.png" the "::" is at
                // 11, the search back from 10 finds the colon at 5, and "units::a.png" remains.
                const size_t start = token.rfind(':', frame == 0 ? 0 : frame - 1);
                if (start != std::string::npos && start < frame) token = token.substr(start + 1);
                if (looksLikeFile(token)) _scan.frames.push_back({_file, where, token});
                continue;
            }
            // Noted before the prefix is cut off below. A token marked this way gets the folder
            // even if it contains a '/'; an unmarked one with a '/' is taken as a full path.
            const bool listed = token.compare(0, 7, "frames:") == 0;
            const size_t colon = token.rfind(':');
            if (colon != std::string::npos) token = token.substr(colon + 1);
            if (!looksLikeFile(token)) continue;
            // A name template of the screen's own ("rarity%d.png"): its first member.
            const size_t number = token.find("%d");
            if (number != std::string::npos) token.replace(number, 2, "1");
            // Frames of an animation follow their folder.
            if (!folder.empty() && (listed || token.find('/') == std::string::npos)) token = folder + token;
            _scan.files.push_back({_file, where, token});
        }
    }

    std::string _file;
    Scan& _scan;
};

} // namespace

std::string resourcesRoot() { return platform::test::sourceRoot() + "/Resources"; }

// Paths come back relative to the resources folder with forward slashes, the form scanFile takes.
// A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
// what was found so far. Extensions are matched by exact case here.
std::vector<std::string> filesUnder(const std::string& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> out;
    const fs::path root(resourcesRoot());
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        const std::string name = it->path().filename().string();
        for (const std::string& extension : extensions) {
            if (!endsWith(name, extension)) continue;
            out.push_back(fs::relative(it->path(), root).generic_string());
            // One match is enough; without this a name that fits two of the extensions would be
            // listed twice.
            break;
        }
    }
    // Directory order is unspecified, so sorting keeps the result the same from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

void scanFile(const std::string& file, Scan& scan, const std::map<std::string, std::string>& macros) {
    pugi::xml_document doc;
    if (!doc.load_file((resourcesRoot() + "/" + file).c_str())) return;   // the parse check names it
    // Remembers the values that the caller's macros replace. They must be set before the walk,
    // since Scanner::value skips a value with an unknown macro.
    std::map<std::string, std::string> saved;
    for (const auto& entry : macros) {
        auto it = xmlLoader::macroses().find(entry.first);
        if (it != xmlLoader::macroses().end()) saved.insert(*it);
        xmlLoader::setMacro(entry.first, entry.second);
    }
    Scanner scanner(file, scan);
    for (pugi::xml_node node : doc.children())
        if (node.type() == pugi::node_element) scanner.element(node, "");
    // Puts the table back as it was: a replaced macro gets its old value, and one that did not
    // exist before is removed again.
    for (const auto& entry : macros) {
        auto it = saved.find(entry.first);
        if (it != saved.end()) xmlLoader::setMacro(it->first, it->second);
        else xmlLoader::removeMacro(entry.first);
    }
}

const std::vector<std::string>& textIdsOfCode() {
    // Built once on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<std::string> ids = {"window_title", "leaderboard_score", "local_notification_daily_reward",
                                                 "specialoffer_gold", "fuel_not_incremented",
                                                 // the daily reward's count-down, the duel's lost connection
                                                 "daily_reward_hours", "daily_reward_minutes", "daily_reward_seconds",
                                                 "online_noconnection_caption", "online_noconnection_text"};
    return ids;
}

const std::vector<std::string>& filesOfCode() {
    // The shaders of the map's highlighter and of the panels' blur.
    static const std::vector<std::string> files = {"shaders/bloom.vsh", "shaders/bloom.fsh", "shaders/bloor.vsh",
                                                   "shaders/bloor.fsh"};
    return files;
}

const std::vector<std::string>& soundsOfCode() {
    // Mixes macros, still in their "##" marks, with plain paths; the macros have to be substituted
    // before an entry can be used as a file name.
    static const std::vector<std::string> sounds = {
        "##sound_button##", "##sound_failcreateunit##", "##sound_gameplayerdamage##", "##sound_purchase##",
        "##sound_wavestart##", "##music_cutscene##", "##music_mainmenu##", "##music_map##",
        // the board's building sound
        "audio/sound/Building.mp3",
        // the battle screen's: music of peace and battle, the level's start, victory and defeat
        "##music_gamepeace##", "##music_gamebattle##", "##music_victory##", "##music_defeat##",
        "audio/sound/game_start.mp3"};
    return sounds;
}

std::vector<std::string> faultLines(const std::vector<std::string>& lines) {
    // Matched anywhere in the line and by exact case; "rror" catches both "Error" and "error".
    static const char* const fragments[] = {
        "not found", "cannot", "unknown", "not known", "will not reading", "not in the catalogue", "no card",
        "refused", "MessageBox", "no upgrade branch", "no record for card", "not a plain", "wrong case",
        "no such file", "no state named", "no animation", "not a sprite", "rror", "no language pack",
        "is not a card", "leads back", "skipped", "no node"};
    std::vector<std::string> out;
    for (const std::string& line : lines)
        for (const char* fragment : fragments)
            if (line.find(fragment) != std::string::npos) {
                out.push_back(line);
                // Leaves the fragment loop, so a line that holds several fragments is still
                // returned once.
                break;
            }
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    // Each line starts with its own line break, so the result can be added straight after a
    // message, and an empty list adds nothing.
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

void ContentTest::SetUp() {
    xmlLoader::macroses().clear();
    platform::test::HarnessOptions options;
    options.resourceRoots = {"Resources"};
    harness = std::make_unique<platform::test::Harness>(options);
    cocos2d::registerGameTypes();
    cocos2d::setConfigDefaults();
    cocos2d::loadSoundMacros();
    // Comes last, so that messages logged during the set-up are not counted against the test.
    platform::Log::clear();
}

void ContentTest::TearDown() {
    harness.reset();
    xmlLoader::macroses().clear();
}

void BundledRun::start(platform::test::HarnessOptions options, int width, int height) {
    namespace fs = std::filesystem;
    // Set before the harness and the game code start, so that whatever reads the language
    // afterwards finds English.
    setenv("PLATFORM_LANGUAGE", "en", 1);
    xmlLoader::macroses().clear();
    fs::create_directories(fs::path(_folder.path()) / "run");
    // Throws if the link already exists, and stop() does not remove it, so a second start needs a
    // fresh folder.
    fs::create_symlink(resourcesRoot(), fs::path(_folder.path()) / "Resources");
    options.writablePath = _folder.path();
    harness = std::make_unique<platform::test::Harness>(options);
    harness->clock().setWallSeconds(apptest::GameRun::kNoon);
    // The plain joining of strings relies on the folder's path ending with a separator. "run" lies
    // beside the "Resources" link made above.
    cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(_folder.path() + "run/");
    cocos2d::desktopWidth = width;
    cocos2d::desktopHeight = height;
}

void BundledRun::stop() {
    // Waits while the harness still exists; resetting it first would take it away from threads
    // that are still working.
    apptest::waitForServiceThreads();
    harness.reset();
    // These settings are global and outlive the harness, so they are put back by hand or the next
    // test would start with this run's window, hooks and macros.
    cocos2d::desktopWidth = cocos2d::desktopHeight = 0;
    cocos2d::fullscreenMode = false;
    cocos2d::AudioEngine::clearSettingsHooks();
    xmlLoader::macroses().clear();
    cocos2d::SmartScene::setShadowOpacity(204);
}

} // namespace contentcheck
