/*
 * Keeps one process-wide manager pointer and its binary flag, replaced together by each set;
 * before the first they are null and false.
 */
#include "cocostudio/LocalizationManager.h"

namespace cocostudio {
namespace {
ILocalizationManager* g_current = nullptr;
bool g_binary = false;
} // namespace

ILocalizationManager* LocalizationHelper::getCurrentManager() { return g_current; }

void LocalizationHelper::setCurrentManager(ILocalizationManager* manager, bool isBinary) {
    g_current = manager;
    g_binary = isBinary;
}

bool LocalizationHelper::isBinaryManager() { return g_binary; }

} // namespace cocostudio
