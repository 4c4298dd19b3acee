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

namespace cocos2d {

class Image;
class Texture2D;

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

    // Drops every texture and pending request (test tear-down).
    void reset();

private:
    struct Request {
        std::string path;       // as asked
        std::string fullPath;   // "" when not found
        std::function<void(Texture2D*)> callback;
        bool done = false;      // decoded (or failed) by the worker
        bool bound = true;      // false once unbound: decoded but not delivered
        Image* image = nullptr; // owned until handed over
        ~Request();
    };

    std::string keyFor(const std::string& path) const;
    void ensurePass();
    void pass(float dt);
    void startWorker();
    void workerLoop();
    bool isIdle();
    static void decode(Request& request);

    std::unordered_map<std::string, Texture2D*> _textures;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Request>> _requests;   // delivery order
    std::deque<std::shared_ptr<Request>> _toDecode;   // the worker's queue
    std::thread _worker;
    std::condition_variable _idle;
    bool _busy = false;
    bool _stop = false;
    bool _passScheduled = false;
    int _workerHandle = 0;   // registration with the tests' wait for workers
};

} // namespace cocos2d
