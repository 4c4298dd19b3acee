/*
 * Puts a skeleton animation into the cocos2d scene graph as a node. Loading parses the atlas and
 * JSON, or reuses data that another live node holds, and builds a skeleton, mix table and
 * animation state on top of it. An update advances the state, passes its events to the node's
 * listeners and poses the skeleton; draw then turns the posed slots into render commands.
 * Skeleton, mix table and state point into the shared data, so they are destroyed before the node
 * lets go of it.
 */
#include "spine/SkeletonAnimation.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <tuple>

#include "base/FileUtils.h"
#include "base/Macros.h"
#include "renderer/Renderer.h"

namespace spine {
namespace {

// Parsed skeletons shared by every node that loads the same files.
std::map<std::tuple<std::string, std::string, float>, std::weak_ptr<spSkeletonData>>& dataCache() {
    // Allocated once and never destroyed, so it can still be used while other statics are torn
    // down at exit. The weak pointers do not keep data alive: it goes when its last owner does.
    static auto* cache = new std::map<std::tuple<std::string, std::string, float>, std::weak_ptr<spSkeletonData>>();
    return *cache;
}


// Takes the place of real data before loading and after a failed load, so the node's methods need
// no null checks. linkArrays sets the counts to zero, and the spSkeleton constructor loops over
// them.
std::shared_ptr<spSkeletonData> emptyData() {
    auto data = std::make_shared<spSkeletonData>();
    data->linkArrays();
    return data;
}

// Returns null after logging the reason. Failures are not remembered: the lookup leaves an empty
// weak pointer, which reads as missing, so the next call tries again. The scale is part of the key
// because it is multiplied into the parsed positions and sizes.
std::shared_ptr<spSkeletonData> loadData(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    auto key = std::make_tuple(jsonFile, atlasFile, scale);
    if (auto cached = dataCache()[key].lock()) return cached;
    auto* files = cocos2d::FileUtils::getInstance();
    if (!files->isFileExist(atlasFile)) {
        cocos2d::log("Spine: atlas not found: %s", atlasFile.c_str());
        return nullptr;
    }
    if (!files->isFileExist(jsonFile)) {
        cocos2d::log("Spine: skeleton not found: %s", jsonFile.c_str());
        return nullptr;
    }
    size_t slash = atlasFile.find_last_of('/');
    // The slash is kept because parse joins names directly: "ui/hero.atlas" gives "ui/", and a
    // bare file name gives an empty directory.
    std::string directory = slash == std::string::npos ? std::string() : atlasFile.substr(0, slash + 1);
    std::unique_ptr<spAtlas> atlas = spAtlas::parse(files->getStringFromFile(atlasFile), directory);
    if (atlas->pages.empty()) {
        cocos2d::log("Spine: bad atlas: %s", atlasFile.c_str());
        return nullptr;
    }
    std::string error;
    std::unique_ptr<spSkeletonData> data =
        spSkeletonData::readJson(files->getStringFromFile(jsonFile), std::move(atlas), scale, error);
    if (!data) {
        cocos2d::log("Spine: cannot read %s: %s", jsonFile.c_str(), error.c_str());
        return nullptr;
    }
    std::shared_ptr<spSkeletonData> shared(std::move(data));
    dataCache()[key] = shared;
    return shared;
}


} // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile,
                                                         float scale) {
    // A node comes back even when loading fails; it then has an empty skeleton and _loaded is
    // false. It is autoreleased, so a caller that wants to keep it must retain it or add it to a
    // parent.
    auto* node = new SkeletonAnimation();
    node->initWithJsonFile(skeletonJsonFile, atlasFile, scale);
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation() {
    Node::init();
    _data = emptyData();
    _skeleton = std::make_unique<spSkeleton>(_data.get());
    _stateData = std::make_unique<spAnimationStateData>(_data.get());
    _state = std::make_unique<spAnimationState>(_stateData.get());
}

SkeletonAnimation::~SkeletonAnimation() {
    // the state goes first: it holds entries that point into the data
    _state.reset();
    _stateData.reset();
    _skeleton.reset();
}

void SkeletonAnimation::initWithJsonFile(const std::string& skeletonJsonFile, const std::string& atlasFile, float scale) {
    std::shared_ptr<spSkeletonData> data = loadData(skeletonJsonFile, atlasFile, scale);
    _loaded = data != nullptr;
    if (!data) data = emptyData();
    // These go before _data is replaced, as they point into the old data, which may die with that
    // assignment. Loading again therefore drops running animations, mix times and the chosen skin.
    _state.reset();
    _stateData.reset();
    _skeleton.reset();
    _data = data;
    _skeleton = std::make_unique<spSkeleton>(_data.get());
    _stateData = std::make_unique<spAnimationStateData>(_data.get());
    _state = std::make_unique<spAnimationState>(_stateData.get());
    // The node owns the state and destroys it first, so the captured pointer does not outlive the
    // node. The state is new after each load and needs its listener set again.
    _state->listener = [this](spTrackEntry* entry, spEventType type, spEvent* event) { onStateEvent(entry, type, event); };
    scheduleUpdate();
}

spAnimation* SkeletonAnimation::findAnimation(const std::string& name) const { return _data->findAnimation(name); }

// An unknown name is logged and leaves the track as it was. END for a replaced entry and START for
// the new one are sent before this returns, so listeners run before the caller has the entry.
spTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    spAnimation* animation = findAnimation(name);
    if (!animation) {
        cocos2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->setAnimation(trackIndex, animation, loop);
}

spTrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    spAnimation* animation = findAnimation(name);
    if (!animation) {
        cocos2d::log("Spine: Animation not found: %s", name.c_str());
        return nullptr;
    }
    return _state->addAnimation(trackIndex, animation, loop, delay);
}

spTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) { return _state->getCurrent(trackIndex); }

void SkeletonAnimation::setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration) {
    spAnimation* from = findAnimation(fromAnimation);
    spAnimation* to = findAnimation(toAnimation);
    if (!from || !to) {
        // When both names are unknown, only the first is logged.
        cocos2d::log("Spine: Animation not found: %s", (from ? toAnimation : fromAnimation).c_str());
        return;
    }
    _stateData->setMix(from, to, duration);
}

// An unknown name gives 0, but a known pair without its own mix gives the default mix.
float SkeletonAnimation::getMix(const std::string& fromAnimation, const std::string& toAnimation) const {
    spAnimation* from = findAnimation(fromAnimation);
    spAnimation* to = findAnimation(toAnimation);
    return from && to ? _stateData->getMix(from, to) : 0.0f;
}

bool SkeletonAnimation::setSkin(const std::string& skinName) { return setSkin(skinName.c_str()); }

// A null or empty name removes the skin, which leaves the default one in use, and counts as
// success.
bool SkeletonAnimation::setSkin(const char* skinName) {
    if (_skeleton->setSkinByName(skinName)) return true;
    cocos2d::log("Spine: Skin not found: %s", skinName ? skinName : "");
    return false;
}

void SkeletonAnimation::clearTracks() { _state->clearTracks(); }
void SkeletonAnimation::clearTrack(int trackIndex) { _state->clearTrack(trackIndex); }

void SkeletonAnimation::onStateEvent(spTrackEntry* entry, spEventType type, spEvent* event) {
    switch (type) {
    case SP_ANIMATION_START: if (_startListener) _startListener(entry); break;
    case SP_ANIMATION_END: if (_endListener) _endListener(entry); break;
    case SP_ANIMATION_COMPLETE: if (_completeListener) _completeListener(entry); break;
    case SP_ANIMATION_EVENT: if (_eventListener) _eventListener(entry, event); break;
    default: break;
    }
}

