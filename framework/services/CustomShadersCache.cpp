/*
 * Keeps one program per base name, so repeated requests share it, and rebuilds the programs when
 * the renderer is recreated. The rebuilding happens inside the same objects, so nodes already
 * holding a program need not fetch it again.
 */
#include "framework/services/CustomShadersCache.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "framework/loader/LogMessage.h"

namespace cocos2d {

void CustomShadersCache::onCreate() {
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "event_renderer_recreated", [this](EventCustom*) { reloadAll(); });
}

IntrusivePtr<GLProgram> CustomShadersCache::create(const std::string& name) {
    auto found = _programs.find(name);
    if (found != _programs.end()) return found->second;
    IntrusivePtr<GLProgram> program(GLProgram::createWithFilenames(name + ".vsh", name + ".fsh"));
    // A failure is not remembered, so the next request tries the files again.
    if (program) _programs.emplace(name, program);
    return program;
}

void CustomShadersCache::reloadAll() {
    for (auto& [name, program] : _programs) {
        // The old handles went with the lost context, so they are cleared before new shaders are
        // compiled.
        program->reset();
        if (!program->initWithFilenames(name + ".vsh", name + ".fsh")) {
            // The files went away since: the program stays as the reset left it.
            logMessage("CustomShadersCache: cannot reload custom shader: [%s]", name.c_str());
            continue;
        }
        // Linking comes first: uniform locations can only be asked of a linked program.
        program->link();
        program->updateUniforms();
        logMessage("CustomShadersCache: reload custom shader: [%s:%d]", name.c_str(),
                   static_cast<int>(program->getProgram()));
    }
}

} // namespace cocos2d
