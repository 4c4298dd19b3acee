/*
 * Turns submitted render commands into self-contained records for tests. Each record goes both to
 * the frame being built and to a running history. endFrame() publishes the built frame to
 * lastFrame(), while marker() and since() cut a range out of the history across frames. All lists
 * are process-wide.
 */
#include "testing/RecordingRenderer.h"

#include "2d/Node.h"
#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"

namespace platform::render {
namespace {
std::vector<DrawRecord>& current() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& finished() { static std::vector<DrawRecord> v; return v; }
std::vector<DrawRecord>& history() { static std::vector<DrawRecord> v; return v; }
// The number of records already dropped from the history. Markers count from the very first
// record, so they stay meaningful after a drop.
size_t g_historyBase = 0;
constexpr size_t kHistoryLimit = 200000;   // long test runs stay bounded
} // namespace

RecordingBackend& recordingBackend() {
    static RecordingBackend backend;
    return backend;
}

void RecordingBackend::beginFrame() { current().clear(); }
void RecordingBackend::endFrame() { finished() = current(); }

void RecordingBackend::submit(const Command& c) {
    DrawRecord r;
    r.kind = c.kind;
    // The pointer is stored without retaining the node, so it may outlive it; the name is copied
    // for that reason.
    r.node = c.node;
    if (c.node) r.name = c.node->getName();
    // A real texture's path takes precedence; the key in the command serves only when there is no
    // texture.
    r.textureKey = c.texture ? c.texture->getPath() : std::string(c.textureKey);
    r.textureRect = c.textureRect;
    for (int i = 0; i < 4; ++i) r.corners[i] = c.corners[i];
    r.rotated = c.rotated;
    r.color = c.color;
    r.opacity = c.opacity;
    r.blend = c.blend;
    r.program = c.program ? c.program->getDebugName() : std::string(c.programName);
    r.globalZ = c.globalZ;
    r.targetId = c.targetId;
    r.text = std::string(c.text);
    r.progressType = c.progressType;
    r.percentage = c.percentage;
    r.midpoint = c.midpoint;
    r.barChangeRate = c.barChangeRate;
    r.box = c.box;
    if (c.points) r.points.assign(c.points, c.points + c.pointCount);
    r.primitive = c.primitive;
    r.size = c.size;
    r.clearColor = c.clearColor;
    current().push_back(r);
    auto& h = history();
    // On overflow the whole history goes at once, not just its oldest entries: holding 200001
    // records, the next submit adds 200001 to the base and starts again from empty.
    if (h.size() > kHistoryLimit) {
        g_historyBase += h.size();
        h.clear();
    }
    h.push_back(std::move(r));
}

void RecordingBackend::clear() {
    current().clear();
    finished().clear();
    g_historyBase += history().size();
    history().clear();
}

const std::vector<DrawRecord>& lastFrame() { return finished(); }
size_t marker() { return g_historyBase + history().size(); }
std::vector<DrawRecord> since(size_t mark) {
    auto& h = history();
    // A marker from before a drop is moved up to the oldest record still held. With a base of
    // 200001, mark 5 returns everything held, and mark 200010 starts at index 9.
    if (mark < g_historyBase) mark = g_historyBase;
    size_t start = mark - g_historyBase;
    if (start >= h.size()) return {};
    return std::vector<DrawRecord>(h.begin() + static_cast<long>(start), h.end());
}

} // namespace platform::render
