#pragma once
// The engine's process-wide services (texture, program, frame and skeleton caches, audio, HTTP,
// input, the store client, the OS stand-ins) and the program's own services made on first use.
// rebuildAll() puts each back to the state a fresh process meets; the test harness calls it
// between tests. Nothing registers at start-up: the engine's list is fixed, and a program service
// adds itself when it is first made.

namespace platform::services {

using Rebuild = void (*)();

// Called once by a program service when it is first made; rebuildAll() then unmakes it.
void add(Rebuild rebuild);

// Engine services first, then the program's in the order they were first made.
void rebuildAll();

} // namespace platform::services
