/*
 * Works through a queue of images one by one and shows the progress on a bar. After the first
 * loadNext the chain drives itself: each completion goes to onImageLoaded, which registers the
 * atlases waiting for that key and calls loadNext again. The queue and the minimum time are both
 * tested in checkFinished, called on each completion and from update, so whichever condition is
 * met last triggers the finish callback. Atlases have to be added before the queue runs out, or
 * the loader may finish without them.
 */
#include "framework/widgets/LayerLoader.h"

#include <algorithm>
#include <utility>

#include "2d/ProgressTimer.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/GLView.h"
#include "framework/loader/ValueText.h"
#include "framework/services/ImageManager.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace cocos2d {

namespace {
const float kReportPeriod = 0.5f;
const char* const kPlistExtension = ".plist";

LayerLoader::Reporter& reporter() {
    static LayerLoader::Reporter hook;
    return hook;
}
} // namespace

LayerLoader::~LayerLoader() = default;

void LayerLoader::setReporter(Reporter hook) { reporter() = std::move(hook); }

IntrusivePtr<LayerLoader> LayerLoader::create(const std::vector<std::string>& textures, const FinishCallback& finish,
                                              bool report) {
    return make<LayerLoader>(textures, finish, report);
}

bool LayerLoader::init(const std::vector<std::string>& textures, const FinishCallback& finish, bool report) {
    if (!Layer::init()) return false;
    for (const std::string& texture : textures) _textures.emplace_back(texture, texture);
    _finishCallback = finish;
    _report = report;

    if (GLView* view = Director::getInstance()->getOpenGLView()) {
        const Size& design = view->getDesignResolutionSize();
        setPosition(design.width / 2, design.height / 3);
    }

    ImageManager& images = ImageManager::shared();
    _background = images.createSprite("other::title/progbar1.png");
    // An empty sprite stands in for a missing picture, so the calls below have a node to work on.
    if (!_background) _background = Sprite::create();
    _background->setName("bg");
    _bar = ProgressTimer::create(images.createSprite("other::title/progbar2.png"));
    _bar->setName("timer");
    _bar->setType(ProgressTimer::Type::BAR);
    // Only the width changes with the percentage, and the midpoint at x 0 makes the bar grow from
    // its left edge.
    _bar->setBarChangeRate(Vec2(1, 0));
    _bar->setMidpoint(Vec2(0, 0.5f));

    Node* barNode = Node::create();
    barNode->setName("barnode");
    barNode->addChild(_background, 0);
    barNode->addChild(_bar, 1);
    addChild(barNode);
    barNode->setPosition(strTo<Point>("frame:0x-0.1"));

    NodeExt::load("ini/loadprogress.xml");
    scheduleUpdate();
    return true;
}

void LayerLoader::addAtlases(const std::vector<Entry>& atlases) {
    const std::string extension = kPlistExtension;
    for (const Entry& atlas : atlases) {
        _atlases.push_back(atlas);
        const std::string& plist = atlas.first;
        const std::string& key = atlas.second.empty() ? plist : atlas.second;
        // The length is tested first, since the subtraction would wrap for a shorter name.
        // "ui/a.plist" queues "ui/a.png"; an entry with another ending is kept in _atlases but
        // queues no image.
        if (plist.size() >= extension.size() &&
            plist.compare(plist.size() - extension.size(), extension.size(), extension) == 0) {
            _textures.emplace_back(key, plist.substr(0, plist.size() - extension.size()) + ".png");
        }
    }
}

void LayerLoader::loadNext() {
    if (_imageInFlight || _loaded >= _textures.size()) return;
    // Set before the request, because a completion that ran inside the call would clear it, and
    // setting it afterwards would then block every later loadNext.
    _imageInFlight = true;
    const Entry& entry = _textures[_loaded];
    std::weak_ptr<char> alive = _alive;
    // The key is copied because entry points into _textures, which addAtlases may reallocate while
    // the image is loading.
    std::string key = entry.first;
    Director::getInstance()->getTextureCache()->addImageAsync(entry.second, [this, alive, key](Texture2D* texture) {
        if (alive.expired()) return;
        onImageLoaded(texture, key);
    });
}

void LayerLoader::onImageLoaded(Texture2D*, const std::string& key) {
    // A missing image counts as loaded: the loader only moves on through completions.
    _imageInFlight = false;
    // _loaded is both the count and the index of the next image, so it must move on before
    // loadNext is called below.
    ++_loaded;
    IntrusivePtr<LayerLoader> self(this);
    for (const Entry& atlas : _atlases) {
        const std::string& atlasKey = atlas.second.empty() ? atlas.first : atlas.second;
        if (atlasKey == key) ImageManager::shared().loadPlist(atlas.first, atlas.second);
    }
    loadNext();
    checkFinished();
}

void LayerLoader::checkFinished() {
    if (_loaded < _textures.size()) return;
    // Returning here loses nothing: update calls again each frame until the time has passed.
    if (minimumTime > 0 && _elapsed < minimumTime) return;
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    if (_finished) return;
    _finished = true;
    if (_finishCallback) _finishCallback();
}

// With 4 images the bar stands at 25 before any has arrived and at 125 after the last. A minimum
// time caps it: 1 second into 2 gives at most 50.
float LayerLoader::getPercentage() const {
    // An empty queue has nothing to wait for.
    float part = _textures.empty() ? 1.0f : static_cast<float>(_loaded + 1) / _textures.size();
    if (minimumTime > 0) part = std::min(part, _elapsed / minimumTime);
    return part * 100;
}

void LayerLoader::update(float dt) {
    // The finish callback may remove the loader.
    IntrusivePtr<LayerLoader> self(this);
    _elapsed += dt;
    checkFinished();
    _bar->setPercentage(getPercentage());
    if (!_report) return;
    _reportTimer += dt;
    if (_reportTimer > kReportPeriod) {
        // Subtracting the period instead of zeroing the timer keeps the remainder, so late frames
        // do not slow the average rate: a timer at 0.6 goes on from 0.1.
        _reportTimer -= kReportPeriod;
        int percent = std::min(100, static_cast<int>(getPercentage()));
        if (reporter()) reporter()(percent);
    }
}

} // namespace cocos2d
