#pragma once
// Background workers of the engine (texture decoding, HTTP, audio loading) and of the program
// register here with a way to tell whether they are idle.
#include <functional>

namespace platform::workers {

// `isIdle` must be callable from the main thread at any time and true only once the worker's
// results have been handed to the scheduler. Returns a handle for remove().
int add(const std::function<bool()>& isIdle);
void remove(int handle);
bool allIdle();

} // namespace platform::workers
