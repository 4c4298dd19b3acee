// The tutorial list reader: any bytes in "ini/tutorial/tutorials.xml" must read (or read as
// nothing) without harm, and every rule the manager applies to what was read must end.
#include <cstddef>
#include <cstdint>
#include <string>

#include <pugixml.hpp>

#include "base/FileUtils.h"
#include "fuzz/FuzzTempFolder.h"
#include "profile/tutorial/TutorialManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d;
    FileUtils::getInstance()->setWritablePath(fuzzing::tempFolder("tutorials-fuzz"));
    // A fresh manager per input: its tables only ever grow.
    TutorialManager manager;

    pugi::xml_document doc;
    pugi::xml_node root;
    if (doc.load_buffer(data, size)) root = doc.first_child();
    manager.loadTutorials(root);

    for (const auto& entry : manager.getTutorials()) {
        const std::string& name = entry.first;
        (void)manager.isChainStart(name);
        (void)manager.isFinished(name);
        (void)manager.shownCount(name);
        (void)manager.isGroupComplete(entry.second.group);
        (void)manager.canOpen(name);
        (void)manager.isFinished(entry.second.after);
    }
    return 0;
}
