// Real GL headers first: our engine headers then skip their own GL constants.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "backend/sdl/GLRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "2d/FontMetrics.h"
#include "2d/Label.h"
#include "base/Clock.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "base/Utf8.h"
#include "backend/sdl/GlyphAtlas.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace platform::sdl {

using cocos2d::Vec2;
using platform::render::Command;
using platform::render::Kind;

// Plain data with no destructor, so copies may share one GL program. The entry in _programs owns
// the id and the destructor deletes it there; the copies in _byProgramId borrow it.
struct GLRenderBackend::Program {
    GLuint id = 0;
    // A location of -1 means the linked program does not use that uniform, and flush() then leaves
    // it alone.
    GLint pMatrix = -1, mvMatrix = -1, mvpMatrix = -1, texture0 = -1, time = -1;
    bool custom = false;   // has uniforms of its own: batches only within one node
    // The game's own uniforms, set from the drawing node's program state.
    struct Uniform {
        std::string name;
        GLint location;
        GLenum type;
    };
    std::vector<Uniform> uniforms;
};

// The entry owns its GL texture unless targetId is set. A target's texture belongs to the Target,
// which is where the destructor and sweep() delete it.
struct GLRenderBackend::Texture {
    // Retained while uploaded: when only this holds it, the engine is done with it (sweep()).
    const cocos2d::Texture2D* source = nullptr;
    GLuint gl = 0;
    bool failed = false;
    bool opaque = false;  // every pixel fully opaque: drawn whole, it needs no blending
    int targetId = 0;     // a render target's texture
    long lastDrawn = 0;   // the render that last sampled it
    // The parameters last asked for. The zeros of a new entry match no GL filter or wrap mode, so
    // the first draw sets them all.
    GLuint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
};

// An entry may stand without metrics or page. It is kept in that state so that a font that fails
// is not loaded again for every label.
struct GLRenderBackend::BitmapFont {
    std::shared_ptr<cocos2d::FontMetrics> metrics;
    cocos2d::Texture2D* page = nullptr;   // retained
};

// Owns both GL objects. The width and height in pixels give the projection, the viewport and the
// culling bounds while the target is bound.
struct GLRenderBackend::Target {
    GLuint fbo = 0;
    GLuint texture = 0;
    int width = 0, height = 0;
};

namespace {

// Defines away the ES precision words and declares the engine's uniforms.
const char* kPrelude =
    "#version 120\n"
    "#define lowp\n#define mediump\n#define highp\n"
    "uniform mat4 CC_PMatrix;\nuniform mat4 CC_MVMatrix;\nuniform mat4 CC_MVPMatrix;\n"
    "uniform sampler2D CC_Texture0;\nuniform vec4 CC_Time;\n";

// ES sources may declare a default precision; desktop GLSL 1.20 does not know the statement.
std::string withoutPrecision(const std::string& source) {
    std::string out;
    out.reserve(source.size());
    size_t pos = 0;
    while (pos < source.size()) {
        // A last line without a newline ends at the end of the source.
        size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        size_t first = source.find_first_not_of(" \t", pos);
        bool precision = first != std::string::npos && first < end && source.compare(first, 10, "precision ") == 0;
        if (!precision) out.append(source, pos, end - pos);
        // A dropped line leaves an empty one behind, so line numbers in the driver's messages are
        // shifted by the prelude alone.
        out.push_back('\n');
        pos = end + 1;
    }
    return out;
}

// Whether a shader compiled or a program linked; the driver's reason is logged when not.
template <typename GetIv, typename GetLog>
bool succeeded(GLuint object, GetIv getIv, GetLog getLog, GLenum status, const char* what, const std::string& name) {
    GLint ok = 0;
    getIv(object, status, &ok);
    if (ok) return true;
    char info[1024] = {0};
    getLog(object, sizeof info - 1, nullptr, info);
    cocos2d::log("GL: %s '%s' does not build: %s", what, name.c_str(), info);
    return false;
}

// Returns a shader the caller must delete, or 0 after the reason has been logged. The prelude goes
// in front because #version has to come before any other statement.
GLuint compileShader(GLenum type, const std::string& source, const std::string& name) {
    std::string full = std::string(kPrelude) + withoutPrecision(source);
    GLuint shader = glCreateShader(type);
    const char* text = full.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    if (!succeeded(shader, glGetShaderiv, glGetShaderInfoLog, GL_COMPILE_STATUS, "shader", name)) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Column-major matrix that puts (0, 0) at the bottom left and (w, h) at the top right. With w =
// 960, x = 0 gives -1, x = 480 gives 0 and x = 960 gives 1.
void ortho(float w, float h, float out[16]) {
    std::memset(out, 0, sizeof(float) * 16);
    out[0] = 2.0f / w;
    out[5] = 2.0f / h;
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = -1.0f;
    out[15] = 1.0f;
}

// Renders after which a texture nobody draws lets go of its upload (it uploads again if drawn).
constexpr long kIdleRenders = 120;

// Queued vertices are already in the coordinates of the window or target, so the model-view matrix
// is the identity and flush() passes the projection as the combined matrix too.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A clamped RGBA texture of a size, bound on return.
GLuint newTexture(int width, int height, const void* pixels, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Null pixels allocate storage with undefined content: targetFor() clears it afterwards, and
    // sampleSource() copies over the whole of it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// A source factor of GL_ONE does not multiply by alpha, so the colour has to carry that factor
// already; vertexColor() relies on this test.
bool premultipliedBlend(const cocos2d::BlendFunc& b) { return b.src == GL_ONE; }

} // namespace

GLRenderBackend::GLRenderBackend() = default;

// Deletes GL objects, so the GL context must still be current. Each reference taken with retain()
// on a texture or image is given back here.
GLRenderBackend::~GLRenderBackend() {
    // The copies in _byProgramId hold the same ids and are left out, or a program would be deleted
    // twice.
    for (auto& [id, p] : _programs) glDeleteProgram(p->id);
    for (auto& [id, t] : _targets) {
        glDeleteFramebuffers(1, &t->fbo);
        glDeleteTextures(1, &t->texture);
    }
    for (auto& [name, t] : _textures) {
        // A target's texture was deleted with its framebuffer in the loop above.
        if (!t->targetId && t->gl) glDeleteTextures(1, &t->gl);
        if (t->source) const_cast<cocos2d::Texture2D*>(t->source)->release();
    }
    _atlases.clear();
    for (auto& [path, texture] : _keyedTextures)
        if (texture) texture->release();
    for (auto& [file, sizes] : _bitmapFonts)
        for (auto& [size, font] : sizes)
            if (font->page) font->page->release();
    if (_white) glDeleteTextures(1, &_white);
    if (_copyTexture) glDeleteTextures(1, &_copyTexture);
    releaseDecoded();
}

// Keeps a freshly decoded image so that textureFor() can upload it without reading the file again.
// A texture that already has an entry is ignored, as its upload has been settled.
void GLRenderBackend::textureDecoded(const cocos2d::Texture2D* texture, cocos2d::Image* image) {
    // Only the file's own pixels, as the upload would decode them.
    if (!texture || !image || _textures.count(texture->getName()) || image->getFilePath() != texture->getPath()) return;
    // The map holds a reference of its own. Taking it before the old image is released keeps the
    // count right even when the same image is handed over twice.
    image->retain();
    // A second image for the same texture replaces the first.
    auto [it, added] = _decodedThisFrame.emplace(texture->getName(), image);
    if (!added) {
        it->second->release();
        it->second = image;
    }
}

// Lets go of images no upload took; textureFor() removes the ones it uses from the map and
// releases them itself.
void GLRenderBackend::releaseDecoded() {
    for (auto& [name, image] : _decodedThisFrame) image->release();
    _decodedThisFrame.clear();
}

bool GLRenderBackend::init() {
    // The engine's default programs: every draw without a program of its own uses these.
    auto* cache = cocos2d::GLProgramCache::getInstance();
    cocos2d::GLProgram* color = cache->getGLProgram(cocos2d::GLProgram::SHADER_NAME_POSITION_COLOR);
    cocos2d::GLProgram* texture = cache->getGLProgram(cocos2d::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    if (!color || !texture) return false;
    _color = compile(color->getVertexSource(), color->getFragmentSource(), color->getDebugName());
    _texture = compile(texture->getVertexSource(), texture->getFragmentSource(), texture->getDebugName());
    if (!_color || !_texture) return false;
    const unsigned char white[4] = {255, 255, 255, 255};
    // One white texel times the vertex colour gives the plain colour, so shapes and untextured
    // quads go through the same vertex path as pictures.
    _white = newTexture(1, 1, white, GL_NEAREST);
    // What is submitted later covers what came before, so no depth is tested. Mirrored nodes turn
    // their triangles round, so culling by winding would lose them.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Room for 4096 quads at six vertices each; a larger batch makes the vector grow.
    _vertices.reserve(6 * 4096);
    return true;
}

// The viewport is in framebuffer pixels and the design size in the units the commands use. The
// ratio of the two scales scissor boxes and glyphs.
void GLRenderBackend::setViewport(int frameWidth, int frameHeight, float vpX, float vpY, float vpW, float vpH,
                                  float designW, float designH) {
    _frameW = frameWidth;
    _frameH = frameHeight;
    _vp[0] = vpX;
    _vp[1] = vpY;
    _vp[2] = vpW;
    _vp[3] = vpH;
    // A size of zero or less becomes 1, because the projection, the scissor and the glyph scale
    // divide by it.
    _designW = designW > 0 ? designW : 1;
    _designH = designH > 0 ? designH : 1;
    // The same commands look different under a new viewport, which the frame hash does not cover,
    // so the next frame may not be skipped.
    _mustDraw = true;
}

// Builds a program once per pair of sources and returns a pointer that _programs owns. Entries
// stay until the destructor runs, so the pointer may be kept. Null means the pair does not build.
GLRenderBackend::Program* GLRenderBackend::compile(const std::string& vertex, const std::string& fragment,
                                                   const std::string& name) {
    // The zero byte between the sources keeps different pairs apart: without it "ab" with "c" and
    // "a" with "bc" would make the same key.
    std::string key = vertex + '\0' + fragment;
    auto it = _programs.find(key);
    if (it != _programs.end()) return it->second.get();
    // A pair that did not build is not tried (nor logged) again.
    if (_failedSources.count(key)) return nullptr;
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, name);
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, fragment, name) : 0;
    std::unique_ptr<Program> p;
    if (vs && fs) {
        GLuint id = glCreateProgram();
        glAttachShader(id, vs);
        glAttachShader(id, fs);
        // Locations bound by name take effect at the link, so this comes before it. Every program
        // then has its attributes at the fixed places flush() fills.
        glBindAttribLocation(id, cocos2d::GLProgram::VERTEX_ATTRIB_POSITION, "a_position");
        glBindAttribLocation(id, cocos2d::GLProgram::VERTEX_ATTRIB_COLOR, "a_color");
        glBindAttribLocation(id, cocos2d::GLProgram::VERTEX_ATTRIB_TEX_COORD, "a_texCoord");
        glLinkProgram(id);
        if (!succeeded(id, glGetProgramiv, glGetProgramInfoLog, GL_LINK_STATUS, "program", name)) {
            glDeleteProgram(id);
        } else {
            p = std::make_unique<Program>();
            p->id = id;
            p->pMatrix = glGetUniformLocation(id, "CC_PMatrix");
            p->mvMatrix = glGetUniformLocation(id, "CC_MVMatrix");
            p->mvpMatrix = glGetUniformLocation(id, "CC_MVPMatrix");
            p->texture0 = glGetUniformLocation(id, "CC_Texture0");
            p->time = glGetUniformLocation(id, "CC_Time");
            GLint count = 0;
            glGetProgramiv(id, GL_ACTIVE_UNIFORMS, &count);
            for (GLint i = 0; i < count; ++i) {
                char uname[128] = {0};
                GLint size = 0;
                GLenum type = 0;
                glGetActiveUniform(id, static_cast<GLuint>(i), sizeof uname - 1, nullptr, &size, &type, uname);
                // The engine's uniforms are set by flush() and the built-in ones by GL. Whatever
                // is left has to come from the drawing node and marks the program as custom.
                if (std::strncmp(uname, "CC_", 3) == 0 || std::strncmp(uname, "gl_", 3) == 0) continue;
                p->uniforms.push_back({uname, glGetUniformLocation(id, uname), type});
            }
            p->custom = !p->uniforms.empty();
        }
    }
    // A shader attached to a linked program lives on until that program is deleted, so both can be
    // given up here whether or not the build worked.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p) {
        _failedSources.insert(std::move(key));
        return nullptr;
    }
    Program* raw = p.get();
    _programs.emplace(std::move(key), std::move(p));
    return raw;
}

