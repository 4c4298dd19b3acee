#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Types.h"
#include "math/Mat4.h"
#include "renderer/RenderBackend.h"

namespace cocos2d {
class Node;
}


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

// A command that hands one prepared draw to the backend when executed (quads, labels, triangles,
// primitives, render-target markers). Drawing nodes own theirs and fill it again at each visit.
class DrawCommand : public RenderCommand {
public:
    explicit DrawCommand(Type type = Type::QUAD_COMMAND) { _type = type; }
    // A copy is not queued anywhere.
    DrawCommand(const DrawCommand& other);
    DrawCommand& operator=(const DrawCommand& other);
    // Destroyed while queued (its node died between visit and render): it leaves the queue.
    ~DrawCommand() override;
    void init(float globalZOrder) { _globalOrder = globalZOrder; }
    void execute() override;
    platform::render::Command command;
    std::function<void()> before;   // runs first (render-target begin and end)
    std::vector<Vec2> points;       // the world points `command` shows, kept for their capacity
    uint64_t queuedIn = 0;          // the render it is queued for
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
    // Takes a command out of every queue (it is going away before the render).
    void forget(const RenderCommand* command);
    uint64_t renderSerial() const { return _renderSerial; }
    void clear();

    // A command whose lifetime the renderer owns until the next render.
    void addOwnedCommand(std::unique_ptr<RenderCommand> command);
    // The command a node fills for this visit: its own, or, when its own is already queued for
    // this render (a node visited twice, into a render target and on screen), a fresh one the
    // renderer keeps until the render ends.
    DrawCommand* commandFor(DrawCommand* own);
    // Queues a command as filled (its global z from the command).
    void addDraw(DrawCommand* command);
    // One prepared draw in a command the renderer owns until the next render (the rarer draws:
    // render-target markers, clears); returns the command for extra set-up.
    DrawCommand* addOwnedDraw(const platform::render::Command& command,
                              RenderCommand::Type type = RenderCommand::Type::CUSTOM_COMMAND);
    // A solid rectangle of a colour (colour layers, panel backgrounds) in the node's own command.
    void addColorQuad(DrawCommand* own, const Node* node, const Mat4& transform, const Size& size,
                      const Color3B& color, uint8_t opacity, const BlendFunc& blend);
    // A function run at render time in its place (the engine nodes' own brackets).
    CustomCommand* addCustom(float globalZOrder, const std::function<void()>& func);

    // A command's common fields from a node: world corners of a rectangle, colour, z.
    static void fillFromNode(platform::render::Command* command, const Node* node, const Mat4& transform,
                             const Rect& rect);

private:
    void executeQueue(int queueId, int depth);

    std::vector<std::vector<RenderCommand*>> _queues = std::vector<std::vector<RenderCommand*>>(1);
    size_t _queuesInUse = 1;
    uint64_t _renderSerial = 1;   // queues past this are kept for their capacity
    std::vector<std::vector<RenderCommand*>> _executing;   // per depth, reused frame to frame
    std::vector<int> _groupStack{0};
    std::vector<std::unique_ptr<RenderCommand>> _owned;
    bool _rendering = false;
};

} // namespace cocos2d
