#pragma once
// Every bound on a count, size, depth or number that a file or the network gives, in one table.
// Each bound is applied where its value is read: a value past it is cut to the bound (or the
// file is refused, where a cut value would mean something else) with one log line naming the
// file and the value (through bound() and report() below). The bounds sit well above anything
// the bundled content holds. A float becomes an integer through platform::numbers::toInt.
#include <cstddef>
#include <string>

namespace limits {

// --- the profile (the save file the game writes) ---
// Its size on disk: the profile holds some hundred short entries.
constexpr size_t kProfileBytes = 4u << 20;
// Entries under its "root" element.
constexpr size_t kProfileEntries = 20000;
// Levels and copy counts of the saved card collection, so that merging them cannot overflow.
constexpr float kCollectionNumber = 1e9f;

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

// --- the fuel file ---
// Seconds between two refills; a longer delay would keep restarting the countdown.
constexpr int kFuelDelay = 10000;

// --- the match server's replies and the opponent's snapshots ---
// Bytes of a reply, of a downloaded file (a bot recording), of one text shown from a reply.
constexpr size_t kReplyBytes = 1u << 20;
constexpr size_t kDownloadBytes = 8u << 20;
constexpr size_t kReplyTextBytes = 64;
// Rows of a score list read, and rows the leaderboard screen fills.
constexpr int kScoreRows = 1000;
constexpr int kLeaderboardRows = 50;
// Commands waiting to be handled.
constexpr size_t kQueuedCommands = 256;
// A snapshot text: entries of a list, skills, bytes of a name, a coordinate, an amount.
constexpr int kSnapshotListEntries = 1024;
constexpr int kSnapshotSkills = 16;
constexpr size_t kSnapshotNameBytes = 128;
constexpr float kSnapshotCoordinate = 100000.0f;
constexpr float kSnapshotAmount = 1.0e9f;
// What one snapshot or recording may make the mirrored board hold, and a recording's actions.
constexpr size_t kMirroredCreeps = 400;
constexpr size_t kMirroredTowers = 64;
constexpr size_t kMirroredHeroes = 8;
constexpr size_t kSnapshotItems = 16;
constexpr int kBotActions = 10000;

// --- node descriptions (XML) and their texts ---
// Templates a description may stand on in a chain, and its element nesting: what lies deeper is
// skipped before the stack runs out.
constexpr int kTemplateChain = 16;
constexpr int kDescriptionDepth = 128;
// Macros expanded within macros (a cycle hits it quickly), and replacements in one text.
constexpr int kMacroDepth = 32;
constexpr int kMacroReplacements = 100000;
// Replacements within one unit description text (a reference holding itself grows for ever).
constexpr int kDescriptionReplacements = 64;
// Group numbers of a cutscene.
constexpr int kCutsceneGroup = 1000;
// The side of an event area, in grid cells.
constexpr float kEventRectSide = 1024.0f;

// --- JSON (replies, snapshots, skeletons) and property lists ---
// Nesting; parsing, copying and writing recurse along it. A deeper JSON text is refused, what
// lies deeper in a property list is dropped.
constexpr int kJsonDepth = 256;
constexpr int kPlistDepth = 64;

// --- pictures, scenes, fonts, shaders (the engine stand-in's readers) ---
// A picture's side and its pixels.
constexpr int kImageSide = 16384;
constexpr long long kImagePixels = 4096LL * 4096;
// A timeline's frames (77 hours at 60 a second) and speed, and a scene's node nesting.
constexpr int kTimelineFrame = 1 << 24;
constexpr float kTimelineSpeed = 1000.0f;
constexpr int kSceneDepth = 128;
// A glyph's side in pixels: a damaged font cannot ask for a huge bitmap.
constexpr int kGlyphPixels = 1024;
// Bytes of one shader source.
constexpr size_t kShaderBytes = 1u << 20;

// `value` cut into [low, high]; a value outside logs "<file>: <what> <value> is out of
// [low, high], <bound> used".
long long bound(const std::string& file, const char* what, long long value, long long low, long long high);
double boundFloat(const std::string& file, const char* what, double value, double low, double high);
// Logs "<file>: <what> <value> is more than <limit>, <refused or cut>".
void report(const std::string& file, const char* what, long long value, long long limit, const char* outcome);

} // namespace limits
