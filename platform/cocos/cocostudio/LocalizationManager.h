#pragma once
// The hook through which scene files ask for localized texts: the game installs its own manager
// and the scene loader asks it for every text marked as localized.
#include <string>

namespace cocostudio {

class ILocalizationManager {
public:
    virtual ~ILocalizationManager() = default;
    virtual bool initLanguageData(std::string file) = 0;
    virtual std::string getLocalizationString(std::string key) = 0;
};

// Holds the current manager; it does not own it. A manager that goes away while current must
// clear itself (setCurrentManager(nullptr, false)).
class LocalizationHelper {
public:
    static ILocalizationManager* getCurrentManager();
    static void setCurrentManager(ILocalizationManager* manager, bool isBinary);
    // Whether the current manager was installed for binary scene data.
    static bool isBinaryManager();
};

} // namespace cocostudio
