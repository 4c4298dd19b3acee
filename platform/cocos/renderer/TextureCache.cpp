#include "renderer/TextureCache.h"

#include <sstream>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "renderer/Image.h"
#include "renderer/RenderBackend.h"
#include "renderer/Texture2D.h"
#include "base/PlatformState.h"
#include "base/WorkerRegistry.h"

namespace cocos2d {

// The image never reached the main thread, so no count of it was ever touched: deleting it
// here, on whichever thread lets go last, is the decoder's own business.
TextureCache::Job::~Job() { delete image; }


TextureCache::TextureCache() {
    _workerHandle = platform::workers::add([this] { return isIdle(); });
}

// Idle once the decoder has nothing queued and nothing in hand: every decoded image then waits
// in its request for the next scheduler pass.
bool TextureCache::isIdle() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _toDecode.empty() && !_busy;
}

TextureCache::~TextureCache() {
    platform::workers::remove(_workerHandle);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _idle.notify_all();
    if (_worker.joinable()) _worker.join();
    for (auto& kv : _textures) kv.second->release();
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (_byNameGeneration != FileUtils::lookupGeneration()) {
        _byName.clear();
        _byNameGeneration = FileUtils::lookupGeneration();
    }
    auto named = _byName.find(path);
    if (named != _byName.end()) return named->second;
    Texture2D* texture = addImageByKey(path);
    if (texture) _byName.emplace(path, texture);
    return texture;
}

Texture2D* TextureCache::addImageByKey(const std::string& path) {
    std::string key = keyFor(path);
    if (key.empty()) {
        log("TextureCache: cannot find image '%s'", path.c_str());
        return nullptr;
    }
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* image = new Image();
    Texture2D* texture = nullptr;
    if (image->initWithFullPath(key)) texture = addImage(image, key);
    else log("TextureCache: cannot decode image '%s'", path.c_str());
    image->release();
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    return addImage(image, key, Texture2D::getDefaultAlphaPixelFormat());
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key, Texture2D::PixelFormat alphaFormat) {
    if (!image) return nullptr;
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    auto* texture = new Texture2D();
    texture->setPath(key);
    if (!texture->initWithImage(image, image->hasAlpha() ? alphaFormat : Texture2D::PixelFormat::AUTO)) {
        texture->release();
        return nullptr;
    }
    _textures[key] = texture;   // the cache's reference
    platform::render::backend().textureDecoded(texture, image);
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    auto request = std::make_unique<Request>();
    request->path = path;
    request->fullPath = keyFor(path);
    request->callback = callback;
    request->alphaFormat = Texture2D::getDefaultAlphaPixelFormat();
    // Cached or missing files only wait for the delivery.
    if (!request->fullPath.empty() && _textures.find(request->fullPath) == _textures.end()) {
        request->job = std::make_shared<Job>();
        request->job->fullPath = request->fullPath;
        // Under the test harness the scheduler pass decodes, so completion frames are fixed.
        request->onWorker = !platform::state::decodeOnMainThread();
    }
    if (request->onWorker) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _toDecode.push_back(request->job);
        }
        startWorker();
        _wake.notify_one();
    }
    _requests.push_back(std::move(request));
    ensurePass();
}

void TextureCache::unbindImageAsync(const std::string& path) {
    std::string full = keyFor(path);
    for (auto& r : _requests)
        if (r->path == path || (!full.empty() && r->fullPath == full)) r->bound = false;
}

void TextureCache::unbindAllImageAsync() {
    for (auto& r : _requests) r->bound = false;
}

void TextureCache::ensurePass() {
    if (_passScheduled) return;
    _passScheduled = true;
    // System priority: a director purge keeps it, like the engine's own loaders.
    Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { pass(dt); }, this,
                                                              Scheduler::PRIORITY_SYSTEM, false);
}

void TextureCache::decode(Job& job) {
    auto* image = new Image();
    if (image->initWithFullPath(job.fullPath)) {
        job.image = image;
    } else {
        delete image;
    }
    job.done = true;
}

