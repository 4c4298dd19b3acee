#include "framework/services/CustomShadersCache.h"

namespace cocos2d {

IntrusivePtr<GLProgram> CustomShadersCache::create(const std::string& name) {
    IntrusivePtr<GLProgram> program(GLProgram::createWithFilenames(name + ".vsh", name + ".fsh"));
    if (program) _programs[name].push_back(program);
    return program;
}

} // namespace cocos2d