// Finds the GL program for a command. The engine's program id is looked up first, then the sources
// through compile(), and a default program serves when there is none or it does not build.
GLRenderBackend::Program* GLRenderBackend::programFor(const Command& c, bool textured) {
    if (c.program) {
        unsigned id = c.program->getProgram();
        auto it = _byProgramId.find(id);
        if (it != _byProgramId.end()) return it->second.get();
        // A program that does not build draws with the default one (its reason was logged once).
        if (!_failedProgramIds.count(id)) {
            // Compiling waits until a program is first drawn with; hashCommand() treats it as
            // animated until then.
            Program* compiled = compile(c.program->getVertexSource(), c.program->getFragmentSource(),
                                        c.program->getDebugName());
            if (compiled) {
                // A copy per engine program: the same sources under two programs share one GL program.
                return _byProgramId.emplace(id, std::make_unique<Program>(*compiled)).first->second.get();
            }
            // Remembering the id saves building the long source key again on each draw.
            _failedProgramIds.insert(id);
        }
    }
    return textured ? _texture : _color;
}

// Returns the upload for an engine texture, making it on first use, and null only for a null
// texture. A texture without pixels gets an entry marked failed, which callers must test before
// using gl. flush() passes flushFirst as false, since it would otherwise start flushing the same
// vertices again.
GLRenderBackend::Texture* GLRenderBackend::textureFor(const cocos2d::Texture2D* texture, bool flushFirst) {
    if (!texture) return nullptr;
    auto it = _textures.find(texture->getName());
    Texture* t = nullptr;
    if (it != _textures.end()) {
        t = it->second.get();
    } else {
        auto entry = std::make_unique<Texture>();
        t = entry.get();
        t->source = texture;
        // This reference keeps the source alive while it is uploaded. sweep() expects exactly one
        // from here: a count of 1 means nobody else holds the texture.
        const_cast<cocos2d::Texture2D*>(texture)->retain();
        _textures.emplace(texture->getName(), std::move(entry));
        const std::string& path = texture->getPath();
        // The pixels the cache decoded when it made the texture go up as they are; other textures
        // are decoded from their file.
        cocos2d::Image fromFile;
        cocos2d::Image* decoded = nullptr;
        auto fresh = _decodedThisFrame.find(texture->getName());
        if (fresh != _decodedThisFrame.end()) {
            decoded = fresh->second;
            // Taken out of the map without a release: the reference now belongs to this call,
            // which drops it after the upload or on failure.
            _decodedThisFrame.erase(fresh);
        }
        cocos2d::Image& image = decoded ? *decoded : fromFile;
        // A render target has no file to read. If it is sampled before anything was drawn into it,
        // it gets a failed entry, which targetFor() replaces later.
        bool hasPixels = decoded || (!path.empty() && path.rfind("rendertarget#", 0) != 0 && fromFile.initWithFullPath(path));
        if (!hasPixels || (image.getBitPerPixel() != 32 && image.getBitPerPixel() != 24)) {
            if (decoded) decoded->release();
            t->failed = true;
            cocos2d::log("GL: texture '%s' has no pixels to upload", path.c_str());
            return t;
        }
        glGenTextures(1, &t->gl);
        glBindTexture(GL_TEXTURE_2D, t->gl);
        GLenum format = image.getBitPerPixel() == 32 ? GL_RGBA : GL_RGB;
        // Pictures without an alpha channel stay opaque. For RGBA the scan looks at every fourth
        // byte and stops at the first that is not 255.
        t->opaque = true;
        if (format == GL_RGBA) {
            const unsigned char* pixels = image.getData();
            size_t count = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
            for (size_t i = 0; i < count && t->opaque; ++i) t->opaque = pixels[i * 4 + 3] == 255;
        }
        // Decoded rows have no padding: a 24-bit row of width 5 is 15 bytes, while the default
        // alignment of 4 would step 16 and slant the picture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), image.getWidth(), image.getHeight(), 0, format,
                     GL_UNSIGNED_BYTE, image.getData());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        if (decoded) decoded->release();
    }
    // sweep() measures idleness from this mark, and a skipped frame moves it forward for what is
    // still on screen.
    t->lastDrawn = _renders;
    if (t->failed) return t;
    const auto& params = texture->getTexParameters();
    // The comparison is with the parameters last asked for, so an unchanged texture costs neither
    // a flush nor a GL call.
    if (params.minFilter != t->minFilter || params.magFilter != t->magFilter || params.wrapS != t->wrapS ||
        params.wrapT != t->wrapT) {
        if (flushFirst) flush();   // queued draws keep the parameters they were queued with
        glBindTexture(GL_TEXTURE_2D, t->gl);
        // No mipmaps are made: a mipmapped minifying filter falls back to its base level.
        GLuint minFilter = params.minFilter == GL_NEAREST || params.minFilter == GL_NEAREST_MIPMAP_NEAREST ||
                                   params.minFilter == GL_NEAREST_MIPMAP_LINEAR
                               ? GL_NEAREST
                               : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params.magFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params.wrapS));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params.wrapT));
        // Remembers the filter asked for, not the one applied. Storing the replacement would make
        // a mipmapped filter look changed at every draw and break up the batches.
        t->minFilter = params.minFilter;
        t->magFilter = params.magFilter;
        t->wrapS = params.wrapS;
        t->wrapT = params.wrapT;
    }
    return t;
}