void TextureCache::pass(float) {
    // Deliver finished requests from the front, so callbacks keep request order. Requests made
    // by these callbacks wait for the next pass, as they would for the decoder.
    size_t count = _requests.size();
    for (size_t n = 0; n < count && !_requests.empty(); ++n) {
        Request& front = *_requests.front();
        Image* image = nullptr;
        if (front.job) {
            if (front.onWorker) {
                std::lock_guard<std::mutex> lock(_mutex);
                if (!front.job->done) break;   // the decoder has not finished it yet
                std::swap(image, front.job->image);
            } else {
                decode(*front.job);   // harness: decode here, on the main thread
                std::swap(image, front.job->image);
            }
        }
        std::unique_ptr<Request> request = std::move(_requests.front());
        _requests.pop_front();
        Texture2D* texture = nullptr;
        if (!request->fullPath.empty()) {
            auto it = _textures.find(request->fullPath);
            if (it != _textures.end()) {
                texture = it->second;
            } else if (image) {
                texture = addImage(image, request->fullPath, request->alphaFormat);
            } else if (!request->job) {
                // Cached when asked for, dropped from the cache since: read it again.
                auto* again = new Image();
                if (again->initWithFullPath(request->fullPath))
                    texture = addImage(again, request->fullPath, request->alphaFormat);
                again->release();
            }
        }
        if (image) image->release();   // handed over: counts are ours from here
        if (!texture) log("TextureCache: cannot load image '%s'", request->path.c_str());
        if (request->bound && request->callback) request->callback(texture);
    }
    if (_requests.empty() && _passScheduled) {
        _passScheduled = false;
        Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    }
}

void TextureCache::waitForAsyncIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _stop || (_toDecode.empty() && !_busy); });
}

void TextureCache::startWorker() {
    if (_worker.joinable()) return;
    _worker = std::thread([this] { workerLoop(); });
}

void TextureCache::workerLoop() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stop || !_toDecode.empty(); });
            if (_stop) return;
            job = _toDecode.front();
            _toDecode.pop_front();
            _busy = true;
        }
        // The image is made here but its count is only touched after the hand-over; the job
        // holds nothing else, so letting go of it below is safe even when it was dropped.
        auto* image = new Image();
        bool ok = image->initWithFullPath(job->fullPath);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (ok) job->image = image;
            else delete image;
            job->done = true;
            _busy = false;
        }
        job.reset();
        _idle.notify_all();
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    if (full.empty()) return nullptr;
    it = _textures.find(full);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    std::vector<std::string> unused;
    for (auto& kv : _textures)
        if (kv.second->getReferenceCount() == 1) unused.push_back(kv.first);
    for (auto& key : unused) {
        auto it = _textures.find(key);
        Texture2D* t = it->second;
        _textures.erase(it);
        _byName.clear();
        t->release();
    }
}

void TextureCache::removeAllTextures() {
    auto old = std::move(_textures);
    _textures.clear();
    _byName.clear();
    for (auto& kv : old) kv.second->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _textures.begin(); it != _textures.end(); ++it) {
        if (it->second == texture) {
            _textures.erase(it);
            _byName.clear();
            texture->release();
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    Texture2D* t = getTextureForKey(key);
    removeTexture(t);
}

std::string TextureCache::getCachedTextureInfo() const {
    std::ostringstream out;
    size_t bytes = 0;
    for (auto& kv : _textures) {
        Texture2D* t = kv.second;
        size_t size = static_cast<size_t>(t->getPixelsWide()) * t->getPixelsHigh() * 4;
        bytes += size;
        out << "\"" << kv.first << "\" rc=" << t->getReferenceCount() << " id=" << t->getName() << " "
            << t->getPixelsWide() << " x " << t->getPixelsHigh() << " => " << size / 1024 << " KB.\n";
    }
    out << "TextureCache dumpDebugInfo: " << _textures.size() << " textures, for " << bytes / 1024 << " KB\n";
    return out.str();
}

void TextureCache::dropRequests() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _toDecode.clear();
    }
    // Callbacks (and what they hold) go here, on the main thread; a job the decoder still holds
    // finishes into its own record and dies with it.
    _requests.clear();
    if (_passScheduled) {
        _passScheduled = false;
        Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    }
}

void TextureCache::reset() {
    dropRequests();
    removeAllTextures();
}

} // namespace cocos2d

// The director's cache is the shared one; caches made on their own look after themselves.
namespace platform::services::detail {
void resetTextures() { cocos2d::Director::getInstance()->getTextureCache()->reset(); }
} // namespace platform::services::detail
