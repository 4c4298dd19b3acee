#pragma once
// An opt-in account of how long the window takes to show its first picture: with
// PLATFORM_STARTUP_TRACE set (to anything but "0"), each start-up phase logs one line
//   startup: <phase> at <monotonic microseconds> (+<milliseconds since the entry>)
// and the first presented frame ends the account. The monotonic clock is the system's
// (CLOCK_MONOTONIC), so a launcher can subtract the moment it started the process
// (bench/first_frame.py does). Off, a mark costs one load of a flag.
namespace platform::startup {

// Whether the trace is on (read once from the environment).
bool tracing();
// Logs the phase's time when tracing and the first frame has not been presented yet.
void mark(const char* phase);
// The first frame went to the screen: logged once, and the marks stop.
void firstFramePresented();

} // namespace platform::startup
