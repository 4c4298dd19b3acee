#pragma once
// The recording render backend tests read: every executed command becomes a DrawRecord with
// names and paths spelled out. The harness selects it; production runs never keep records.
#include <cstddef>
#include <string>
#include <vector>

#include "renderer/RenderBackend.h"

namespace platform::render {

struct DrawRecord {
    using Kind = platform::render::Kind;
    Kind kind = Kind::Quad;
    const cocos2d::Node* node = nullptr;
    std::string name;
    std::string textureKey;             // file path, "rendertarget#n", or a label's font
    cocos2d::Rect textureRect;
    cocos2d::Vec2 corners[4];
    bool rotated = false;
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
    cocos2d::Rect box;
    std::vector<cocos2d::Vec2> points;
    int primitive = 0;
    float size = 0;
    cocos2d::Color4F clearColor;
};

class RecordingBackend : public RenderBackend {
public:
    void beginFrame() override;
    void submit(const Command& command) override;
    void endFrame() override;
    void clear();
};

// The recording backend the harness installs (and removes when it goes).
RecordingBackend& recordingBackend();

const std::vector<DrawRecord>& lastFrame();
// Records appended since a marker taken with marker().
size_t marker();
std::vector<DrawRecord> since(size_t mark);

} // namespace platform::render
