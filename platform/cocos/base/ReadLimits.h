#pragma once
// Every bound on a count, size, depth or number that a file or the network gives, in one table.
// Each bound is applied where its value is read: a value past it is cut to the bound (or the
// file is refused, where a cut value would mean something else) with one log line naming the
// file and the value. The bounds sit well above anything the bundled content holds.
#include <cstddef>
#include <string>

namespace limits {

// --- the profile (the save file the game writes) ---
// Its size on disk: the profile holds some hundred short entries.
constexpr size_t kProfileBytes = 4u << 20;
// Entries under its "root" element.
constexpr size_t kProfileEntries = 20000;

// --- level files ---
// Rows and columns of a path grid (the campaign's is 19 x 22).
constexpr int kGridSide = 512;
// Waves in one list, creeps one wave sends, creeps all waves of a level send together.
constexpr int kWaves = 1000;
constexpr int kWaveCreeps = 10000;
constexpr int kLevelCreeps = 100000;

// --- action texts ("Sequence[FadeOut[0.5],RemoveSelf[]]") ---
// Bracket nesting; a deeper text is refused as a whole.
constexpr int kActionTextDepth = 48;
// Image names one frame list stands for; a longer list is refused.
constexpr size_t kFrameListNames = 4096;
// Loops of a Repeat, also of Repeats nested in each other taken together.
constexpr unsigned int kActionRepeats = 10000;
// Jumps of a jump, blinks of a blink.
constexpr int kActionSteps = 10000;
// Seconds one action lasts.
constexpr float kActionSeconds = 3600.0f;

// --- fonts, shaders, sounds (the engine stand-in's readers) ---
// Glyphs, kerning pairs and pages in one bitmap-font description.
constexpr int kFontEntries = 65536;
// Bytes of one shader source.
constexpr size_t kShaderBytes = 1u << 20;

// `value` cut into [low, high]; a value outside logs "<file>: <what> <value> is out of
// [low, high], <bound> used".
long long bound(const std::string& file, const char* what, long long value, long long low, long long high);
double boundFloat(const std::string& file, const char* what, double value, double low, double high);
// Logs "<file>: <what> <value> is more than <limit>, <refused or cut>".
void report(const std::string& file, const char* what, long long value, long long limit, const char* outcome);

} // namespace limits
