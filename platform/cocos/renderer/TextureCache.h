#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/Texture2D.h"

namespace cocos2d {

class Image;

// Textures by full path. Synchronous loads decode at once; asynchronous ones decode on one
// worker thread, first in first out, and call back on the main thread in request order from a
// scheduler pass, never inside the call (also for cached or missing files).
class TextureCache : public Ref {
public:
    TextureCache();
    ~TextureCache() override;

    Texture2D* addImage(const std::string& path);
    Texture2D* addImage(Image* image, const std::string& key);
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeUnusedTextures();
    void removeAllTextures();
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    std::string getCachedTextureInfo() const;

    // Blocks until the decoder thread has nothing left to decode; the next scheduler pass then
    // delivers every finished request (tests, and the harness's wait for workers).
    void waitForAsyncIdle();

    // Drops every pending request, bound or not, without calling back.
    void dropRequests();
    // Drops every texture and pending request (test tear-down).
    void reset();

private:
    // What the decoder thread shares with the main thread: a path in, an image out. It holds no
    // callback and no engine object but the decoder's own image, so whichever thread lets go of
    // it last cannot reach the engine.
    struct Job {
        std::string fullPath;
        Image* image = nullptr;   // made by the decoder; its count untouched until handed over
        bool done = false;        // decoded (or failed)
        ~Job();
    };
    // Main thread only.
    struct Request {
        std::string path;       // as asked
        std::string fullPath;   // "" when not found
        std::function<void(Texture2D*)> callback;
        std::shared_ptr<Job> job;   // null when cached or missing at request time
        bool onWorker = false;      // the decoder thread owns the job's decoding
        bool bound = true;          // false once unbound: decoded but not delivered
        Texture2D::PixelFormat alphaFormat = Texture2D::PixelFormat::RGBA8888;   // the default when asked
    };

    Texture2D* addImage(Image* image, const std::string& key, Texture2D::PixelFormat alphaFormat);

    std::string keyFor(const std::string& path) const;
    void ensurePass();
    void pass(float dt);
    void startWorker();
    void workerLoop();
    bool isIdle();
    Texture2D* addImageByKey(const std::string& path);
    static void decode(Job& job);

    std::unordered_map<std::string, Texture2D*> _textures;
    // The names images were asked for by, as written: screens name the same few pictures
    // thousands of times, and finding each name's file makes a new string every time. Forgotten
    // when a texture goes or what names resolve to changes.
    std::unordered_map<std::string, Texture2D*> _byName;
    size_t _byNameGeneration = 0;

    std::deque<std::unique_ptr<Request>> _requests;   // delivery order; main thread only

    std::mutex _mutex;   // guards the jobs' fields, the decoder's queue and its flags
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _toDecode;       // the decoder's queue
    std::thread _worker;
    std::condition_variable _idle;
    bool _busy = false;
    bool _stop = false;
    bool _passScheduled = false;
    int _workerHandle = 0;   // registration with the tests' wait for workers
};

} // namespace cocos2d