// Finds a render target or makes it on first use, with a framebuffer, a cleared texture and an
// entry in _textures for sampling it. Null comes back when the id is new and the texture is
// missing or has no size.
GLRenderBackend::Target* GLRenderBackend::targetFor(int id, const cocos2d::Texture2D* texture) {
    auto it = _targets.find(id);
    if (it != _targets.end()) return it->second.get();
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return nullptr;
    auto target = std::make_unique<Target>();
    target->width = texture->getPixelsWide();
    target->height = texture->getPixelsHigh();
    target->texture = newTexture(target->width, target->height, nullptr, GL_LINEAR);
    glGenFramebuffers(1, &target->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        cocos2d::log("GL: render target %d is incomplete", id);
    // Clearing obeys the scissor, and a box left on would leave undefined pixels outside it. The
    // test is switched back on afterwards, as the caller's state should not change.
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Back to whatever was bound: bindTarget decides what is current.
    auto bound = _targets.find(_target);
    glBindFramebuffer(GL_FRAMEBUFFER, _target && bound != _targets.end() ? bound->second->fbo : 0);
    // The render texture's sprite samples the target through its Texture2D.
    auto entry = std::make_unique<Texture>();
    entry->source = texture;
    const_cast<cocos2d::Texture2D*>(texture)->retain();
    entry->gl = target->texture;
    entry->targetId = id;
    // newTexture() has set these already. Recording them here saves setting them again at the
    // first draw that wants the same.
    entry->minFilter = entry->magFilter = GL_LINEAR;
    entry->wrapS = entry->wrapT = GL_CLAMP_TO_EDGE;
    auto previous = _textures.find(texture->getName());
    if (previous != _textures.end()) {
        // Sampled before it was first drawn into: the entry without pixels gives way.
        if (previous->second->source) const_cast<cocos2d::Texture2D*>(previous->second->source)->release();
        // Emplacing does not overwrite, so the old entry has to go before the new one can take its
        // name.
        _textures.erase(previous);
    }
    _textures.emplace(texture->getName(), std::move(entry));
    Target* raw = target.get();
    _targets.emplace(id, std::move(target));
    return raw;
}

// Makes a target current, with 0 for the window; an unknown id falls back to the window.
// Framebuffer, viewport, scissor and _target change together here, and flush() takes its
// projection from _target.
void GLRenderBackend::bindTarget(int id) {
    if (id == _target) return;
    // Queued vertices belong to the target that was current when they were queued, so they are
    // drawn before the switch.
    flush();
    Target* t = nullptr;
    if (id != 0) {
        auto it = _targets.find(id);
        if (it != _targets.end()) t = it->second.get();
    }
    if (t) {
        glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
        glViewport(0, 0, t->width, t->height);
        _target = id;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The window's viewport may be smaller than the window; startDrawing() has blackened what
        // lies outside it.
        glViewport(static_cast<GLint>(std::lround(_vp[0])), static_cast<GLint>(std::lround(_vp[1])),
                   static_cast<GLsizei>(std::lround(_vp[2])), static_cast<GLsizei>(std::lround(_vp[3])));
        _target = 0;
    }
    // The box means design units on the window and pixels in a target, so the same box gives
    // another GL rectangle after a switch.
    applyScissor();
}

// Brings GL in line with _scissorOn and _scissorBox. Callers flush first, because queued vertices
// must be drawn under the scissor they were queued with.
void GLRenderBackend::applyScissor() {
    if (!_scissorOn) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    const cocos2d::Rect& b = _scissorBox;
    if (_target != 0) {
        glScissor(static_cast<GLint>(std::floor(b.origin.x)), static_cast<GLint>(std::floor(b.origin.y)),
                  static_cast<GLsizei>(std::ceil(b.size.width)), static_cast<GLsizei>(std::ceil(b.size.height)));
        return;
    }
    // With a design width of 960 shown 1920 pixels wide the factor is 2: a box at x = 100, 50
    // wide, starts 200 pixels into the viewport and is 100 pixels wide.
    float sx = _vp[2] / _designW, sy = _vp[3] / _designH;
    glScissor(static_cast<GLint>(std::lround(_vp[0] + b.origin.x * sx)),
              static_cast<GLint>(std::lround(_vp[1] + b.origin.y * sy)),
              static_cast<GLsizei>(std::lround(b.size.width * sx)),
              static_cast<GLsizei>(std::lround(b.size.height * sy)));
}

namespace {
constexpr uint64_t kFnvBasis = 1469598103934665603ULL;
constexpr uint64_t kFnvPrime = 1099511628211ULL;
// Each byte is mixed in before the multiplication, so the result depends on the order of the bytes
// as well as on their values.
void mix(uint64_t& h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kFnvPrime;
}
template <typename T>
void mixValue(uint64_t& h, const T& value) {
    // Takes the value's own bytes, so a pointer counts by its address and not by what it points
    // to.
    mix(h, &value, sizeof value);
}
} // namespace

// From here submit() queues and hashes commands. That lasts until endFrame() draws or skips them,
// or until a Custom or Blend command forces drawing.
void GLRenderBackend::beginFrame() {
    // Nothing reaches GL yet: the frame may turn out to be the one on screen already.
    _deferred.clear();
    _deferring = true;
    _skipped = false;
    _frameAnimated = false;
    _frameHash = kFnvBasis;
}

// Adds one command to the frame's hash. Whatever changes the pixels has to be mixed in or set
// _frameAnimated: a change missed here could make endFrame() skip a frame that looks different.
void GLRenderBackend::hashCommand(const Command& c) {
    uint64_t& h = _frameHash;
    mixValue(h, c.kind);
    mixValue(h, c.rotated);
    mixValue(h, c.opacity);
    mixValue(h, c.color);
    mixValue(h, c.node);
    mixValue(h, c.texture);
    // The name is mixed in beside the address because a new texture may be allocated where a freed
    // one was.
    if (c.texture) mixValue(h, c.texture->getName());
    mixValue(h, c.program);
    mix(h, c.textureKey.data(), c.textureKey.size());
    mix(h, c.programName.data(), c.programName.size());
    mix(h, c.text.data(), c.text.size());
    mixValue(h, c.textureRect);
    mix(h, c.corners, sizeof c.corners);
    mixValue(h, c.blend);
    mixValue(h, c.targetId);
    mixValue(h, c.progressType);
    mixValue(h, c.percentage);
    mixValue(h, c.box);
    // The coordinates themselves count, since points may move while their array stays at the same
    // address.
    if (c.points) mix(h, c.points, sizeof(Vec2) * c.pointCount);
    mixValue(h, c.pointCount);
    mixValue(h, c.primitive);
    mixValue(h, c.size);
    mixValue(h, c.borderColor);
    mixValue(h, c.clearColor);
    if (c.kind == Kind::Label && c.node) {
        // The label's effects are drawn from the node, not the command.
        auto* label = dynamic_cast<const cocos2d::Label*>(c.node);
        if (label) {
            mixValue(h, label->getLabelEffectType());
            mixValue(h, label->isShadowEnabled());
            mixValue(h, label->getOutlineSize());
            mixValue(h, label->getEffectColor());
            mixValue(h, label->getShadowColor());
            mixValue(h, label->getShadowOffset());
        }
    }
    if (c.program) {
        // Uniforms of its own or the time change what it draws with the commands unchanged.
        unsigned id = c.program->getProgram();
        auto it = _byProgramId.find(id);
        bool known = it != _byProgramId.end() || _failedProgramIds.count(id);   // a failed one draws as the default
        // A program not drawn yet has not been compiled, so its uniforms are unknown and the frame
        // is drawn. If it then turns out to use neither the time nor uniforms of its own, later
        // frames can be skipped.
        if (!known || (it != _byProgramId.end() && (it->second->custom || it->second->time >= 0))) _frameAnimated = true;
    }
}

// Opens a real render: resets the counters, clears the whole window to black and leaves the window
// bound with its viewport.
void GLRenderBackend::startDrawing() {
    // Leftover vertices go out while _target still names their target. It is -1 below, for which
    // flush() would find no entry.
    flush();
    _drawCalls = _quads = 0;
    _target = -1;   // forces the binding below
    _scissorOn = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clearing ignores the viewport but obeys the scissor, so the test goes off first and the bars
    // beside the viewport are cleared as well.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, _frameW, _frameH);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    bindTarget(0);
}

// Draws the queued commands in the order they were submitted. _deferring goes off first, so
// submit() executes anything that comes later directly.
void GLRenderBackend::drawDeferred() {
    _deferring = false;
    startDrawing();
    // atlasFor() takes its glyph scale from _target, so this has to follow startDrawing(), which
    // binds the window.
    prepareGlyphs();
    for (const Command& c : _deferred) execute(c);
    _deferred.clear();
}

void GLRenderBackend::endFrame() {
    // Only the director's own render knows the frame is complete; any render before it draws at
    // once, and the frame with it.
    bool final = platform::render::finalRenderOfFrame();
    if (_deferring) {
        // A skip needs all four: the complete frame, nothing that forces drawing, no animated
        // program and the same hash as the frame on screen.
        if (final && !_mustDraw && !_frameAnimated && _frameHash == _shownHash) {
            _deferring = false;
            _skipped = true;
            _deferred.clear();
            // What the shown frame drew counts as drawn again: it is still on screen.
            for (auto& entry : _textures)
                if (entry.second->lastDrawn == _renders - 1) entry.second->lastDrawn = _renders;
            // The counter moves after the marks: with _renders at 42, textures marked 41 are now
            // marked 42, so the next skipped frame, at 43, finds them again one behind.
            if (++_renders % 60 == 0) sweep();
            releaseDecoded();
            return;
        }
        uint64_t hash = _frameHash;
        drawDeferred();
        // After a render that did not complete the frame, the window shows something no later hash
        // may be compared with, so the next one must draw.
        _mustDraw = !final;
        _shownHash = final ? hash : 0;
    } else {
        _shownHash = 0;   // drawn partly at once: not comparable
        _mustDraw = true;
    }
    // bindTarget() returns at once when the window is already current, so the last batch needs a
    // flush of its own.
    flush();
    // The frame is shown (and captured) from the window's own framebuffer.
    bindTarget(0);
    // startDrawing() resets the running counters, so the totals are kept apart. A skipped frame
    // leaves the totals of the last one drawn.
    _lastDrawCalls = _drawCalls;
    _lastQuads = _quads;
    if (++_renders % 60 == 0) sweep();
    // Pixels decoded for textures the frame did not draw are let go: such a texture is decoded
    // from its file when it is drawn.
    if (final) releaseDecoded();
}

// Gives up uploads the engine no longer holds or has not drawn lately. It runs after the frame's
// vertices have gone out, so no queued batch names a texture deleted here.
void GLRenderBackend::sweep() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        Texture* t = it->second.get();
        // Gone from the engine, or (not a target, whose marks would be lost) undrawn for a while:
        // the engine's own "unused" test counts references, and this one must not keep it alive.
        bool gone = t->source && t->source->getReferenceCount() == 1;
        // This runs every 60 renders, so an idle upload goes 121 to 180 renders after its last
        // draw. One last drawn at render 60 stays at 180, where the difference is just 120, and
        // goes at 240.
        bool idle = t->source && !t->targetId && _renders - t->lastDrawn > kIdleRenders;
        if (!gone && !idle) {
            ++it;
            continue;
        }
        // The texture id stands in both the entry and the Target, so it is deleted through the
        // Target alone.
        if (t->targetId) {
            auto target = _targets.find(t->targetId);
            if (target != _targets.end()) {
                // Rebinding the window first keeps _target from naming an erased entry, which
                // flush() would then look up.
                if (_target == t->targetId) bindTarget(0);
                glDeleteFramebuffers(1, &target->second->fbo);
                glDeleteTextures(1, &target->second->texture);
                _targets.erase(target);
            }
        } else if (t->gl) {
            glDeleteTextures(1, &t->gl);
        }
        // For a texture that is gone this was the last reference, and the release destroys it. It
        // has to come before the erase, which frees the entry that t points to.
        const_cast<cocos2d::Texture2D*>(t->source)->release();
        it = _textures.erase(it);
    }
}

