#pragma once
// Sound output through SDL2_mixer for window runs: one loader thread decodes files into chunks
// (cached by path), each sound plays on a channel, and channel ends are collected for the main
// thread. The audio engine falls back to recording only when no device opens.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::audio::device {

// Opens the output once; later calls return the first outcome. Logs once when it fails.
bool open();
bool isOpen();

// Decodes a file on the loader thread; `ready(ok, seconds)` runs on the main thread in a
// scheduler pass.
void load(const std::string& fullPath, std::function<void(bool ok, float seconds)> ready);
// Plays a loaded chunk on a free channel; -1 when none is free or the chunk is missing. Every
// play gets a new generation, so a late end notice from an earlier sound on the channel is told apart.
int play(const std::string& fullPath, bool loop, float volume, uint64_t& generation);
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
