#pragma once
// The scout panel opened from the deck selector ("ini/gamescene/level_summary/layer.xml"): the
// level about to be played in numbers (starting health and gears, waves, tower places) and one
// tile per kind of creep with how many the waves send, laid out in "creeps_lines" rows.
#include <functional>
#include <map>
#include <string>

#include "framework/nodes/LayerBlur.h"
#include "framework/nodes/LayerExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class GameScene;

class LevelSummaryLayer : public LayerExt, public LayerBlurOps<LevelSummaryLayer> {
public:
    static const char* const kFile;        // "ini/gamescene/level_summary/layer.xml"
    static const char* const kFolder;      // "ini/gamescene/level_summary/"
    static const char* const kTileFile;    // "creep_tile.xml" in that folder

    LevelSummaryLayer() = default;
    // Tells the tutorial that the panel closed.
    ~LevelSummaryLayer() override;
    using LayerExt::init;
    // False when the layer cannot be made.
    bool init(GameScene* scene);

    std::function<void(Ref*)> getCallbackByDescription(const std::string& description) override;
    void onLoaded() override;

    // Unit name to count, in name order.
    void layoutCreepTiles(const std::map<std::string, int>& creeps);
    IntrusivePtr<Node> makeCreepTile(const std::string& name, int count);
    // The creep's own tile file when there is one, else the common tile.
    static std::string tileFileFor(const std::string& name);

    GameScene* getGameScene() const { return _scene; }

    void visit(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;

private:
    // Not owned: the scene holds this layer.
    GameScene* _scene = nullptr;
    int _levelIndex = -1;
};

} // namespace cocos2d