// Callers name the state their vertices need before they push them. As long as it stays the same
// the vertices pile up into one draw call; a change sends the old ones out first. The node counts
// just for custom programs, whose uniforms come from it.
void GLRenderBackend::setBatch(unsigned glTexture, Program* program, unsigned src, unsigned dst,
                               const cocos2d::Node* node) {
    if (glTexture == _batchTexture && program == _batchProgram && src == _batchSrc && dst == _batchDst &&
        (!program->custom || node == _batchNode))
        return;
    flush();
    _batchTexture = glTexture;
    _batchProgram = program;
    _batchSrc = src;
    _batchDst = dst;
    _batchNode = node;
}

// Draws the queued vertices with the state of the current batch and empties the queue. Anything
// that changes the target, scissor, blending or texture content under queued vertices has to call
// this first.
void GLRenderBackend::flush() {
    if (_vertices.empty() || !_batchProgram) {
        _vertices.clear();
        return;
    }
    Program* p = _batchProgram;
    glUseProgram(p->id);
    float projection[16];
    if (_target != 0) {
        // The entry is there: bindTarget() sets a nonzero id only after finding it, and sweep()
        // rebinds the window before erasing a bound target.
        auto it = _targets.find(_target);
        ortho(static_cast<float>(it->second->width), static_cast<float>(it->second->height), projection);
    } else {
        // The window is projected in design units; the viewport stretches them to pixels.
        ortho(_designW, _designH, projection);
    }
    if (p->pMatrix >= 0) glUniformMatrix4fv(p->pMatrix, 1, GL_FALSE, projection);
    if (p->mvMatrix >= 0) glUniformMatrix4fv(p->mvMatrix, 1, GL_FALSE, kIdentity);
    if (p->mvpMatrix >= 0) glUniformMatrix4fv(p->mvpMatrix, 1, GL_FALSE, projection);
    if (p->texture0 >= 0) glUniform1i(p->texture0, 0);
    if (p->time >= 0) {
        // Wrapping after 1000 seconds keeps the float fine enough for smooth motion. A clock of
        // 1234.5 seconds gives t = 234.5, and the shader gets 23.45, 234.5, 469 and 938.
        float t = static_cast<float>(platform::Clock::monotonicUs() % 1000000000LL) / 1e6f;
        glUniform4f(p->time, t / 10, t, t * 2, t * 4);
    }
    if (!p->uniforms.empty() && _batchNode) {
        const cocos2d::GLProgramState* state = _batchNode->getGLProgramState();
        // Unit 0 is kept for the batch's own texture, so further samplers start at 1.
        int unit = 1;
        for (const auto& u : p->uniforms) {
            const auto* value = state ? state->getUniformValue(u.name) : nullptr;
            // A uniform the node gives no value keeps what the GL program was last given, as
            // uniforms are stored in the program.
            if (!value) continue;
            using T = cocos2d::GLProgramState::UniformValue::Type;
            switch (value->type) {
            case T::FLOAT: glUniform1f(u.location, value->v[0]); break;
            case T::INT: glUniform1i(u.location, value->i); break;
            case T::VEC2: glUniform2fv(u.location, 1, value->v); break;
            case T::VEC3: glUniform3fv(u.location, 1, value->v); break;
            case T::VEC4: glUniform4fv(u.location, 1, value->v); break;
            case T::MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, value->v); break;
            case T::TEXTURE: {
                // A second sampler: its own unit, uploaded like any texture (draws are going out
                // now, so its parameters may change without flushing).
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                Texture* extra = value->texture ? textureFor(value->texture, false) : nullptr;
                // This leaves the switch and not the loop. The unit number is not used up, so the
                // next sampler takes it.
                if (!extra || extra->failed) break;
                glBindTexture(GL_TEXTURE_2D, extra->gl);
                glUniform1i(u.location, unit++);
                break;
            }
            }
        }
    }
    // Extra samplers may have left another unit active, and later uploads and parameter changes
    // bind to whichever unit is active.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _batchTexture ? _batchTexture : _white);
    // One and zero mean that the source simply replaces what is there. With blending off the frame
    // need not be read back.
    if (_batchSrc == GL_ONE && _batchDst == GL_ZERO) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(_batchSrc, _batchDst);
    }
    // The attribute pointers lead straight into _vertices, so the vector must not grow or be
    // cleared until glDrawArrays has returned.
    const char* base = reinterpret_cast<const char*>(_vertices.data());
    GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(cocos2d::GLProgram::VERTEX_ATTRIB_POSITION);
    glEnableVertexAttribArray(cocos2d::GLProgram::VERTEX_ATTRIB_COLOR);
    glEnableVertexAttribArray(cocos2d::GLProgram::VERTEX_ATTRIB_TEX_COORD);
    glVertexAttribPointer(cocos2d::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, base);
    glVertexAttribPointer(cocos2d::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(Vertex, u));
    // The bytes are normalised: 0 to 255 reaches the shader as 0 to 1.
    glVertexAttribPointer(cocos2d::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(Vertex, r));
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    ++_drawCalls;
    _vertices.clear();
}

