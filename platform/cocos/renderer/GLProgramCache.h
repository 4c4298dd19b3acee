#pragma once
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/EngineSingleton.h"

namespace cocos2d {

class GLProgram;

// Programs by name; the built-in ones are made on first use.
class GLProgramCache : public Ref {
public:
    static GLProgramCache* getInstance();

    GLProgram* getGLProgram(const std::string& key);
    void addGLProgram(GLProgram* program, const std::string& key);
    void loadDefaultGLPrograms();
    void reloadDefaultGLPrograms();
    void resetForTests();

private:
    friend class platform::EngineSingleton<GLProgramCache>;
    GLProgramCache();
    Map<std::string, GLProgram*> _programs;
};

} // namespace cocos2d
