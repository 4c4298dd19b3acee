/*
 * Collects render commands in queues, sorts each queue by global z and executes them into the
 * current backend. Nodes add commands during a visit, with pushGroup and popGroup choosing the
 * queue; render() then runs queue 0 and enters other queues where their group commands stand. The
 * platform::render part holds the backend pointer, the target stack and the frame flags shared by
 * all callers. The render serial marks which draw commands are queued for the current render, so a
 * node's command can be reused or struck out when it is destroyed.
 */
#include "renderer/Renderer.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/Macros.h"

namespace platform::render {
namespace {
class NullBackend : public RenderBackend {
public:
    void submit(const Command&) override {}
};
NullBackend g_null;
// Never null, since setBackend(nullptr) selects g_null, so callers use it without a check.
RenderBackend* g_backend = &g_null;
std::vector<int>& targets() { static std::vector<int> v; return v; }
bool g_frameOpen = false;
} // namespace

RenderBackend& backend() { return *g_backend; }
void setBackend(RenderBackend* b) { g_backend = b ? b : &g_null; }

void submit(Command command) {
    // Overwrites whatever id the command carried, so the target stack must be right before
    // submitting.
    command.targetId = currentTarget();
    g_backend->submit(command);
}

void openFrame() {
    g_frameOpen = true;
    g_backend->beginFrame();
}
void closeFrame() { g_frameOpen = false; }
bool frameOpen() { return g_frameOpen; }
namespace {
bool g_finalRender = false;
}
void setFinalRender(bool final) { g_finalRender = final; }
bool finalRenderOfFrame() { return g_finalRender && g_frameOpen; }

int currentTarget() { return targets().empty() ? 0 : targets().back(); }
void pushTarget(int targetId) { targets().push_back(targetId); }
// An unmatched pop is ignored; an empty stack means target 0, the screen.
void popTarget() {
    if (!targets().empty()) targets().pop_back();
}

} // namespace platform::render

namespace cocos2d {

using platform::render::Command;
using platform::render::Kind;

void CustomCommand::execute() {
    Command c;
    c.kind = Kind::Custom;
    c.globalZ = _globalOrder;
    // The marker goes out before the callback, so the backend sees it ahead of anything the
    // callback submits.
    platform::render::submit(c);
    if (func) func();
}

// queuedIn is not among the members copied here, because a queue holds the address of the original
// and not of the copy.
DrawCommand::DrawCommand(const DrawCommand& other)
    : RenderCommand(other), command(other.command), before(other.before), points(other.points) {}

DrawCommand& DrawCommand::operator=(const DrawCommand& other) {
    RenderCommand::operator=(other);
    command = other.command;
    before = other.before;
    points = other.points;
    return *this;
}

// Queues hold raw pointers, so a command destroyed while queued for the current render must be
// struck out. A queuedIn of 0 means it was never queued.
DrawCommand::~DrawCommand() {
    if (queuedIn == 0) return;
    Renderer* renderer = Director::getInstance()->getRenderer();
    if (renderer && renderer->renderSerial() == queuedIn) renderer->forget(this);
}

void DrawCommand::execute() {
    // Runs first, so it can still change the command that is about to be submitted.
    if (before) before();
    // A target marker carries its own id: begin enters the target, end leaves it after.
    if (command.kind == Kind::TargetBegin) platform::render::pushTarget(command.targetId);
    platform::render::submit(command);
    // Popped after the submit, so the end marker is stamped with the target it leaves. For target
    // 3 opened from the screen, begin, draws and end all carry 3, and later commands carry 0.
    if (command.kind == Kind::TargetEnd) platform::render::popTarget();
}

// Takes a new queue on each call. The id is good for one render only, so a group must be
// initialised again at each visit.
void GroupCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
    _renderQueueID = Director::getInstance()->getRenderer()->createRenderQueue();
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::addCommand(RenderCommand* command) { addCommand(command, _groupStack.back()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    if (!command) return;
    // Checked against the queues in use, not the vectors kept: with five vectors and two in use,
    // id 3 is refused and the command is dropped.
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(_queuesInUse)) {
        log("Renderer: unknown render queue %d", renderQueueId);
        return;
    }
    _queues[static_cast<size_t>(renderQueueId)].push_back(command);
}

void Renderer::pushGroup(int renderQueueId) {
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(_queuesInUse)) {
        log("Renderer: pushGroup of unknown render queue %d", renderQueueId);
        // Pushes the current queue again, so the caller's matching popGroup doesn't remove someone
        // else's entry.
        renderQueueId = _groupStack.back();
    }
    _groupStack.push_back(renderQueueId);
}

