/*
 * Stores uniform values by name beside a retained program, and keeps a table with one shared state
 * per program. The getOrCreate calls go through that table, by way of GLProgramCache when given a
 * name, while create makes a separate state each time. Setters record a typed value that
 * getUniformValue hands back. The table holds its own reference to each shared state until
 * resetProgramStates releases them.
 */
#include "renderer/GLProgramState.h"

#include "base/Macros.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

namespace cocos2d {
namespace {

// Shared states by program; never destroyed like the other engine caches.
std::unordered_map<GLProgram*, GLProgramState*>& shared() {
    static auto* states = new std::unordered_map<GLProgram*, GLProgramState*>();
    return *states;
}


} // namespace

GLProgramState* GLProgramState::create(GLProgram* program) {
    auto* s = new GLProgramState();
    return autoreleasedIf(s, s->init(program));
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto& states = shared();
    auto it = states.find(program);
    if (it != states.end()) return it->second;
    GLProgramState* s = create(program);
    if (!s) return nullptr;
    // This reference belongs to the table; without it the state could be freed while the table
    // still pointed to it.
    s->retain();
    states[program] = s;
    return s;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(name);
    return program ? getOrCreateWithGLProgram(program) : nullptr;
}

GLProgramState::~GLProgramState() { CC_SAFE_RELEASE(_program); }

bool GLProgramState::init(GLProgram* program) {
    if (!program) return false;
    setGLProgram(program);
    return true;
}

// Recorded uniforms stay when the program changes. The new program is retained before the old one
// is released, in case the old one held the last reference to it.
void GLProgramState::setGLProgram(GLProgram* program) {
    if (program == _program) return;
    CC_SAFE_RETAIN(program);
    CC_SAFE_RELEASE(_program);
    _program = program;
}

void GLProgramState::setUniformFloat(const std::string& name, float value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::FLOAT;
    u.v[0] = value;
    // The float setter also passes the value to the program at once; the other setters only record
    // it.
    if (_program) _program->setUniformLocationWith1f(_program->getUniformLocation(name), value);
}

void GLProgramState::setUniformInt(const std::string& name, int value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::INT;
    u.i = value;
    // The number is kept in both forms, so 3 gives i = 3 and v[0] = 3.0f. Above 2^24 the float
    // copy may be rounded.
    u.v[0] = static_cast<float>(value);
}

void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::VEC2;
    u.v[0] = value.x;
    u.v[1] = value.y;
}

void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::VEC3;
    u.v[0] = value.x;
    u.v[1] = value.y;
    u.v[2] = value.z;
}

void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::VEC4;
    u.v[0] = value.x;
    u.v[1] = value.y;
    u.v[2] = value.z;
    u.v[3] = value.w;
}

void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::MAT4;
    for (int i = 0; i < 16; ++i) u.v[i] = value.m[i];
}

void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::TEXTURE;
    u.texture = texture;
}

void GLProgramState::setUniformTexture(const std::string& name, GLuint textureId) {
    UniformValue& u = _uniforms[name];
    u.type = UniformValue::Type::TEXTURE;
    // Drops a pointer left by the other overload, so a null texture tells the reader to use the id
    // in i.
    u.texture = nullptr;
    u.i = static_cast<int>(textureId);
}

// Gives null for a name never set. The pointer stays valid while the state lives, since entries
// are never erased and an unordered_map doesn't move them when it grows; a later setter changes
// the value behind it.
const GLProgramState::UniformValue* GLProgramState::getUniformValue(const std::string& name) const {
    auto it = _uniforms.find(name);
    return it == _uniforms.end() ? nullptr : &it->second;
}

} // namespace cocos2d

namespace platform::services::detail {
void resetProgramStates() {
    // The table is emptied before anything is released, so code run by a destructor would find an
    // empty table and not one being walked. States retained elsewhere survive.
    auto old = std::move(cocos2d::shared());
    cocos2d::shared().clear();
    for (auto& kv : old) kv.second->release();
}
} // namespace platform::services::detail
