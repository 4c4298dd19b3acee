/*
 * Keeps a map of shader programs by name and fills it with four built-in ones compiled from the
 * GLSL text below. The constructor loads the built-ins, so lookups find them without a separate
 * setup call, and programs added later go into the same map. Loading again rebuilds a built-in
 * program inside its existing object, whereas the test reset empties the map first and so makes
 * new objects.
 */
#include "renderer/GLProgramCache.h"

#include "base/Macros.h"
#include "renderer/GLProgram.h"

namespace cocos2d {
namespace {

// Our own built-in shaders, written for the window backend's prelude (attributes a_position,
// a_color, a_texCoord; CC_* uniforms).
const char* kTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
    v_uv = a_texCoord;
}
)";
// Applies only the projection, so a_position must arrive with model and view transforms already
// applied. The grayscale program uses this vertex shader too.
const char* kTextureColorNoMvpVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_Position = CC_PMatrix * a_position;
    v_color = a_color;
    v_uv = a_texCoord;
}
)";
const char* kTextureColorFrag = R"(
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    gl_FragColor = v_color * texture2D(CC_Texture0, v_uv);
}
)";
const char* kColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying vec4 v_color;
void main() {
    gl_Position = CC_MVPMatrix * a_position;
    v_color = a_color;
}
)";
const char* kColorFrag = R"(
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";
// The three weights add up to 1, so white stays white, while pure green (0, 1, 0) becomes a grey
// of 0.587. Alpha passes through, and the vertex colour tints the result.
const char* kGrayscaleFrag = R"(
varying vec4 v_color;
varying vec2 v_uv;
void main() {
    vec4 c = texture2D(CC_Texture0, v_uv);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = v_color * vec4(grey, grey, grey, c.a);
}
)";


} // namespace

GLProgramCache* GLProgramCache::getInstance() { return platform::EngineSingleton<GLProgramCache>::instance(); }

GLProgramCache::GLProgramCache() { loadDefaultGLPrograms(); }

void GLProgramCache::resetForTests() {
    _programs.clear();
    loadDefaultGLPrograms();
}

// An unknown key is logged and gives null, so callers must check the result.
GLProgram* GLProgramCache::getGLProgram(const std::string& key) {
    GLProgram* p = _programs.at(key);
    if (!p) log("GLProgramCache: no program '%s'", key.c_str());
    return p;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key) {
    if (!program) return;
    // A program takes the key as its debug name if it has none or if its name contains '+'. For
    // example, "a+b" is replaced by the key, but "blur" stays even when the program is added under
    // another key.
    if (program->getDebugName().empty() || program->getDebugName().find('+') != std::string::npos)
        program->setDebugName(key);
    _programs.insert(key, program);
}

void GLProgramCache::loadDefaultGLPrograms() {
    struct Builtin { const char* name; const char* vert; const char* frag; };
    const Builtin builtins[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, kTextureColorVert, kTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, kTextureColorNoMvpVert, kTextureColorFrag},
        {GLProgram::SHADER_NAME_POSITION_COLOR, kColorVert, kColorFrag},
        {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, kTextureColorNoMvpVert, kGrayscaleFrag},
    };
    for (const auto& b : builtins) {
        GLProgram* existing = _programs.at(b.name);
        // Rebuilding in place keeps pointers to this program valid, such as those held by a
        // GLProgramState. Uniform locations are looked up again last, because they belong to the
        // newly linked program.
        if (existing) {
            existing->reset();
            existing->initWithByteArrays(b.vert, b.frag);
            existing->link();
            existing->updateUniforms();
            continue;
        }
        GLProgram* p = GLProgram::createWithByteArrays(b.vert, b.frag);
        // A built-in that can't be created is left out and the rest still load; getGLProgram then
        // returns null for its name.
        if (!p) continue;
        p->setDebugName(b.name);
        _programs.insert(b.name, p);
    }
}

void GLProgramCache::reloadDefaultGLPrograms() { loadDefaultGLPrograms(); }

} // namespace cocos2d

// A run's own programs go; the built-in ones come back fresh.
namespace platform::services::detail {
void resetPrograms() {
    if (auto* cache = platform::EngineSingleton<cocos2d::GLProgramCache>::existing()) cache->resetForTests();
}
} // namespace platform::services::detail
