/*
 * Keeps a shader pair and its uniform values in memory without calling a graphics API. Creation
 * loads or takes the two sources, gives the program an id, marks it linked and then reserves
 * locations for the standard uniforms. Locations are plain numbers handed out on request, and
 * values set through them are stored for reading back.
 */
#include "renderer/GLProgram.h"

#include <atomic>

#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/ReadLimits.h"

namespace cocos2d {

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "program/position_texture_color";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "program/position_texture_color_no_mvp";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "program/position_color";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "program/position_grayscale";

const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";

namespace {
// Ids start at 1, because 0 marks a program without shaders.
GLuint nextProgramId() {
    static std::atomic<GLuint> counter{0};
    return ++counter;
}
} // namespace

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    auto* p = new GLProgram();
    const bool ok = p->initWithFilenames(vShaderFilename, fShaderFilename) && p->link();
    // Comes after a successful link and gives the standard uniforms the first locations.
    if (ok) p->updateUniforms();
    return autoreleasedIf(p, ok);
}

GLProgram* GLProgram::createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    auto* p = new GLProgram();
    const bool ok = p->initWithByteArrays(vShaderByteArray, fShaderByteArray) && p->link();
    if (ok) p->updateUniforms();
    return autoreleasedIf(p, ok);
}

// The names start at indices 0, 1 and 2 from the enum; bindAttribLocation can change them or add
// others.
GLProgram::GLProgram() {
    _attributes[ATTRIBUTE_NAME_POSITION] = VERTEX_ATTRIB_POSITION;
    _attributes[ATTRIBUTE_NAME_COLOR] = VERTEX_ATTRIB_COLOR;
    _attributes[ATTRIBUTE_NAME_TEX_COORD] = VERTEX_ATTRIB_TEX_COORD;
}

GLProgram::~GLProgram() = default;

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename) {
    FileUtils* files = FileUtils::getInstance();
    // A source larger than any shader is a damaged file: refused before it is read whole.
    for (const std::string* name : {&vShaderFilename, &fShaderFilename}) {
        const long bytes = files->getFileSize(*name);
        if (bytes > static_cast<long>(limits::kShaderBytes)) {
            limits::report(*name, "size in bytes", bytes, static_cast<long long>(limits::kShaderBytes), "refused");
            return false;
        }
    }
    std::string vsh = files->getStringFromFile(vShaderFilename);
    // An unreadable file and an empty one are treated alike, as neither gives a usable shader.
    if (vsh.empty()) {
        log("GLProgram: cannot read vertex shader '%s'", vShaderFilename.c_str());
        return false;
    }
    std::string fsh = files->getStringFromFile(fShaderFilename);
    if (fsh.empty()) {
        log("GLProgram: cannot read fragment shader '%s'", fShaderFilename.c_str());
        return false;
    }
    // A name set earlier is kept.
    if (_debugName.empty()) _debugName = vShaderFilename + "+" + fShaderFilename;
    return initWithByteArrays(vsh.c_str(), fsh.c_str());
}

bool GLProgram::initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray) {
    if (!vShaderByteArray || !*vShaderByteArray || !fShaderByteArray || !*fShaderByteArray) {
        log("GLProgram: empty shader source");
        return false;
    }
    _vertexSource = vShaderByteArray;
    _fragmentSource = fShaderByteArray;
    // Loading new sources into an existing program keeps its id, but link must be called again.
    if (_program == 0) _program = nextProgramId();
    _linked = false;
    return true;
}

bool GLProgram::link() {
    if (_program == 0) {
        log("GLProgram: link without shaders");
        return false;
    }
    _linked = true;
    return true;
}

// The lookup itself assigns the location. On a fresh program the order here gives 0 to 4, so
// CC_MVPMatrix gets 2.
void GLProgram::updateUniforms() {
    for (const char* name : {"CC_PMatrix", "CC_MVMatrix", "CC_MVPMatrix", "CC_Texture0", "CC_Time"})
        getUniformLocation(name);
}

// Sources, id and attributes stay. Numbering starts again from 0, so locations held from before
// may now mean another uniform.
void GLProgram::reset() {
    _linked = false;
    _uniformLocations.clear();
    _uniformValues.clear();
}

void GLProgram::use() {}

// A new name gets the current map size: with five names known, the sixth gets 5. This keeps
// numbers unique because names are not removed singly. A name absent from the shader source gets a
// location too; -1 is returned just for an empty name.
GLint GLProgram::getUniformLocation(const std::string& name) {
    if (name.empty()) return -1;
    auto it = _uniformLocations.find(name);
    if (it != _uniformLocations.end()) return it->second;
    GLint location = static_cast<GLint>(_uniformLocations.size());
    _uniformLocations[name] = location;
    return location;
}

GLint GLProgram::getAttribLocation(const std::string& name) const {
    auto it = _attributes.find(name);
    return it == _attributes.end() ? -1 : it->second;
}

void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) {
    _attributes[attributeName] = static_cast<GLint>(index);
}

// Stored as a float, which is exact for whole numbers up to 16777216. A negative location is
// ignored, as in OpenGL.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1) {
    if (location >= 0) _uniformValues[location] = {static_cast<float>(i1), 0, 0, 0};
}
void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1) {
    if (location >= 0) _uniformValues[location] = {f1, 0, 0, 0};
}
// The unused components are set to 0, so nothing remains of an earlier four-value set.
void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2) {
    if (location >= 0) _uniformValues[location] = {f1, f2, 0, 0};
}
void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4) {
    if (location >= 0) _uniformValues[location] = {f1, f2, f3, f4};
}

// Null until a value is set at this location. The pointer is into the stored array: later sets
// show through it, and reset makes it invalid.
const float* GLProgram::getUniformValues(GLint location) const {
    auto it = _uniformValues.find(location);
    return it == _uniformValues.end() ? nullptr : it->second.data();
}

} // namespace cocos2d
