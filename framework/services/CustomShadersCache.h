#pragma once
// Shader programs made from a pair of files (name + ".vsh", name + ".fsh"). Every program made
// is remembered, so all of them can be rebuilt when the renderer is re-created.
#include <map>
#include <string>
#include <vector>

#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "renderer/GLProgram.h"

namespace cocos2d {

class CustomShadersCache : public Singlton<CustomShadersCache> {
public:
    // A new program on every call (empty when the files cannot be built).
    IntrusivePtr<GLProgram> create(const std::string& name);

private:
    std::map<std::string, std::vector<IntrusivePtr<GLProgram>>> _programs;
};

} // namespace cocos2d
