#pragma once
// The window's render backend: executes draw commands with OpenGL 2.1 (ES 2-style shaders, so
// Mesa's software renderer runs it). Consecutive quads sharing texture, program and blend go out
// in one draw call; quads wholly outside the drawn area are dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "renderer/RenderBackend.h"

namespace cocos2d {
class Label;
}

namespace platform::sdl {

class GlyphAtlas;

class GLRenderBackend : public platform::render::RenderBackend {
public:
    GLRenderBackend();
    ~GLRenderBackend() override;

    // Needs a current GL context; false (and a log line) when the shaders do not build.
    bool init();

    // The frame's size in pixels and the letterbox viewport (bottom-left origin) with the design
    // size drawn into it.
    void setViewport(int frameWidth, int frameHeight, float vpX, float vpY, float vpW, float vpH, float designW,
                     float designH);

    void beginFrame() override;
    void submit(const platform::render::Command& command) override;
    void endFrame() override;
    void textureDecoded(const cocos2d::Texture2D* texture, cocos2d::Image* image) override;

    // A frame whose commands are those of the frame last shown is not drawn again: the window
    // keeps showing that one. The director's own render of the frame is the one that decides;
    // a frame with renders of its own before it, a render-time callback, or a program with
    // uniforms of its own or the time is always drawn.
    bool lastFrameSkipped() const { return _skipped; }
    // The next frame is drawn whatever it holds (a capture, an exposed or resized window).
    void redrawNextFrame() { _mustDraw = true; }

    // Draw calls and quads of the last finished render (benchmarks and checks by eye).
    int lastDrawCalls() const { return _lastDrawCalls; }
    int lastQuads() const { return _lastQuads; }

    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    struct Program;
    struct Texture;
    struct Target;
    struct BitmapFont;

    size_t uploadedTextures() const { return _textures.size(); }
    size_t renderTargets() const { return _targets.size(); }
    // Drops the GL copies of textures and targets nobody but this backend holds any more.
    void sweep();

private:
    void execute(const platform::render::Command& command);
    void startDrawing();
    void drawDeferred();
    void hashCommand(const platform::render::Command& c);
    void flush();
    void setBatch(unsigned glTexture, Program* program, unsigned src, unsigned dst, const cocos2d::Node* node);
    Program* programFor(const platform::render::Command& c, bool textured);
    Program* compile(const std::string& vertex, const std::string& fragment, const std::string& name);
    Texture* textureFor(const cocos2d::Texture2D* texture, bool flushFirst = true);
    const cocos2d::Texture2D* keyedTexture(std::string_view path);
    // The GL texture a command samples and its size; false when it has no pixels to draw.
    bool textureOf(const platform::render::Command& c, unsigned* gl, float* width, float* height,
                   bool* opaque = nullptr);
    Target* targetFor(int id, const cocos2d::Texture2D* texture);
    void bindTarget(int id);
    void applyScissor();
    bool culled(const cocos2d::Vec2* pts, size_t n) const;
    void quad(const platform::render::Command& c);
    void triangles(const platform::render::Command& c);
    void primitive(const platform::render::Command& c);
    void label(const platform::render::Command& c);
    // The label a text command draws; null when it draws nothing.
    cocos2d::Label* ttfLabel(const platform::render::Command& c) const;
    GlyphAtlas* atlasFor(const platform::render::Command& c, cocos2d::Label* label, float* scale);
    void prepareGlyphs();
    void bitmapLabel(const platform::render::Command& c, cocos2d::Label* label);
    BitmapFont* bitmapFont(std::string_view fntPath, float fontSize);
    void solid(const cocos2d::Vec2* tris, size_t n, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void vertexColor(const platform::render::Command& c, uint8_t out[4]) const;
    unsigned sampleSource(unsigned glTexture);

    int _frameW = 0, _frameH = 0;
    float _vp[4] = {0, 0, 0, 0};
    float _designW = 1, _designH = 1;

    std::vector<Vertex> _vertices;
    unsigned _batchTexture = 0;
    Program* _batchProgram = nullptr;
    unsigned _batchSrc = 1, _batchDst = 0;
    const cocos2d::Node* _batchNode = nullptr;   // custom programs take uniforms from their node

    std::unordered_map<std::string, std::unique_ptr<Program>> _programs;   // by source pair
    std::unordered_map<unsigned, std::unique_ptr<Program>> _byProgramId;   // by GLProgram id
    // What did not build: never stored as a program, drawn with the default one instead.
    std::unordered_set<std::string> _failedSources;
    std::unordered_set<unsigned> _failedProgramIds;
    Program* _color = nullptr;
    Program* _texture = nullptr;
    std::unordered_map<unsigned, std::unique_ptr<Texture>> _textures;       // by Texture2D name
    // Pixels the texture cache decoded this frame, retained until their texture's first upload
    // or the frame's end (by Texture2D name).
    std::unordered_map<unsigned, cocos2d::Image*> _decodedThisFrame;
    void releaseDecoded();
    std::unordered_map<int, std::unique_ptr<Target>> _targets;
    // Glyph atlases by font file (looked up without building a key) and quarter pixel size.
    using AtlasSizes = std::unordered_map<int, std::unique_ptr<GlyphAtlas>>;
    std::map<std::string, AtlasSizes, std::less<>> _atlases;
    using BitmapSizes = std::unordered_map<int, std::unique_ptr<BitmapFont>>;   // by size x 64
    std::map<std::string, BitmapSizes, std::less<>> _bitmapFonts;                // by .fnt path
    std::map<std::string, cocos2d::Texture2D*, std::less<>> _keyedTextures;     // retained; null: failed
    unsigned _white = 0;          // a 1x1 white texture: untextured draws share the textured path
    unsigned _copyTexture = 0;    // a target's copy when a draw samples the target it draws into
    int _copyW = 0, _copyH = 0;
    int _target = 0;              // the target bound now
    bool _scissorOn = false;
    cocos2d::Rect _scissorBox;    // design points
    int _drawCalls = 0, _quads = 0;
    long _renders = 0;
    int _lastDrawCalls = 0, _lastQuads = 0;
    std::vector<cocos2d::Vec2> _scratch;
    // The frame's commands, held until its final render says whether anything changed.
    std::vector<platform::render::Command> _deferred;
    bool _deferring = false;
    bool _mustDraw = true;
    bool _skipped = false;
    bool _frameAnimated = false;   // drawn every frame whatever its commands
    uint64_t _frameHash = 0, _shownHash = 0;
    std::u32string _decoded;
};

} // namespace platform::sdl
