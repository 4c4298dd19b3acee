#include "renderer/Renderer.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/Director.h"
#include "base/Macros.h"

namespace platform::render {
namespace {
std::vector<DrawRecord>& current() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& finished() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& history() { static std::vector<DrawRecord> v; return v; }
std::vector<int>& targets() { static std::vector<int> v; return v; }
size_t g_historyBase = 0;
bool g_frameOpen = false;
} // namespace

const std::vector<DrawRecord>& lastFrame() { return finished(); }
size_t marker() { return g_historyBase + history().size(); }
std::vector<DrawRecord> since(size_t mark) {
    auto& h = history();
    if (mark < g_historyBase) mark = g_historyBase;
    size_t start = mark - g_historyBase;
    if (start >= h.size()) return {};
    return std::vector<DrawRecord>(h.begin() + static_cast<long>(start), h.end());
}
void appendRecord(const DrawRecord& record) {
    DrawRecord r = record;
    r.targetId = currentTarget();
    current().push_back(r);
    auto& h = history();
    if (h.size() > 200000) {   // keep memory bounded over long runs
        g_historyBase += h.size();
        h.clear();
    }
    h.push_back(std::move(r));
}
void beginFrame() { current().clear(); }
void endFrame() { finished() = current(); }
void openFrame() {
    g_frameOpen = true;
    beginFrame();
}
void closeFrame() { g_frameOpen = false; }
bool frameOpen() { return g_frameOpen; }

int currentTarget() { return targets().empty() ? 0 : targets().back(); }
void pushTarget(int targetId) { targets().push_back(targetId); }
void popTarget() {
    if (!targets().empty()) targets().pop_back();
}

} // namespace platform::render

namespace cocos2d {

using platform::render::DrawRecord;

void CustomCommand::execute() {
    DrawRecord r;
    r.kind = DrawRecord::Kind::Custom;
    r.globalZ = _globalOrder;
    platform::render::appendRecord(r);
    if (func) func();
}

void RecordCommand::execute() {
    if (before) before();
    if (record.kind == DrawRecord::Kind::TargetBegin) platform::render::pushTarget(record.targetId);
    platform::render::appendRecord(record);
    if (record.kind == DrawRecord::Kind::TargetEnd) platform::render::popTarget();
}

void GroupCommand::init(float globalZOrder) {
    _globalOrder = globalZOrder;
    _renderQueueID = Director::getInstance()->getRenderer()->createRenderQueue();
}

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::addCommand(RenderCommand* command) { addCommand(command, _groupStack.back()); }

void Renderer::addCommand(RenderCommand* command, int renderQueueId) {
    if (!command) return;
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(_queues.size())) {
        log("Renderer: unknown render queue %d", renderQueueId);
        return;
    }
    _queues[static_cast<size_t>(renderQueueId)].push_back(command);
}

void Renderer::pushGroup(int renderQueueId) {
    if (renderQueueId < 0 || renderQueueId >= static_cast<int>(_queues.size())) {
        log("Renderer: pushGroup of unknown render queue %d", renderQueueId);
        renderQueueId = _groupStack.back();
    }
    _groupStack.push_back(renderQueueId);
}

void Renderer::popGroup() {
    if (_groupStack.size() > 1) _groupStack.pop_back();
}

int Renderer::createRenderQueue() {
    _queues.emplace_back();
    return static_cast<int>(_queues.size()) - 1;
}

void Renderer::addOwnedCommand(std::unique_ptr<RenderCommand> command) {
    addCommand(command.get());
    _owned.push_back(std::move(command));
}

RecordCommand* Renderer::addRecord(const DrawRecord& record, RenderCommand::Type type) {
    auto cmd = std::make_unique<RecordCommand>(type);
    cmd->record = record;
    cmd->init(record.globalZ);
    RecordCommand* raw = cmd.get();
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

void Renderer::fillFromNode(DrawRecord* r, const Node* node, const Mat4& transform, const Rect& rect) {
    r->node = node;
    r->name = node ? node->getName() : "";
    r->corners[0] = transform.transformPoint2(Vec2(rect.getMinX(), rect.getMinY()));
    r->corners[1] = transform.transformPoint2(Vec2(rect.getMaxX(), rect.getMinY()));
    r->corners[2] = transform.transformPoint2(Vec2(rect.getMaxX(), rect.getMaxY()));
    r->corners[3] = transform.transformPoint2(Vec2(rect.getMinX(), rect.getMaxY()));
    if (node) {
        r->color = node->getDisplayedColor();
        r->opacity = node->getDisplayedOpacity();
        r->globalZ = node->getGlobalZOrder();
    }
}

void Renderer::addColorQuad(const Node* node, const Mat4& transform, const Size& size, const Color3B& color,
                            uint8_t opacity, const BlendFunc& blend) {
    DrawRecord r;
    r.kind = DrawRecord::Kind::Quad;
    fillFromNode(&r, node, transform, Rect(0, 0, size.width, size.height));
    r.color = color;
    r.opacity = opacity;
    r.blend = blend;
    r.program = "";
    addRecord(r);
}

void Renderer::executeQueue(int queueId, int depth) {
    if (depth > 64) {   // a group that contains itself
        log("Renderer: render groups nested too deep");
        return;
    }
    std::vector<RenderCommand*> queue;
    queue.swap(_queues[static_cast<size_t>(queueId)]);
    // Negative global z first, then zero in visit order, then positive; stable within each.
    std::stable_sort(queue.begin(), queue.end(),
                     [](RenderCommand* a, RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); });
    for (RenderCommand* c : queue) {
        if (c->getType() == RenderCommand::Type::GROUP_COMMAND) {
            int id = static_cast<GroupCommand*>(c)->getRenderQueueID();
            if (id > 0 && id < static_cast<int>(_queues.size()) && id != queueId) executeQueue(id, depth + 1);
        } else {
            c->execute();
        }
    }
}

void Renderer::render() {
    if (_rendering) {
        log("Renderer::render called while rendering; ignored");
        return;
    }
    _rendering = true;
    if (!platform::render::frameOpen()) platform::render::beginFrame();
    // Commands may queue more commands while running (a callback that visits); keep them alive
    // until this render ends, and run what they queued in the next one.
    std::vector<std::unique_ptr<RenderCommand>> owned;
    owned.swap(_owned);
    executeQueue(0, 0);
    while (platform::render::currentTarget() != 0) platform::render::popTarget();
    platform::render::endFrame();
    // Render queues live for one render: groups are made again at the next visit.
    std::vector<RenderCommand*> leftover;
    leftover.swap(_queues[0]);
    _queues.assign(1, std::move(leftover));
    _groupStack.assign(1, 0);
    owned.clear();
    _rendering = false;
}

void Renderer::clear() {
    _queues.assign(1, {});
    _groupStack.assign(1, 0);
    _owned.clear();
    while (platform::render::currentTarget() != 0) platform::render::popTarget();
}

} // namespace cocos2d
