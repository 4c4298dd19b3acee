#pragma once
// The emulated platform services answer from short-lived detached threads (purchases, sign-in,
// the video emulation). They are started here so that the number still running can be asked:
// nothing may rely on a detached thread having ended otherwise.
#include <functional>

namespace cocos2d {

void startDetachedThread(std::function<void()> work);
// Threads started above that have not yet returned from their work.
int runningDetachedThreads();

} // namespace cocos2d
