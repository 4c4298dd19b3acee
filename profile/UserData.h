#pragma once
// The player's profile: one XML document kept for the whole run, written as a whole to
// "xmlfile_pugi.xml" in the writable folder at explicit save points. Setters change the document
// only; save() is the one way the file is written.
#include <pugixml.hpp>

#include <string>
#include <vector>

#include "framework/services/Singlton.h"

namespace cocos2d {

class UserData : public Singlton<UserData> {
public:
    // The profile belongs to one run: a rebuilt engine reads it again from its writable folder.
    static constexpr bool kRebuiltBetweenTests = true;

    static const char* const kFileName;   // "xmlfile_pugi.xml"

    UserData() = default;
    ~UserData();

    // Loads the file (or makes a new profile) on first use.
    void onCreate() override;

    // The one process-wide document; never freed, so exit-time code may still write into it.
    static pugi::xml_document& getDocument();
    // Whether a loaded profile is alive: code running at exit checks it before writing.
    static bool isLoaded();
    const std::string& getPath() const;

    void setValue(const std::string& key, const std::string& value);
    // The stored text; the default when the key is absent or its text is empty.
    std::string getValue(const std::string& key, const std::string& defaultValue = "") const;

    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    long long getInt64(const std::string& key, long long defaultValue = 0) const;
    void setInt64(const std::string& key, long long value);
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;
    void setString(const std::string& key, const std::string& value);
    // True only for "yes", "Yes", "true" and "True".
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setBool(const std::string& key, bool value);
    // The default goes through its "%.2f" text. Floats are stored by their callers with setValue.
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;

    // Writes the whole document; false (logged) when the file could not be written, and then the
    // previous file stays as it was. Inside a WriteBatch it is only noted (true).
    bool save();
    // For settings that change in many small steps (a slider): saves now, or, within a second of
    // the last such save, once that second is over.
    void saveThrottled();
    // Saves now when a throttled save is waiting (a slider let go).
    void savePending();

    // While one lives, saves are gathered into one write when the outermost ends: a grant and
    // the record that it was given reach the file together, never one without the other.
    class WriteBatch {
    public:
        WriteBatch();
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
    };

    void load();
    void createDefaults();
    // Once: what the player must be told about a profile that could not be read (where the old
    // file was kept), or empty.
    static std::string takeDamageNotice();

    void setLevelComplete(int level);
    void setLevelPassed(int count);
    int getLevelScore(int level) const;
    void setLevelScore(int level, int score);

    int getBonusItem(int index) const;
    // Adds delta; a count below 1 is stored as 0. Returns the new count.
    int addBonusItem(int index, int delta);

    // The selected heroes, padded and trimmed to the configured minimum and maximum.
    std::vector<int> getSelectedHeroes() const;
    void selectHero(int hero);

private:
    void storeSelectedHeroes(std::vector<int> heroes);
    bool keepUnreadableFileAside();
};

} // namespace cocos2d
