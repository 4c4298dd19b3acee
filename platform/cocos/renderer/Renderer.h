#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"

namespace cocos2d {
class Node;
}

namespace platform::render {

// What one executed command drew; the headless backend keeps a frame of these for tests.
struct DrawRecord {
    enum class Kind { Quad, Label, Triangles, Primitive, Custom, TargetBegin, TargetEnd, Clear, ScissorOn,
                      ScissorOff, ScissorBox, Blend };
    Kind kind = Kind::Quad;
    const cocos2d::Node* node = nullptr;
    std::string name;
    std::string textureKey;
    cocos2d::Rect textureRect;
    // World points of the texture rectangle's bottom-left, bottom-right, top-right and top-left
    // corners (a flipped sprite's corners come swapped).
    cocos2d::Vec2 corners[4];
    bool rotated = false;               // the texture rectangle lies turned in its atlas
    cocos2d::Color3B color = cocos2d::Color3B::WHITE;
    uint8_t opacity = 255;
    cocos2d::BlendFunc blend = cocos2d::BlendFunc::ALPHA_PREMULTIPLIED;
    std::string program;
    float globalZ = 0;
    int targetId = 0;
    std::string text;
    int progressType = -1;
    float percentage = 0;
    cocos2d::Vec2 midpoint;
    cocos2d::Vec2 barChangeRate;
    cocos2d::Rect box;                  // scissor box, design points
    std::vector<cocos2d::Vec2> points;  // triangles and primitives: world points
    int primitive = 0;                  // which primitive (a PrimitiveKind), for Kind::Primitive
    float size = 0;                     // a primitive's radius, half thickness or border width
    cocos2d::Color4F clearColor;        // Kind::Clear
};

// What a Kind::Primitive record drew.
enum PrimitiveKind { PRIMITIVE_DOT = 1, PRIMITIVE_LINE, PRIMITIVE_SEGMENT, PRIMITIVE_CIRCLE, PRIMITIVE_SOLID_CIRCLE,
                     PRIMITIVE_POLYGON, PRIMITIVE_POLY, PRIMITIVE_RECT, PRIMITIVE_SOLID_RECT };

const std::vector<DrawRecord>& lastFrame();
// Records appended since a marker taken with marker().
size_t marker();
std::vector<DrawRecord> since(size_t mark);
// Appends to the frame; the record's target is the render target being drawn into (0 = screen).
void appendRecord(const DrawRecord& record);
int currentTarget();
void pushTarget(int targetId);
void popTarget();
void beginFrame();
void endFrame();
// The director brackets each of its frames: renders in the middle of one (a layer that has what
// was queued so far drawn at once) add to that frame's records; a render outside is its own.
void openFrame();
void closeFrame();
bool frameOpen();

} // namespace platform::render

namespace cocos2d {

class RenderCommand {
public:
    enum class Type { UNKNOWN_COMMAND, QUAD_COMMAND, CUSTOM_COMMAND, BATCH_COMMAND, GROUP_COMMAND,
                      MESH_COMMAND, PRIMITIVE_COMMAND, TRIANGLES_COMMAND };
    virtual ~RenderCommand() = default;
    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    virtual void execute() = 0;

protected:
    float _globalOrder = 0;
    Type _type = Type::UNKNOWN_COMMAND;
};

// Runs its function when the renderer executes it; the game brackets children with these.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() { _type = Type::CUSTOM_COMMAND; }
    void init(float globalZOrder) { _globalOrder = globalZOrder; }
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t) {
        _globalOrder = globalZOrder;
        _mv = modelViewTransform;
    }
    const Mat4& getModelView() const { return _mv; }
    void execute() override;
    std::function<void()> func;

private:
    Mat4 _mv;
};

// A command that appends one prepared record when executed (quads, labels, triangles, primitives,
// render-target markers). Internal to the engine's drawable nodes.
class RecordCommand : public RenderCommand {
public:
    explicit RecordCommand(Type type = Type::QUAD_COMMAND) { _type = type; }
    void init(float globalZOrder) { _globalOrder = globalZOrder; }
    void execute() override;
    platform::render::DrawRecord record;
    std::function<void()> before;   // runs first (render-target begin and end)
};

// Draws another render queue at its place in the queue it sits in.
class GroupCommand : public RenderCommand {
public:
    GroupCommand() { _type = Type::GROUP_COMMAND; }
    // Takes a fresh render queue from the director's renderer.
    void init(float globalZOrder);
    int getRenderQueueID() const { return _renderQueueID; }
    void execute() override {}

private:
    int _renderQueueID = 0;
};

// Queues commands during visit and executes them in global-z order at render().
class Renderer {
public:
    Renderer();
    ~Renderer();

    void addCommand(RenderCommand* command);
    void addCommand(RenderCommand* command, int renderQueueId);
    void pushGroup(int renderQueueId);
    void popGroup();
    int createRenderQueue();
    void render();
    void clear();

    // A command whose lifetime the renderer owns until the next render.
    void addOwnedCommand(std::unique_ptr<RenderCommand> command);
    // A solid rectangle of a colour (colour layers, transition overlays).
    void addColorQuad(const Node* node, const Mat4& transform, const Size& size, const Color3B& color,
                      uint8_t opacity, const BlendFunc& blend);
    // One prepared record, executed in its place; returns the command for extra set-up.
    RecordCommand* addRecord(const platform::render::DrawRecord& record,
                             RenderCommand::Type type = RenderCommand::Type::QUAD_COMMAND);
    // A function run at render time in its place (the engine nodes' own brackets).
    CustomCommand* addCustom(float globalZOrder, const std::function<void()>& func);

    // A record's common fields from a node: name, world corners of a rectangle, colour, z.
    static void fillFromNode(platform::render::DrawRecord* record, const Node* node, const Mat4& transform,
                             const Rect& rect);

private:
    void executeQueue(int queueId, int depth);

    std::vector<std::vector<RenderCommand*>> _queues = std::vector<std::vector<RenderCommand*>>(1);
    std::vector<int> _groupStack{0};
    std::vector<std::unique_ptr<RenderCommand>> _owned;
    bool _rendering = false;
};

} // namespace cocos2d