// Compares the points' bounding box with the area of the current target, so that target has to be
// bound first. It may keep a slanted shape that misses the area, but drops none that reaches into
// it. A box ending exactly at 0 is kept.
bool GLRenderBackend::culled(const Vec2* pts, size_t n) const {
    if (n == 0) return true;
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (size_t i = 1; i < n; ++i) {
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    float w = _designW, h = _designH;
    if (_target != 0) {
        auto it = _targets.find(_target);
        if (it != _targets.end()) {
            w = static_cast<float>(it->second->width);
            h = static_cast<float>(it->second->height);
        }
    }
    return maxX < 0 || maxY < 0 || minX > w || minY > h;
}

// For premultiplied blending the colour is scaled by the opacity: red 200 at opacity 128 becomes
// 200 * 128 / 255 = 100. Otherwise the colour goes out as it is and the blend function applies the
// alpha.
void GLRenderBackend::vertexColor(const Command& c, uint8_t out[4]) const {
    out[3] = c.opacity;
    if (premultipliedBlend(c.blend)) {
        out[0] = static_cast<uint8_t>(c.color.r * c.opacity / 255);
        out[1] = static_cast<uint8_t>(c.color.g * c.opacity / 255);
        out[2] = static_cast<uint8_t>(c.color.b * c.opacity / 255);
    } else {
        out[0] = c.color.r;
        out[1] = c.color.g;
        out[2] = c.color.b;
    }
}

// Returns the texture to sample in place of the given one. That is the same id unless the current
// target would read from itself, which GL leaves undefined.
unsigned GLRenderBackend::sampleSource(unsigned glTexture) {
    // A draw that samples the target it draws into reads a copy taken just before it.
    auto it = _targets.find(_target);
    if (_target == 0 || it == _targets.end() || it->second->texture != glTexture) return glTexture;
    // Draws still queued for this target have to be in the picture before it is copied.
    flush();
    Target* t = it->second.get();
    // One copy texture serves all targets and is made again when the size differs.
    if (!_copyTexture || _copyW != t->width || _copyH != t->height) {
        if (_copyTexture) glDeleteTextures(1, &_copyTexture);
        _copyTexture = newTexture(t->width, t->height, nullptr, GL_LINEAR);
        _copyW = t->width;
        _copyH = t->height;
    }
    glBindTexture(GL_TEXTURE_2D, _copyTexture);
    // Copies from the bound framebuffer, which bindTarget() has made this target's.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, t->width, t->height);
    return _copyTexture;
}

// Finds a texture by its path. Null is stored as well, and the map holds its own reference to a
// loaded page until the destructor.
const cocos2d::Texture2D* GLRenderBackend::keyedTexture(std::string_view path) {
    auto it = _keyedTextures.find(path);
    if (it != _keyedTextures.end()) return it->second;
    // Once per path: a page that does not load is not asked for again every frame.
    cocos2d::Texture2D* texture = cocos2d::Director::getInstance()->getTextureCache()->addImage(std::string(path));
    if (texture) texture->retain();
    _keyedTextures.emplace(std::string(path), texture);
    return texture;
}

// Settles what a command samples. False means the picture cannot be had and the draw is dropped.
// True with gl still 0 means untextured, and the caller's sizes stay as they were. It may flush,
// so it runs before setBatch().
bool GLRenderBackend::textureOf(const Command& c, unsigned* gl, float* width, float* height, bool* opaque) {
    // Skeleton regions name their atlas page instead of holding a texture.
    const cocos2d::Texture2D* texture = c.texture;
    if (!texture && !c.textureKey.empty()) {
        texture = keyedTexture(c.textureKey);
        if (!texture) return false;
    }
    if (!texture) return true;   // untextured: drawn with the white texture
    Texture* t = textureFor(texture);
    if (!t || t->failed) return false;
    if (opaque) *opaque = t->opaque;
    *gl = sampleSource(t->gl);
    *width = static_cast<float>(texture->getPixelsWide());
    *height = static_cast<float>(texture->getPixelsHigh());
    return true;
}

// Queues a picture as two triangles over the command's four corners, which run from the bottom
// left counterclockwise.
void GLRenderBackend::quad(const Command& c) {
    if (culled(c.corners, 4)) return;
    unsigned gl = 0;
    float texW = 1, texH = 1;
    bool opaque = false;
    if (!textureOf(c, &gl, &texW, &texH, &opaque)) return;
    bool copied = gl != 0 && gl == _copyTexture;
    // An opaque picture drawn whole over what is there: blending would only read the frame back
    // (a software renderer pays for every pixel of that).
    bool over = c.blend.dst == GL_ONE_MINUS_SRC_ALPHA && (c.blend.src == GL_ONE || c.blend.src == GL_SRC_ALPHA);
    // With alpha at 255 throughout, the "over" formula gives source * 1 + target * 0, so replacing
    // looks the same. A program of its own may put out another alpha and is left out.
    bool plain = opaque && over && c.opacity == 255 && !c.program;
    setBatch(gl ? gl : _white, programFor(c, gl != 0), plain ? GL_ONE : c.blend.src, plain ? GL_ZERO : c.blend.dst,
             c.node);
    uint8_t col[4];
    vertexColor(c, col);
    // Texture coordinates of the bottom-left, bottom-right, top-right and top-left corners.
    float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (gl) {
        const cocos2d::Rect& r = c.textureRect;
        if (c.rotated) {
            // Turned a quarter clockwise in its atlas: the rectangle's height runs along x there.
            float left = r.origin.x / texW, right = (r.origin.x + r.size.height) / texW;
            // A region 30 wide and 50 high placed at (100, 200) takes x from 100 to 150 and y from
            // 200 to 230 of the atlas.
            float top = r.origin.y / texH, bottom = (r.origin.y + r.size.width) / texH;
            float rotated[4][2] = {{left, top}, {left, bottom}, {right, bottom}, {right, top}};
            std::memcpy(uv, rotated, sizeof uv);
        } else {
            float left = r.origin.x / texW, right = (r.origin.x + r.size.width) / texW;
            // Rectangles count rows from the top of the picture and the upload keeps that order,
            // so the bottom edge has the larger v.
            float top = r.origin.y / texH, bottom = (r.origin.y + r.size.height) / texH;
            float plain[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
            std::memcpy(uv, plain, sizeof uv);
        }
    }
    // Both triangles share the diagonal from bottom left to top right.
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order)
        _vertices.push_back({c.corners[i].x, c.corners[i].y, uv[i][0], uv[i][1], col[0], col[1], col[2], col[3]});
    ++_quads;
    if (copied) flush();   // the next draw into the target copies again
}

void GLRenderBackend::triangles(const Command& c) {
    // A fan from the first point (the progress timer's centre, or a bar's four corners).
    if (!c.points || c.pointCount < 3 || culled(c.points, c.pointCount)) return;
    unsigned gl = 0;
    float texW = 1, texH = 1;
    if (!textureOf(c, &gl, &texW, &texH)) return;
    setBatch(gl ? gl : _white, programFor(c, gl != 0), c.blend.src, c.blend.dst, c.node);
    uint8_t col[4];
    vertexColor(c, col);
    // Each point's place within the corners' parallelogram gives its texture coordinate.
    Vec2 o = c.corners[0], ex = c.corners[1] - c.corners[0], ey = c.corners[3] - c.corners[0];
    // Twice the area of the triangle the two edges span, with a sign; near zero the corners have
    // collapsed and no place within them can be worked out.
    float det = ex.x * ey.y - ex.y * ey.x;
    const cocos2d::Rect& r = c.textureRect;
    auto vertex = [&](const Vec2& p) {
        float s = 0, t = 0;
        if (std::fabs(det) > 1e-6f) {
            Vec2 d = p - o;
            // Solves p = o + s * ex + t * ey. With ex = (100, 0), ey = (0, 50) and p at (25, 25)
            // from the corner, det is 5000, s = 1250 / 5000 = 0.25 and t = 2500 / 5000 = 0.5.
            s = (d.x * ey.y - d.y * ey.x) / det;
            t = (ex.x * d.y - ex.y * d.x) / det;
        }
        float u = (r.origin.x + s * r.size.width) / texW;
        // t grows upwards from the bottom corner while the rectangle's rows run down, hence 1 - t.
        float v = (r.origin.y + (1 - t) * r.size.height) / texH;
        return Vertex{p.x, p.y, u, v, col[0], col[1], col[2], col[3]};
    };
    // Each pair of neighbouring points makes a triangle with the first: five points give three
    // triangles.
    for (size_t i = 1; i + 1 < c.pointCount; ++i) {
        _vertices.push_back(vertex(c.points[0]));
        _vertices.push_back(vertex(c.points[i]));
        _vertices.push_back(vertex(c.points[i + 1]));
    }
}

void GLRenderBackend::solid(const Vec2* tris, size_t n, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    for (size_t i = 0; i < n; ++i) _vertices.push_back({tris[i].x, tris[i].y, 0.5f, 0.5f, r, g, b, a});
}

// Turns a shape into triangles in _scratch and queues them in one colour at the end. A polygon
// with a border queues its fill earlier and leaves the border for that last step.
void GLRenderBackend::primitive(const Command& c) {
    if (!c.points || c.pointCount == 0) return;
    setBatch(_white, programFor(c, false), c.blend.src, c.blend.dst, c.node);
    uint8_t col[4];
    vertexColor(c, col);
    // The shared vector keeps its memory between calls, so shapes do not allocate each time.
    std::vector<Vec2>& tris = _scratch;
    tris.clear();
    // A fan covers convex outlines, which is what the rectangles, circles and thick lines built
    // with it are.
    auto fan = [&](const Vec2* pts, size_t n) {
        for (size_t i = 1; i + 1 < n; ++i) {
            tris.push_back(pts[0]);
            tris.push_back(pts[i]);
            tris.push_back(pts[i + 1]);
        }
    };
    auto thick = [&](Vec2 a, Vec2 b, float half) {
        Vec2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // Two equal points have no direction; leaving here avoids dividing by zero.
        if (len <= 0) return;
        // The normal scaled to half the width: from (0, 0) to (10, 0) with half = 2 it is (0, 2),
        // and the strip runs from y = -2 to y = 2.
        Vec2 n(-d.y / len * half, d.x / len * half);
        Vec2 q[4] = {a - n, b - n, b + n, a + n};
        fan(q, 4);
    };
    auto disc = [&](Vec2 centre, float radius) {
        // Each of the 24 triangles spans 15 degrees of the circle.
        const int segments = 24;
        for (int i = 0; i < segments; ++i) {
            float a0 = 2 * static_cast<float>(M_PI) * static_cast<float>(i) / segments;
            float a1 = 2 * static_cast<float>(M_PI) * static_cast<float>(i + 1) / segments;
            tris.push_back(centre);
            tris.push_back(centre + Vec2(std::cos(a0), std::sin(a0)) * radius);
            tris.push_back(centre + Vec2(std::cos(a1), std::sin(a1)) * radius);
        }
    };
    const Vec2* p = c.points;
    size_t n = c.pointCount;
    // Lines are at least one unit wide, even when the size is zero.
    float half = std::max(c.size / 2, 0.5f);
    switch (c.primitive) {
    case platform::render::PRIMITIVE_DOT: disc(p[0], c.size); break;
    case platform::render::PRIMITIVE_SEGMENT:
        if (n >= 2) {
            // A segment's size is its radius, so it is passed whole as half the width, and a disc
            // of the same radius rounds off each end.
            thick(p[0], p[1], c.size);
            disc(p[0], c.size);
            disc(p[1], c.size);
        }
        break;
    case platform::render::PRIMITIVE_LINE:
        if (n >= 2) thick(p[0], p[1], half);
        break;
    case platform::render::PRIMITIVE_SOLID_RECT:
    case platform::render::PRIMITIVE_SOLID_CIRCLE: fan(p, n); break;
    case platform::render::PRIMITIVE_POLYGON:
        fan(p, n);
        if (c.size > 0 && n > 1) {
            // The border straddles the outline, in its own colour.
            solid(tris.data(), tris.size(), col[0], col[1], col[2], col[3]);
            // The fill has been queued already. The scratch now takes the border alone, which goes
            // out below with the new col.
            tris.clear();
            // The remainder joins the last point to the first and so closes the outline. The size
            // counts to each side, so the border is twice as wide.
            for (size_t i = 0; i < n; ++i) thick(p[i], p[(i + 1) % n], c.size);
            // Working on a copy lets vertexColor() treat the border's colour by the same blend
            // rule as the fill.
            Command border = c;
            border.color = cocos2d::Color3B(c.borderColor);
            border.opacity = static_cast<uint8_t>(std::lround(c.borderColor.a * 255));
            vertexColor(border, col);
        }
        break;
    default:   // outlines: circle, poly, rect
        for (size_t i = 0; i + 1 < n; ++i) thick(p[i], p[i + 1], half);
        // With two points the closing side would draw the same line a second time.
        if (n > 2) thick(p[n - 1], p[0], half);
        break;
    }
    if (tris.empty() || culled(tris.data(), tris.size())) return;
    solid(tris.data(), tris.size(), col[0], col[1], col[2], col[3]);
}

// Finds a bitmap font by file and size, loading it on first use. It does not return null, but the
// metrics or the page inside may be, so callers test both.
GLRenderBackend::BitmapFont* GLRenderBackend::bitmapFont(std::string_view fntPath, float fontSize) {
    auto byFile = _bitmapFonts.find(fntPath);
    if (byFile == _bitmapFonts.end()) byFile = _bitmapFonts.emplace(std::string(fntPath), BitmapSizes()).first;
    // Sizes are told apart in steps of 1/64: 24.5 becomes 1568.
    int sizeKey = static_cast<int>(std::lround(fontSize * 64));
    auto it = byFile->second.find(sizeKey);
    if (it != byFile->second.end()) return it->second.get();
    const std::string& key = byFile->first;
    auto font = std::make_unique<BitmapFont>();
    font->metrics = cocos2d::FontMetrics::forBMFont(std::string(fntPath), fontSize);
    if (font->metrics) {
        // The page's name comes from the file: it must stay beside the .fnt.
        const std::string& page = font->metrics->pageFile();
        // Includes the closing slash. For a path without one, npos + 1 wraps round to 0 and the
        // folder is empty.
        std::string dir(fntPath.substr(0, fntPath.find_last_of('/') + 1));
        // substr throws when it starts beyond the end, so the start is held to the page's length.
        std::string name = page.substr(std::min(page.size(), dir.size()));
        // For "fonts/a.fnt" the page "fonts/a.png" is accepted, while "fonts/../a.png" and
        // "other/a.png" are not.
        bool safe = !name.empty() && page.compare(0, dir.size(), dir) == 0 && name[0] != '/' &&
                    name.find("..") == std::string::npos;
        if (!safe) {
            cocos2d::log("GL: bitmap font '%s' names a page outside its folder; not drawn", key.c_str());
        } else {
            font->page = cocos2d::Director::getInstance()->getTextureCache()->addImage(page);
            if (font->page) font->page->retain();
        }
    }
    BitmapFont* raw = font.get();
    // Stored even when nothing loaded, so the attempt and its log line are not repeated for every
    // label.
    byFile->second.emplace(sizeKey, std::move(font));
    return raw;
}

// Lays the glyphs of a bitmap font along the label's lines, in label units, and carries them into
// the corners' parallelogram.
void GLRenderBackend::bitmapLabel(const Command& c, cocos2d::Label* label) {
    BitmapFont* font = bitmapFont(c.textureKey, label->getRenderingFontSize());
    if (!font || !font->page || !font->metrics) return;
    Texture* t = textureFor(font->page);
    if (!t || t->failed) return;
    const cocos2d::Size& size = label->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Vec2 o = c.corners[0];
    // The corners already hold the node's scale and rotation. Dividing by the content size gives
    // the step for one label unit: a 200 wide label with corners 400 apart steps by 2.
    Vec2 ex = (c.corners[1] - c.corners[0]) * (1.0f / size.width);
    Vec2 ey = (c.corners[3] - c.corners[0]) * (1.0f / size.height);
    float texW = static_cast<float>(font->page->getPixelsWide());
    float texH = static_cast<float>(font->page->getPixelsHigh());
    float scale = font->metrics->scale();
    setBatch(t->gl, programFor(c, true), c.blend.src, c.blend.dst, c.node);
    uint8_t col[4];
    vertexColor(c, col);
    for (const auto& line : label->getLines()) {
        float pen = line.x;
        uint32_t previous = 0;
        platform::utf8::decode(line.text, _decoded);
        for (char32_t ch : _decoded) {
            auto cp = static_cast<uint32_t>(ch);
            // The difference is the kerning with the character before. It moves the pen ahead of
            // the glyph, and the glyph's own advance follows after it.
            pen += font->metrics->advance(cp, previous) - font->metrics->advance(cp, 0);
            const cocos2d::FontMetrics::BMGlyph* g = font->metrics->bmGlyph(cp);
            if (g && g->width > 0 && g->height > 0) {
                float x0 = pen + g->xoffset * scale, x1 = x0 + g->width * scale;
                // Label units grow upwards while the font's offsets count down from the top of the
                // line, hence the subtraction.
                float y1 = line.top - g->yoffset * scale, y0 = y1 - g->height * scale;
                float u0 = g->x / texW, u1 = (g->x + g->width) / texW;
                float v0 = g->y / texH, v1 = (g->y + g->height) / texH;
                Vec2 bl = o + ex * x0 + ey * y0, br = o + ex * x1 + ey * y0;
                Vec2 tr = o + ex * x1 + ey * y1, tl = o + ex * x0 + ey * y1;
                Vertex v[4] = {{bl.x, bl.y, u0, v1, col[0], col[1], col[2], col[3]},
                               {br.x, br.y, u1, v1, col[0], col[1], col[2], col[3]},
                               {tr.x, tr.y, u1, v0, col[0], col[1], col[2], col[3]},
                               {tl.x, tl.y, u0, v0, col[0], col[1], col[2], col[3]}};
                for (int i : {0, 1, 2, 0, 2, 3}) _vertices.push_back(v[i]);
                ++_quads;
            }
            pen += font->metrics->advance(cp, 0);
            previous = cp;
        }
    }
}

// Finds the glyph atlas for a label's font at the size it has on the current target, and gives
// back how many atlas pixels make one label unit. Callers divide the atlas measures by that scale.
GlyphAtlas* GLRenderBackend::atlasFor(const Command& c, cocos2d::Label* label, float* scale) {
    float fontSize = label->getRenderingFontSize();
    if (fontSize <= 0) return nullptr;
    // Glyphs rasterise at the screen's pixel size, so they stay sharp when the view scales.
    *scale = _target == 0 ? _vp[2] / _designW : 1.0f;
    if (*scale <= 0) *scale = 1;
    std::string_view font = (label->getLabelType() == cocos2d::Label::LabelType::TTF && !c.textureKey.empty())
                                ? c.textureKey
                                : std::string_view(cocos2d::FontMetrics::SYSTEM_FONT_FILE);
    // Sizes are rounded to quarter pixels so that small differences share an atlas. Size 20 at
    // scale 1.33 is 26.6, rounds to 26.5 and has the key 106.
    float em = std::round(fontSize * *scale * 4) / 4;
    auto byFont = _atlases.find(font);
    if (byFont == _atlases.end()) byFont = _atlases.emplace(std::string(font), AtlasSizes()).first;
    auto it = byFont->second.find(static_cast<int>(em * 4));
    if (it == byFont->second.end()) {
        auto atlas = GlyphAtlas::create(byFont->first, em);
        if (!atlas) cocos2d::log("GL: font '%s' cannot be rasterised", byFont->first.c_str());
        // A font that fails is stored as null, so it is tried and logged once per size.
        it = byFont->second.emplace(static_cast<int>(em * 4), std::move(atlas)).first;
    }
    return it->second.get();
}

// Returns the label of a command, or null when there is nothing to draw: no label, no text or
// outside the target. Bitmap-font labels pass too, and the callers sort them out.
cocos2d::Label* GLRenderBackend::ttfLabel(const Command& c) const {
    auto* l = dynamic_cast<const cocos2d::Label*>(c.node);
    if (!l || c.text.empty() || culled(c.corners, 4)) return nullptr;
    return const_cast<cocos2d::Label*>(l);   // its layout is already made: the lines are read only
}

void GLRenderBackend::prepareGlyphs() {
    // Every glyph the frame's labels on the window need, rasterised and uploaded before the first
    // draw: a texture changed under queued draws makes Mesa finish those first, once per glyph.
    // Same labels, order and glyphs as the drawing below, so the atlases fill up alike.
    bool any = false;
    for (const Command& c : _deferred) {
        // Inside a render target glyphs are rasterised at scale 1, but atlasFor() would use the
        // window's scale here, so those labels are left to label().
        if (c.kind != Kind::Label || c.targetId != 0) continue;
        cocos2d::Label* label = ttfLabel(c);
        if (!label || (label->getLabelType() == cocos2d::Label::LabelType::BMFONT && !c.textureKey.empty())) continue;
        float scale = 1;
        GlyphAtlas* atlas = atlasFor(c, label, &scale);
        if (!atlas) continue;
        const cocos2d::Size& size = label->getContentSize();
        // label() leaves such labels out too, so their glyphs would take up atlas space for
        // nothing.
        if (size.width <= 0 || size.height <= 0) continue;
        for (const auto& line : label->getLines()) {
            platform::utf8::decode(line.text, _decoded);
            // Called for its effect: the glyph is put into the atlas, and the result is not needed
            // yet.
            for (char32_t cp : _decoded) atlas->glyph(static_cast<uint32_t>(cp));
        }
        any = true;
    }
    if (!any) return;
    for (auto& byFont : _atlases)
        for (auto& bySize : byFont.second)
            if (bySize.second) bySize.second->commit();
}

// Draws a label as several passes over the same lines: the shadow, then the outline or glow, then
// the text on top of them.
void GLRenderBackend::label(const Command& c) {
    cocos2d::Label* label = ttfLabel(c);
    if (!label) return;
    if (label->getLabelType() == cocos2d::Label::LabelType::BMFONT && !c.textureKey.empty()) {
        bitmapLabel(c, label);
        return;
    }
    float scale = 1;
    GlyphAtlas* atlas = atlasFor(c, label, &scale);
    if (!atlas) return;
    const cocos2d::Size& size = label->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    Vec2 o = c.corners[0];
    Vec2 ex = (c.corners[1] - c.corners[0]) * (1.0f / size.width);
    Vec2 ey = (c.corners[3] - c.corners[0]) * (1.0f / size.height);
    auto world = [&](float x, float y) { return o + ex * x + ey * y; };

    const cocos2d::BlendFunc blend = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
    // Queues the whole text once, moved by dx and dy in label units, in one colour.
    auto pass = [&](float dx, float dy, const cocos2d::Color4F& color) {
        // The colour's own alpha and the node's opacity multiply: 0.5 at opacity 200 gives 100.
        uint8_t a = static_cast<uint8_t>(std::lround(color.a * 255 * c.opacity / 255));
        // The colour is multiplied by that alpha, as the premultiplied blend above expects,
        // whatever blend the command asks for.
        uint8_t col[4] = {static_cast<uint8_t>(std::lround(color.r * a)),
                          static_cast<uint8_t>(std::lround(color.g * a)),
                          static_cast<uint8_t>(std::lround(color.b * a)), a};
        for (const auto& line : label->getLines()) {
            float pen = line.x + dx;
            // The atlas measures in its own pixels, so the ascent is divided by the scale before
            // it is taken off the top of the line.
            float baseline = line.top - atlas->ascent() / scale + dy;
            platform::utf8::decode(line.text, _decoded);
            uint32_t previous = 0;
            for (char32_t cp : _decoded) {
                // The first character of a line has nothing before it to kern with.
                if (previous)
                    pen += (atlas->advance(static_cast<uint32_t>(cp), previous) -
                            atlas->advance(static_cast<uint32_t>(cp), 0)) / scale;
                const GlyphAtlas::Glyph& g = atlas->glyph(static_cast<uint32_t>(cp));
                // A glyph without a page has no picture and just moves the pen.
                if (g.page >= 0) {
                    // Asked for each glyph, but it flushes only when the state changes, for
                    // instance when the next glyph lies on another atlas page.
                    setBatch(atlas->pageTexture(g.page), _texture, blend.src, blend.dst, c.node);
                    float x0 = pen + g.left / scale, x1 = x0 + g.width / scale;
                    float y1 = baseline + g.top / scale, y0 = y1 - g.height / scale;
                    Vec2 bl = world(x0, y0), br = world(x1, y0), tr = world(x1, y1), tl = world(x0, y1);
                    Vertex v[4] = {{bl.x, bl.y, g.u0, g.v1, col[0], col[1], col[2], col[3]},
                                   {br.x, br.y, g.u1, g.v1, col[0], col[1], col[2], col[3]},
                                   {tr.x, tr.y, g.u1, g.v0, col[0], col[1], col[2], col[3]},
                                   {tl.x, tl.y, g.u0, g.v0, col[0], col[1], col[2], col[3]}};
                    for (int i : {0, 1, 2, 0, 2, 3}) _vertices.push_back(v[i]);
                    ++_quads;
                }
                // The pen moves by the glyph's own advance; kerning with the next is added there.
                pen += atlas->advance(static_cast<uint32_t>(cp), 0) / scale;
                previous = static_cast<uint32_t>(cp);
            }
        }
    };
    // Alpha is 1 because pass() applies the node's opacity itself.
    cocos2d::Color4F text(c.color.r / 255.0f, c.color.g / 255.0f, c.color.b / 255.0f, 1);
    if (label->isShadowEnabled()) {
        cocos2d::Size off = label->getShadowOffset();
        pass(off.width, off.height, label->getShadowColor());
    }
    auto effect = label->getLabelEffectType();
    if (effect == cocos2d::LabelEffect::OUTLINE || effect == cocos2d::LabelEffect::GLOW) {
        // An outline is at least one unit wide, even if its size is zero; a glow has a fixed ring
        // of 2.
        float ring = effect == cocos2d::LabelEffect::OUTLINE
                         ? static_cast<float>(std::max(1, label->getOutlineSize()))
                         : 2.0f;
        cocos2d::Color4F color = label->getEffectColor();
        // Eight copies overlap in the ring, so the glow is thinned to stay soft.
        if (effect == cocos2d::LabelEffect::GLOW) color.a *= 0.5f;
        // The copies lie 45 degrees apart on a circle: i = 0 moves the text right by the ring's
        // width, i = 2 straight up.
        for (int i = 0; i < 8; ++i) {
            float a = static_cast<float>(M_PI) * static_cast<float>(i) / 4;
            pass(std::cos(a) * ring, std::sin(a) * ring, color);
        }
    }
    pass(0, 0, text);
    // Glyphs new to the atlas (a label not prepared ahead) reach the texture before any draw.
    atlas->commit();
}

// Takes commands in drawing order. While the frame is deferred they are queued and hashed; once a
// Custom or Blend command has come, the rest of the frame executes directly.
void GLRenderBackend::submit(const Command& c) {
    if (_deferring) {
        if (c.kind != Kind::Custom && c.kind != Kind::Blend) {
            hashCommand(c);
            // The copy still points to the node, texture, program and points of the original, so
            // these must live and stay unchanged until the queue is drawn.
            _deferred.push_back(c);
            return;
        }
        // A render-time callback follows: what came before is drawn first, the rest at once.
        drawDeferred();
        _mustDraw = true;
    }
    execute(c);
}

// Carries out one command. Drawing kinds bind their own target, so a command does not depend on
// the one before it to have left the right target current.
void GLRenderBackend::execute(const Command& c) {
    switch (c.kind) {
    case Kind::Quad:
        bindTarget(c.targetId);
        quad(c);
        break;
    case Kind::Triangles:
        bindTarget(c.targetId);
        triangles(c);
        break;
    case Kind::Primitive:
        bindTarget(c.targetId);
        primitive(c);
        break;
    case Kind::Label:
        bindTarget(c.targetId);
        label(c);
        break;
    case Kind::TargetBegin:
        // Made here if it is new; if that fails, bindTarget() falls back to the window.
        targetFor(c.targetId, c.texture);
        bindTarget(c.targetId);
        break;
    case Kind::TargetEnd:
        // The target stays bound. The next drawing command names its own and switches if need be.
        flush();
        break;
    case Kind::Clear: {
        bindTarget(c.targetId);
        // bindTarget() flushes only on a switch. Draws queued for the same target must go out
        // before the clear, or they would land on top of it.
        flush();
        // A clear covers the whole target, whatever scissor is set; applyScissor() puts the box
        // back afterwards.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT);
        applyScissor();
        break;
    }
    case Kind::ScissorOn:
        // What is queued was submitted without this box and is drawn before it takes effect.
        flush();
        _scissorOn = true;
        _scissorBox = c.box;
        applyScissor();
        break;
    case Kind::ScissorBox:
        flush();
        _scissorBox = c.box;
        applyScissor();
        break;
    case Kind::ScissorOff:
        // The queued draws still belong inside the box, so they go out before it is lifted.
        flush();
        _scissorOn = false;
        applyScissor();
        break;
    case Kind::Custom:
    case Kind::Blend:
        // A render-time callback may call GL through the engine: what is queued goes first.
        flush();
        break;
    }
}

} // namespace platform::sdl