// The order matters: apply sets local values, and updateWorldTransform computes from them the
// world values that drawing and bounds read.
void SkeletonAnimation::pose() {
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

// The pose is rebuilt from setup even at a time scale of zero, so bone changes made by hand
// between updates are lost.
void SkeletonAnimation::update(float deltaTime) {
    _state->update(deltaTime * _timeScale);
    pose();
}

// Works in the node's own space, on slots that show an attachment. The bones' world values do not
// include flipping, so it is applied here just as draw does.
cocos2d::Rect SkeletonAnimation::getSkeletonBounds() const {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    bool any = false;
    float corners[8];
    for (const auto& slot : _skeleton->slots) {
        if (!_skeleton->regionCorners(*slot, corners)) continue;
        any = true;
        for (int i = 0; i < 4; ++i) {
            minX = std::min(minX, corners[i * 2]);
            maxX = std::max(maxX, corners[i * 2]);
            minY = std::min(minY, corners[i * 2 + 1]);
            maxY = std::max(maxY, corners[i * 2 + 1]);
        }
    }
    if (!any) return cocos2d::Rect();
    float flipX = _skeleton->flipX ? -1.0f : 1.0f, flipY = _skeleton->flipY ? -1.0f : 1.0f;
    // Mirroring swaps the ends: 10..30 becomes -10..-30, so the left edge is the smaller value,
    // -30, and the width stays 20.
    float x0 = flipX * minX, x1 = flipX * maxX, y0 = flipY * minY, y1 = flipY * maxY;
    return cocos2d::Rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
}

cocos2d::Rect SkeletonAnimation::getBoundingBox() const {
    cocos2d::Rect bounds = getSkeletonBounds();
    const cocos2d::Mat4& m = getNodeToParentTransform();
    // Under rotation any of the four corners can become the outermost, so all are transformed
    // before the upright box in the parent's space is taken.
    cocos2d::Vec2 points[4] = {m.transformPoint2(cocos2d::Vec2(bounds.getMinX(), bounds.getMinY())),
                               m.transformPoint2(cocos2d::Vec2(bounds.getMaxX(), bounds.getMinY())),
                               m.transformPoint2(cocos2d::Vec2(bounds.getMaxX(), bounds.getMaxY())),
                               m.transformPoint2(cocos2d::Vec2(bounds.getMinX(), bounds.getMaxY()))};
    float minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const auto& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return cocos2d::Rect(minX, minY, maxX - minX, maxY - minY);
}

// One textured quad per visible region, mirrored about the node's origin when flipped; the
// debug flags add a record of the pose's bounds each.
void SkeletonAnimation::draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t) {
    using platform::render::Command;
    using platform::render::Kind;
    // At most one command per slot and two for the debug bounds; sized before any is taken, so
    // none moves while this visit fills them.
    size_t most = _skeleton->slots.size() + 2;
    if (_drawCommands.size() < most)
        _drawCommands.resize(most, cocos2d::DrawCommand(cocos2d::RenderCommand::Type::TRIANGLES_COMMAND));
    size_t used = 0;
    // Takes the next command, wipes what an earlier frame may have left in it and notes it in
    // _pending, which keeps the order for submission.
    auto next = [&]() -> Command& {
        cocos2d::DrawCommand* command = renderer->commandFor(&_drawCommands[used]);
        ++used;
        command->command = Command();
        _pending.push_back(command);
        return command->command;
    };
    _pending.clear();
    float flipX = _skeleton->flipX ? -1.0f : 1.0f, flipY = _skeleton->flipY ? -1.0f : 1.0f;
    const cocos2d::Color3B& tint = getDisplayedColor();
    float corners[8];
    for (const auto& slot : _skeleton->slots) {
        if (!_skeleton->regionCorners(*slot, corners)) continue;
        Command& r = next();
        r.kind = Kind::Quad;
        r.node = this;
        const spAtlasRegion* region = slot->attachment->region;
        // An attachment whose region was not found in the atlas still gives a quad, but no texture
        // is set on it.
        if (region) {
            if (region->page) r.textureKey = region->page->texturePath;
            r.textureRect = cocos2d::Rect(static_cast<float>(region->x), static_cast<float>(region->y),
                                          static_cast<float>(region->width), static_cast<float>(region->height));
        }
        for (int i = 0; i < 4; ++i)
            r.corners[i] = transform.transformPoint2(cocos2d::Vec2(flipX * corners[i * 2], flipY * corners[i * 2 + 1]));
        const spColor& c = slot->color;
        const spColor& ac = slot->attachment->color;
        // The node's tint runs from 0 to 255, slot and attachment colours from 0 to 1. The cast
        // truncates, so 255 * 0.5 * 1 gives 127.
        r.color = cocos2d::Color3B(static_cast<cocos2d::GLubyte>(tint.r * c.r * ac.r), static_cast<cocos2d::GLubyte>(tint.g * c.g * ac.g),
                                   static_cast<cocos2d::GLubyte>(tint.b * c.b * ac.b));
        r.opacity = static_cast<uint8_t>(getDisplayedOpacity() * c.a * ac.a);
        r.blend = _blendFunc;
        r.programName = "spine";
        r.globalZ = getGlobalZOrder();
    }
    auto debugRecord = [&](const char* what) {
        cocos2d::Rect b = getSkeletonBounds();
        Command& r = next();
        r.kind = Kind::Primitive;
        r.node = this;
        r.text = what;
        r.corners[0] = transform.transformPoint2(cocos2d::Vec2(b.getMinX(), b.getMinY()));
        r.corners[1] = transform.transformPoint2(cocos2d::Vec2(b.getMaxX(), b.getMinY()));
        r.corners[2] = transform.transformPoint2(cocos2d::Vec2(b.getMaxX(), b.getMaxY()));
        r.corners[3] = transform.transformPoint2(cocos2d::Vec2(b.getMinX(), b.getMaxY()));
        r.globalZ = getGlobalZOrder();
    };
    if (_debugBones) debugRecord("debug bones");
    if (_debugSlots) debugRecord("debug slots");
    // Submitted once all are filled, in slot order, with the debug records last.
    for (cocos2d::DrawCommand* command : _pending) renderer->addDraw(command);
}

} // namespace spine

namespace platform::services::detail {
// Nodes that are alive keep their data through their own shared pointers; later loads read the
// files again.
void resetSkeletonData() { spine::dataCache().clear(); }
} // namespace platform::services::detail
