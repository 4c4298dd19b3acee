/*
 * Declares a reference-counted pairing of a shader program with named uniform values. The state
 * retains its program but not its textures, and a value's type tag says which of its fields to
 * read.
 */
#pragma once
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/Types.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace cocos2d {

class GLProgram;
class Texture2D;

// A program with its uniform values. The getOrCreate forms share one state per program.
class GLProgramState : public Ref {
public:
    // The last setter decides the type, and unused fields may hold older values: a VEC4 later set
    // as FLOAT still has its old v[1] to v[3]. Read only what the type covers.
    struct UniformValue {
        enum class Type { FLOAT, INT, VEC2, VEC3, VEC4, MAT4, TEXTURE } type = Type::FLOAT;
        float v[16] = {};
        int i = 0;
        Texture2D* texture = nullptr;   // not owned: the game keeps its textures alive
    };

    // Makes a new state on each call, so its uniforms are not shared with other users of the
    // program.
    static GLProgramState* create(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);

    GLProgram* getGLProgram() const { return _program; }
    void setGLProgram(GLProgram* program);

    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(const std::string& name, int value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformTexture(const std::string& name, Texture2D* texture);
    void setUniformTexture(const std::string& name, GLuint textureId);

    const UniformValue* getUniformValue(const std::string& name) const;
    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }

    ~GLProgramState() override;

protected:
    GLProgramState() = default;
    bool init(GLProgram* program);

private:
    GLProgram* _program = nullptr;
    std::unordered_map<std::string, UniformValue> _uniforms;
};

} // namespace cocos2d
