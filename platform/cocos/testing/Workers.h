#pragma once
// Tests wait here until every registered worker (engine or program, base/WorkerRegistry.h) is
// idle; one frame then delivers their results.
#include <functional>

#include "base/WorkerRegistry.h"

namespace platform::test {

inline int registerWorker(const std::function<bool()>& isIdle) { return platform::workers::add(isIdle); }
inline void unregisterWorker(int handle) { platform::workers::remove(handle); }

// Waits until every registered worker is idle, or logs and gives up after `maxMs` of real time.
// Returns whether they all went idle.
bool waitForWorkers(int maxMs = 30000);

} // namespace platform::test
