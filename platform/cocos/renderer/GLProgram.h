#pragma once
#include <array>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "base/Types.h"

namespace cocos2d {

// A vertex and fragment shader pair. Headless a program is valid when both sources are present
// and not empty; the window backend compiles and links them.
class GLProgram : public Ref {
public:
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR;
    static const char* SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    static const char* SHADER_NAME_POSITION_COLOR;
    static const char* SHADER_NAME_POSITION_GRAYSCALE;

    static const char* ATTRIBUTE_NAME_POSITION;
    static const char* ATTRIBUTE_NAME_COLOR;
    static const char* ATTRIBUTE_NAME_TEX_COORD;
    enum { VERTEX_ATTRIB_POSITION, VERTEX_ATTRIB_COLOR, VERTEX_ATTRIB_TEX_COORD };

    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);

    GLProgram();
    ~GLProgram() override;

    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithByteArrays(const char* vShaderByteArray, const char* fShaderByteArray);
    bool link();
    void updateUniforms();
    void reset();
    void use();
    GLuint getProgram() const { return _program; }

    GLint getUniformLocation(const std::string& name);
    GLint getUniformLocationForName(const char* name) { return getUniformLocation(name ? name : ""); }
    GLint getAttribLocation(const std::string& name) const;
    void bindAttribLocation(const std::string& attributeName, GLuint index);
    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);

    // The name the draw list shows: the cache key, else the shader files.
    const std::string& getDebugName() const { return _debugName; }
    void setDebugName(const std::string& name) { _debugName = name; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    // Last values set through a location (tests read them).
    const float* getUniformValues(GLint location) const;

private:
    std::string _vertexSource;
    std::string _fragmentSource;
    std::string _debugName;
    GLuint _program = 0;
    bool _linked = false;
    std::unordered_map<std::string, GLint> _uniformLocations;
    std::unordered_map<std::string, GLint> _attributes;
    std::unordered_map<GLint, std::array<float, 4>> _uniformValues;
};

} // namespace cocos2d
