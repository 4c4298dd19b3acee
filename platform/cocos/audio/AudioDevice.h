#pragma once
// Sound output through SDL2_mixer for window runs: one loader thread decodes effects into chunks
// (cached by path), each plays on a channel, and channel ends are collected for the main thread.
// Music (a looping sound) streams from its file through SDL_mixer's one music slot instead of
// being decoded whole; a new stream takes the slot from the one before. The audio engine falls
// back to playing nothing only when no device opens.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::audio::device {

// Starts looking for the output device on a thread of its own, so that the window and the
// first scene need not wait for it; open() takes the result. Call once video is set up.
void startOpening();
// Waits for that search to end: SDL's video may not be shut down while it runs.
void awaitProbe();
// Opens the output once; later calls return the first outcome. Logs once when it fails.
// Waits for the search started by startOpening().
bool open();
// Whether open() would not wait: true once it has run, or when the search has ended (open()
// then runs here); false while the search goes on.
bool settled();
bool isOpen();

// The channel number music plays on.
constexpr int kMusicChannel = 256;

// Decodes a file (or, streamed, opens it) on the loader thread; `ready(ok, seconds)` runs on the
// main thread in a scheduler pass.
void load(const std::string& fullPath, bool streamed, std::function<void(bool ok, float seconds)> ready);
// Plays a loaded chunk on a free channel, or a streamed file on the music channel; -1 when no
// channel is free or the file is not loaded. Every play gets a new generation, so a late end
// notice from an earlier sound on the channel is told apart.
int play(const std::string& fullPath, bool loop, bool streamed, float volume, uint64_t& generation);
// Bytes held by decoded chunks (streamed files hold none).
size_t decodedBytes();
// These act only while the channel still plays the sound of that generation: a sound that ended
// by itself may have handed its channel on before the engine saw the notice.
void halt(int channel, uint64_t generation);
void haltAll();
void pause(int channel, uint64_t generation);
void resume(int channel, uint64_t generation);
void setVolume(int channel, uint64_t generation, float volume);
void setChannelCount(int count);
// (channel, generation) of sounds that ended by themselves since the last call.
std::vector<std::pair<int, uint64_t>> takeFinished();
void uncache(const std::string& fullPath);
void uncacheAll();

} // namespace platform::audio::device
