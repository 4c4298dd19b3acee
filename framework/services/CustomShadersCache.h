#pragma once
// Shader programs made from a pair of files (name + ".vsh", name + ".fsh"). Every program made
// is remembered, so all of them can be rebuilt when the renderer is re-created.
#include <map>
#include <string>

#include "framework/services/IntrusivePtr.h"
#include "framework/services/Singlton.h"
#include "renderer/GLProgram.h"

namespace cocos2d {

class CustomShadersCache : public Singlton<CustomShadersCache> {
public:
    // Its renderer listener belongs to one run of the engine's dispatcher.
    static constexpr bool kRebuiltBetweenTests = true;

    // Listens for "event_renderer_recreated" for the rest of the process.
    void onCreate() override;

    // The program of the files: built on the first call (empty when the files cannot be built)
    // and shared by every later one, so that nodes asking again and again add no programs.
    IntrusivePtr<GLProgram> create(const std::string& name);
    // Rebuilds every program made so far from its files.
    void reloadAll();

    size_t programCount() const { return _programs.size(); }

private:
    // Only programs that were built: an empty handle has nothing to rebuild.
    std::map<std::string, IntrusivePtr<GLProgram>> _programs;
};

} // namespace cocos2d
