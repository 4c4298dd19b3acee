#include "renderer/Renderer.h"

#include <algorithm>

#include "2d/Node.h"

namespace platform::render {
namespace {
std::vector<DrawRecord>& current() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& finished() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& history() { static std::vector<DrawRecord> v; return v; }
size_t g_historyBase = 0;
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
    current().push_back(record);
    auto& h = history();
    if (h.size() > 200000) {   // keep memory bounded over long runs
        g_historyBase += h.size();
        h.clear();
    }
    h.push_back(record);
}
void beginFrame() { current().clear(); }
void endFrame() { finished() = current(); }

} // namespace platform::render

namespace cocos2d {

void CustomCommand::execute() {
    platform::render::DrawRecord r;
    r.kind = platform::render::DrawRecord::Kind::Custom;
    r.globalZ = _globalOrder;
    platform::render::appendRecord(r);
    if (func) func();
}

namespace {
class ColorQuadCommand : public RenderCommand {
public:
    platform::render::DrawRecord record;
    ColorQuadCommand() { _type = Type::QUAD_COMMAND; }
    void execute() override { platform::render::appendRecord(record); }
};
} // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::addCommand(RenderCommand* command) { _queue.push_back(command); }
void Renderer::addCommand(RenderCommand* command, int) { addCommand(command); }
void Renderer::pushGroup(int) {}
void Renderer::popGroup() {}
int Renderer::createRenderQueue() { return 0; }

void Renderer::addOwnedCommand(std::unique_ptr<RenderCommand> command) {
    addCommand(command.get());
    _owned.push_back(std::move(command));
}

void Renderer::addColorQuad(const Node* node, const Mat4& transform, const Size& size, const Color3B& color,
                            uint8_t opacity, const BlendFunc& blend) {
    auto cmd = std::make_unique<ColorQuadCommand>();
    auto& r = cmd->record;
    r.kind = platform::render::DrawRecord::Kind::Quad;
    r.node = node;
    r.name = node ? node->getName() : "";
    r.textureKey = "";
    r.corners[0] = transform.transformPoint2(Vec2(0, 0));
    r.corners[1] = transform.transformPoint2(Vec2(size.width, 0));
    r.corners[2] = transform.transformPoint2(Vec2(size.width, size.height));
    r.corners[3] = transform.transformPoint2(Vec2(0, size.height));
    r.color = color;
    r.opacity = opacity;
    r.blend = blend;
    r.globalZ = node ? node->getGlobalZOrder() : 0;
    addOwnedCommand(std::move(cmd));
}

void Renderer::render() {
    platform::render::beginFrame();
    // negative global z first, then zero in visit order, then positive; stable within each
    std::vector<RenderCommand*> queue;
    queue.swap(_queue);
    std::stable_sort(queue.begin(), queue.end(),
                     [](RenderCommand* a, RenderCommand* b) { return a->getGlobalOrder() < b->getGlobalOrder(); });
    for (RenderCommand* c : queue) c->execute();
    platform::render::endFrame();
    _owned.clear();
}

void Renderer::clear() {
    _queue.clear();
    _owned.clear();
}

} // namespace cocos2d
