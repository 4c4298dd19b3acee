#pragma once
// Background workers of the layer (texture decoding, HTTP) and of the game register here, so a
// test can wait until all of them are idle; one frame then delivers their results.
#include <functional>

namespace platform::test {

// `isIdle` must be callable from the main thread at any time and true only once the worker's
// results have been handed to the scheduler. Returns a handle for unregisterWorker.
int registerWorker(const std::function<bool()>& isIdle);
void unregisterWorker(int handle);

// Waits until every registered worker is idle, or logs and gives up after `maxMs` of real time.
// Returns whether they all went idle.
bool waitForWorkers(int maxMs = 30000);

} // namespace platform::test
