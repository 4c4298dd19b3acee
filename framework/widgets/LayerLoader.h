#pragma once
// A progress bar that preloads a screen's images and sprite atlases asynchronously, one image
// at a time, can hold the bar for a minimum time, can report its percentage to the match
// server while an online match loads, and calls its finish callback once.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "2d/Layer.h"
#include "framework/nodes/NodeExt.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class ProgressTimer;
class Sprite;
class Texture2D;

class LayerLoader : public Layer, public NodeExt {
public:
    using FinishCallback = std::function<void()>;
    // (key, image file) and (plist file, alias).
    using Entry = std::pair<std::string, std::string>;

    LayerLoader() = default;
    ~LayerLoader() override;

    // Each image is queued under itself as key. The update runs from now on; loading starts
    // with the first loadNext.
    static IntrusivePtr<LayerLoader> create(const std::vector<std::string>& textures, const FinishCallback& finish,
                                            bool report);

    using Layer::init;
    bool init(const std::vector<std::string>& textures, const FinishCallback& finish, bool report);

    // Queues the image of each ".plist" file (same name, ".png") under the alias, or under the
    // plist file when the alias is empty; the atlas is registered when its image has arrived.
    void addAtlases(const std::vector<Entry>& atlases);
    // Starts the next queued image, unless one is loading or none is left.
    void loadNext();

    void update(float dt) override;

    // Percent of the bar; one image ahead of what has arrived, so it may pass 100.
    float getPercentage() const;
    bool isFinished() const { return _finished; }
    unsigned getLoadedCount() const { return _loaded; }
    const std::vector<Entry>& getTextureQueue() const { return _textures; }

    // Where a reporting loader sends its percentage (the match server's connection), set by the
    // game at start-up; without one, reports go nowhere.
    using Reporter = std::function<void(int percent)>;
    static void setReporter(Reporter reporter);

    // Seconds the bar stays up at least; not above 0: none.
    float minimumTime = -1;

private:
    void onImageLoaded(Texture2D* texture, const std::string& key);
    void checkFinished();

    std::vector<Entry> _textures;
    std::vector<Entry> _atlases;
    unsigned _loaded = 0;
    float _elapsed = 0;
    float _reportTimer = 0;
    bool _report = false;
    FinishCallback _finishCallback;
    Sprite* _background = nullptr;   // children of the bar node
    ProgressTimer* _bar = nullptr;
    bool _finished = false;
    bool _imageInFlight = false;
    // The texture cache calls back after the loader may be gone: its completions see this expire.
    std::shared_ptr<char> _alive = std::make_shared<char>();
};

} // namespace cocos2d