void Renderer::popGroup() {
    // The bottom entry stays, because addCommand reads the top of the stack without checking.
    if (_groupStack.size() > 1) _groupStack.pop_back();
}

int Renderer::createRenderQueue() {
    // Queues live for one render; their vectors are kept for the next frame's groups.
    if (_queuesInUse == _queues.size()) _queues.emplace_back();
    _queues[_queuesInUse].clear();
    // The old count is the new id. Queue 0 is the main one, so the first group after a render gets
    // 1.
    return static_cast<int>(_queuesInUse++);
}

void Renderer::addOwnedCommand(std::unique_ptr<RenderCommand> command) {
    addCommand(command.get());
    _owned.push_back(std::move(command));
}

// A node drawn twice in one render gets a second, renderer-owned command, since refilling its own
// would also change the first draw.
DrawCommand* Renderer::commandFor(DrawCommand* own) {
    if (own->queuedIn != _renderSerial) return own;
    auto fresh = std::make_unique<DrawCommand>(own->getType());
    DrawCommand* raw = fresh.get();
    _owned.push_back(std::move(fresh));
    return raw;
}

void Renderer::addDraw(DrawCommand* command) {
    command->queuedIn = _renderSerial;
    // Copies globalZ into the order used for sorting, so it must be filled in before this call.
    command->init(command->command.globalZ);
    addCommand(command);
}

// Copies the command into one the renderer owns. Callers must not delete the returned pointer or
// keep it past the render.
DrawCommand* Renderer::addOwnedDraw(const Command& command, RenderCommand::Type type) {
    auto cmd = std::make_unique<DrawCommand>(type);
    cmd->command = command;
    cmd->init(command.globalZ);
    DrawCommand* raw = cmd.get();
    addOwnedCommand(std::move(cmd));
    return raw;
}

CustomCommand* Renderer::addCustom(float globalZOrder, const std::function<void()>& func) {
    auto cmd = std::make_unique<CustomCommand>();
    cmd->init(globalZOrder);
    cmd->func = func;
    CustomCommand* raw = cmd.get();
    addOwnedCommand(std::move(cmd));
    return raw;
}

// With a null node, colour, opacity and globalZ keep the values already in the command.
void Renderer::fillFromNode(Command* c, const Node* node, const Mat4& transform, const Rect& rect) {
    c->node = node;
    c->corners[0] = transform.transformPoint2(Vec2(rect.getMinX(), rect.getMinY()));
    c->corners[1] = transform.transformPoint2(Vec2(rect.getMaxX(), rect.getMinY()));
    c->corners[2] = transform.transformPoint2(Vec2(rect.getMaxX(), rect.getMaxY()));
    c->corners[3] = transform.transformPoint2(Vec2(rect.getMinX(), rect.getMaxY()));
    if (node) {
        c->color = node->getDisplayedColor();
        c->opacity = node->getDisplayedOpacity();
        c->globalZ = node->getGlobalZOrder();
    }
}

void Renderer::addColorQuad(DrawCommand* own, const Node* node, const Mat4& transform, const Size& size,
                            const Color3B& color, uint8_t opacity, const BlendFunc& blend) {
    DrawCommand* command = commandFor(own);
    Command& c = command->command;
    // Clears what an earlier draw left in a reused command. Colour and opacity are set after
    // fillFromNode, which would otherwise replace them with the node's.
    c = Command();
    c.kind = Kind::Quad;
    fillFromNode(&c, node, transform, Rect(0, 0, size.width, size.height));
    c.color = color;
    c.opacity = opacity;
    c.blend = blend;
    addDraw(command);
}

