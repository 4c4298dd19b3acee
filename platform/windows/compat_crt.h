#pragma once
// The C runtime as the game was written against it: a 15-bit rand with the classic linear
// congruential sequence, clock() in wall milliseconds, 64-bit time. Game code calls these
// qualified; glibc's own versions differ in range and meaning.
#include <cstdint>
#include <ctime>

namespace compat {

constexpr int kRandMax = 32767;
void srand(unsigned int seed);
int rand();
long clock();
constexpr long kClocksPerSec = 1000;
std::int64_t time64();
std::tm localtime64(std::int64_t t);
void gettimeofday(std::int64_t& seconds, std::int64_t& microseconds);

} // namespace compat
