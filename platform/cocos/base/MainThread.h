#pragma once
// Engine entry points belong to the main thread; workers hand work over through
// Scheduler::performFunctionInCocosThread. Debug builds stop at the first violation.

namespace platform {

// The thread that first asked for the director.
bool isMainThread();
void markMainThread();

} // namespace platform

#ifndef NDEBUG
#define PLATFORM_ASSERT_MAIN_THREAD(where) platform::assertMainThread(where)
namespace platform {
void assertMainThread(const char* where);
}
#else
#define PLATFORM_ASSERT_MAIN_THREAD(where) do {} while (0)
#endif