// Entries become null and are not erased, because executeQueue may be walking the list by index
// and erasing would shift the rest.
void Renderer::forget(const RenderCommand* command) {
    for (size_t q = 0; q < _queuesInUse && q < _queues.size(); ++q)
        std::replace(_queues[q].begin(), _queues[q].end(), const_cast<RenderCommand*>(command),
                     static_cast<RenderCommand*>(nullptr));
    for (auto& running : _executing)
        std::replace(running.begin(), running.end(), const_cast<RenderCommand*>(command),
                     static_cast<RenderCommand*>(nullptr));
}

void Renderer::executeQueue(int queueId, int depth) {
    if (depth > 64) {   // a group that contains itself
        log("Renderer: render groups nested too deep");
        return;
    }
    const auto level = static_cast<size_t>(depth);
    if (_executing.size() <= level) _executing.resize(level + 1);
    // The queue's commands move to this depth's list (both keep their capacity); what commands
    // queue meanwhile waits for the next render. Walked by index: a command going away while
    // this runs is cleared from the list (forget), and deeper groups may grow _executing.
    _executing[level].clear();
    _executing[level].swap(_queues[static_cast<size_t>(queueId)]);
    // Negative global z first, then zero in visit order, then positive; stable within each.
    auto zOf = [](const RenderCommand* c) { return c ? c->getGlobalOrder() : 0.0f; };
    auto byZ = [&zOf](RenderCommand* a, RenderCommand* b) { return zOf(a) < zOf(b); };
    // Skips the sort when the order already holds. Orders 0, -1, 0, 2 become -1, 0, 0, 2, with the
    // two zeros in the order they were added.
    if (!std::is_sorted(_executing[level].begin(), _executing[level].end(), byZ))
        std::stable_sort(_executing[level].begin(), _executing[level].end(), byZ);
    for (size_t i = 0; i < _executing[level].size(); ++i) {
        RenderCommand* c = _executing[level][i];
        if (!c) continue;
        if (c->getType() == RenderCommand::Type::GROUP_COMMAND) {
            int id = static_cast<GroupCommand*>(c)->getRenderQueueID();
            // A group runs in full at its own place in the parent queue, so global z inside it
            // orders only its own commands. Queue 0 and the queue being run are refused as groups.
            if (id > 0 && id < static_cast<int>(_queuesInUse) && id != queueId) executeQueue(id, depth + 1);
        } else {
            c->execute();
        }
    }
    _executing[level].clear();
}

void Renderer::render() {
    if (_rendering) {
        log("Renderer::render called while rendering; ignored");
        return;
    }
    _rendering = true;
    // openFrame has already called beginFrame for an open frame; a render outside one starts its
    // own.
    if (!platform::render::frameOpen()) platform::render::backend().beginFrame();
    // Commands may queue more commands while running (a callback that visits); keep them alive
    // until this render ends, and run what they queued in the next one.
    std::vector<std::unique_ptr<RenderCommand>> owned;
    owned.swap(_owned);
    executeQueue(0, 0);
    while (platform::render::currentTarget() != 0) platform::render::popTarget();
    platform::render::backend().endFrame();
    // Advanced before the owned commands are freed, so their destructors see an older serial and
    // skip the search through the queues.
    ++_renderSerial;
    // Render queues live for one render: groups are made again at the next visit.
    for (size_t i = 1; i < _queuesInUse; ++i) _queues[i].clear();
    // Queue 0 is not cleared above, as it may hold commands queued during this render for the next
    // one.
    _queuesInUse = 1;
    _groupStack.assign(1, 0);
    owned.clear();
    if (_owned.empty()) _owned.swap(owned);   // keeps the capacity when nothing was queued meanwhile
    _rendering = false;
}

// Drops everything queued without drawing it. The queues are emptied before the owned commands are
// freed, so no queue is left pointing at a freed one.
void Renderer::clear() {
    for (auto& queue : _queues) queue.clear();
    _queuesInUse = 1;
    _groupStack.assign(1, 0);
    _owned.clear();
    while (platform::render::currentTarget() != 0) platform::render::popTarget();
}

} // namespace cocos2d
